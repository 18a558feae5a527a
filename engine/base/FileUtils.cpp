#include "engine/base/FileUtils.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <SDL_rwops.h>

#include "engine/base/Log.h"

namespace fs = std::filesystem;

namespace engine {

FileUtils& FileUtils::getInstance() {
    static FileUtils f;
    return f;
}

void FileUtils::setSearchPaths(std::vector<std::string> roots) {
    searchPaths_ = std::move(roots);
}

void FileUtils::addSearchPath(const std::string& root, bool front) {
    if (front)
        searchPaths_.insert(searchPaths_.begin(), root);
    else
        searchPaths_.push_back(root);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    std::error_code ec;
    fs::path p(name);
    if (p.is_absolute()) return fs::is_regular_file(p, ec) ? name : std::string{};
    for (const auto& root : searchPaths_) {
        fs::path full = fs::path(root) / p;
        if (fs::is_regular_file(full, ec)) return full.string();
    }
    if (searchPaths_.empty() && fs::is_regular_file(p, ec)) return name;
    return {};
}

std::optional<std::string> FileUtils::getContents(const std::string& name, std::size_t maxBytes) const {
    std::string full = fullPathForFilename(name);
    if (full.empty()) return std::nullopt;
    std::error_code ec;
    auto size = fs::file_size(full, ec);
    if (ec || size > maxBytes) {
        log("engine: %s is too large or unreadable", name.c_str());
        return std::nullopt;
    }
    std::ifstream in(full, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data(static_cast<std::size_t>(size), '\0');
    in.read(data.data(), static_cast<std::streamsize>(size));
    if (!in) return std::nullopt;
    return data;
}

SDL_RWops* FileUtils::openFile(const std::string& name) const {
    std::string full = fullPathForFilename(name);
    return full.empty() ? nullptr : SDL_RWFromFile(full.c_str(), "rb");
}

void FileUtils::setWritablePath(const std::string& dir) {
    writablePath_ = dir;
    if (!writablePath_.empty() && writablePath_.back() != '/') writablePath_ += '/';
    std::error_code ec;
    fs::create_directories(dir, ec);
}

std::string directoryOf(const std::string& path) {
    auto pos = path.find_last_of('/');
    return pos == std::string::npos ? std::string{} : path.substr(0, pos + 1);
}

}  // namespace engine
