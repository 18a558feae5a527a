#pragma once

#include <mutex>
#include <string>

namespace engine {

// A library the program does not link, opened by its file name (its soname) the first time it is
// needed: a run that never needs it (a headless tool plays no sound and talks to no server) never
// pays for loading it and all it pulls in. Safe to open from any thread.
class SharedLibrary {
public:
    explicit SharedLibrary(std::string file) : file_(std::move(file)) {}
    // Never closed: a library's own threads and exit handlers may still run after this object.
    ~SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Opens it once; later calls answer as the first did. False with error() when it cannot be.
    bool open();
    // The address of a function or object of the opened library; null when it has none.
    void* symbol(const char* name) const;
    const std::string& error() const { return error_; }
    const std::string& file() const { return file_; }

private:
    std::string file_;
    std::once_flag once_;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace engine
