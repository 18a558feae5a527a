#pragma once

#include <optional>
#include <string>
#include <vector>

struct SDL_RWops;

namespace engine {

// Where assets are read from and where the game may write. Asset names are the game's own
// ("sound/gamebg.aac", "GameHUD.csb"); they are looked up under the search paths in order.
class FileUtils {
public:
    static FileUtils& getInstance();

    void setSearchPaths(std::vector<std::string> roots);
    void addSearchPath(const std::string& root, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // Full path of an existing file, or empty. Absolute paths are taken as they are.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
    // Reads a whole file, refusing anything larger than maxBytes.
    std::optional<std::string> getContents(const std::string& name, std::size_t maxBytes = 64u << 20) const;
    // A stream over the file for reading (the caller closes it), or null when there is none.
    SDL_RWops* openFile(const std::string& name) const;

    // The folder for the game's own files (database); created on demand.
    void setWritablePath(const std::string& dir);
    const std::string& getWritablePath() const { return writablePath_; }

private:
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
};

// Directory of a path ("a/b/c.plist" -> "a/b/"), empty for a bare name.
std::string directoryOf(const std::string& path);

}  // namespace engine
