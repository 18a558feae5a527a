#include "engine/base/FileUtils.h"

#include <SDL.h>

#include "engine/base/Log.h"

namespace engine {
namespace {

SDL_RWops* openDiskFile(const std::string& path) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return nullptr;
    // stdio opens a folder as readily as a file; a stream that claims bytes and yields none is no
    // resource. One byte, then back to the start.
    char byte = 0;
    const Sint64 size = SDL_RWsize(rw);
    // An empty file is accepted without the probe, as it has no byte to give. An unknown size is
    // negative and so is probed too.
    if (size != 0 && (SDL_RWread(rw, &byte, 1, 1) != 1 || SDL_RWseek(rw, 0, RW_SEEK_SET) != 0)) {
        SDL_RWclose(rw);
        return nullptr;
    }
    return rw;
}

// "res" and "res/" both give "res/a.png" for "a.png".
std::string joined(const std::string& root, const std::string& name) {
    if (root.empty()) return name;
    return root.back() == '/' ? root + name : root + "/" + name;
}

}  // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils f;
    return f;
}

void FileUtils::setSearchPaths(std::vector<std::string> roots) {
    searchPaths_ = std::move(roots);
    forgetFound();
}

void FileUtils::addSearchPath(const std::string& root, bool front) {
    if (front)
        searchPaths_.insert(searchPaths_.begin(), root);
    else
        searchPaths_.push_back(root);
    forgetFound();
}

void FileUtils::setOpener(Opener opener) {
    opener_ = std::move(opener);
    forgetFound();
}

void FileUtils::forgetFound() {
    std::lock_guard<std::mutex> lock(foundMutex_);
    found_.clear();
    ++generation_;
}

SDL_RWops* FileUtils::open(const std::string& path) const {
    // The probe for folders belongs to openDiskFile(), so a custom opener's stream is returned as
    // it comes.
    return opener_ ? opener_(path) : openDiskFile(path);
}

SDL_RWops* FileUtils::find(const std::string& name, std::string* path) const {
    if (name.empty()) return nullptr;
    auto tryPath = [&](const std::string& candidate) -> SDL_RWops* {
        SDL_RWops* rw = open(candidate);
        if (rw && path) *path = candidate;
        return rw;
    };
    if (name.front() == '/' || searchPaths_.empty()) return tryPath(name);
    {
        // Where the name was found before: straight there, without trying the roots before it.
        std::lock_guard<std::mutex> lock(foundMutex_);
        if (auto it = found_.find(name); it != found_.end()) {
            if (SDL_RWops* rw = tryPath(it->second)) return rw;
            found_.erase(it);  // gone since: look again
        }
    }
    for (const std::string& root : searchPaths_) {
        const std::string candidate = joined(root, name);
        if (SDL_RWops* rw = tryPath(candidate)) {
            std::lock_guard<std::mutex> lock(foundMutex_);
            found_[name] = candidate;
            return rw;
        }
    }
    return nullptr;
}

SDL_RWops* FileUtils::openFile(const std::string& name) const {
    return find(name, nullptr);
}

SDL_RWops* FileUtils::openFullPath(const std::string& path) const {
    return path.empty() ? nullptr : open(path);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (!name.empty() && name.front() != '/') {
        // Found before: taken as still there (the resources do not change under a running game),
        // without opening it again only to ask.
        std::lock_guard<std::mutex> lock(foundMutex_);
        if (auto it = found_.find(name); it != found_.end()) return it->second;
    }
    std::string path;
    if (SDL_RWops* rw = find(name, &path)) SDL_RWclose(rw);
    return path;
}

std::optional<std::string> FileUtils::getContents(const std::string& name, std::size_t maxBytes) const {
    SDL_RWops* rw = openFile(name);
    if (!rw) return std::nullopt;
    std::optional<std::string> data = readAll(rw, maxBytes);
    SDL_RWclose(rw);
    if (!data) log("engine: %s is too large or unreadable", name.c_str());
    return data;
}

void FileUtils::setWritablePath(const std::string& dir) {
    writablePath_ = dir;
    // The closing slash lets a file name be appended directly. An empty path stays empty, since
    // "/" would mean the root folder.
    if (!writablePath_.empty() && writablePath_.back() != '/') writablePath_ += '/';
}

std::optional<std::string> readAll(SDL_RWops* rw, std::size_t maxBytes) {
    if (!rw) return std::nullopt;
    const Sint64 size = SDL_RWsize(rw);
    const Sint64 at = SDL_RWtell(rw);
    std::string data;
    // SDL gives a negative number for a size or position it cannot tell.
    if (size >= 0 && at >= 0) {
        // The usual case: the stream knows its length (files, APK assets, memory).
        if (static_cast<std::uint64_t>(size - at) > maxBytes) return std::nullopt;
        data.resize(static_cast<std::size_t>(size - at));
        if (!data.empty() && SDL_RWread(rw, data.data(), 1, data.size()) != data.size()) return std::nullopt;
        return data;
    }
    // A stream of unknown length: read in pieces up to one byte past the cap.
    char piece[16 * 1024];
    while (true) {
        const std::size_t got = SDL_RWread(rw, piece, 1, sizeof piece);
        if (got == 0) break;
        // Checked before appending, so `data` never grows past the cap.
        if (data.size() + got > maxBytes) return std::nullopt;
        data.append(piece, got);
    }
    return data;
}

std::string directoryOf(const std::string& path) {
    auto pos = path.find_last_of('/');
    // The slash is kept, so a file name can follow directly.
    return pos == std::string::npos ? std::string{} : path.substr(0, pos + 1);
}

}  // namespace engine
