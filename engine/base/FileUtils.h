#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_RWops;

namespace engine {

// The one way to read a resource. Asset names are the game's own ("sound/gamebg.aac", "GameHUD.csb");
// they are looked up under the search paths in order and read through SDL_RWops, never the file
// system directly: on the phone SDL_RWFromFile reads relative names out of the APK's assets, where
// no file system call can see them. The game's own files (the save) are real files under
// getWritablePath() and are not read through here.
class FileUtils {
public:
    // Opens one path for reading; null when there is nothing to read there.
    using Opener = std::function<SDL_RWops*(const std::string& path)>;

    static FileUtils& getInstance();

    // Roots a name is looked up under, first match wins. An empty root is the opener's own root:
    // the APK's assets on the phone, the working folder on the desktop.
    void setSearchPaths(std::vector<std::string> roots);
    void addSearchPath(const std::string& root, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    // Moves on whenever the search paths or the opener change: what was looked up before may now
    // be found elsewhere, so a cache of lookups keeps it beside its entries.
    unsigned generation() const { return generation_; }

    // What opens a path: SDL_RWFromFile unless another source is set (null puts it back). A source
    // of resources that are no files at all (a pack in memory, say) plugs in here.
    void setOpener(Opener opener);

    // The resource as a stream the caller closes (SDL_RWclose), or null when no search path has it.
    // Absolute names are opened as they are.
    SDL_RWops* openFile(const std::string& name) const;
    // Opens a path that fullPathForFilename() gave, without searching again.
    SDL_RWops* openFullPath(const std::string& path) const;
    // The path under which the name opens, or empty. A name found once is answered from memory
    // while the search paths stay the same.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
    // Reads a whole resource, refusing anything larger than maxBytes.
    std::optional<std::string> getContents(const std::string& name, std::size_t maxBytes = 64u << 20) const;

    // The folder for the game's own files (the save); the storage layer creates it.
    void setWritablePath(const std::string& dir);
    const std::string& getWritablePath() const { return writablePath_; }

private:
    SDL_RWops* open(const std::string& path) const;
    // The first candidate path for `name` that opens, with its stream (or null and empty).
    SDL_RWops* find(const std::string& name, std::string* path) const;

    void forgetFound();

    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    Opener opener_;
    unsigned generation_ = 0;
    // Where each name was found, while the search paths stay: a scene made again finds its files
    // without trying the roots before theirs (only what was found is kept; a miss is asked again).
    mutable std::mutex foundMutex_;
    mutable std::unordered_map<std::string, std::string> found_;
};

// Reads what is left of a stream, at most maxBytes (nothing when it holds more); closes nothing.
std::optional<std::string> readAll(SDL_RWops* stream, std::size_t maxBytes);

// Directory of a path ("a/b/c.plist" -> "a/b/"), empty for a bare name.
std::string directoryOf(const std::string& path);

}  // namespace engine
