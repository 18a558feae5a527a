#pragma once

#include <string>
#include <vector>

namespace engine {

// Hands a web or store address to the system (browser or store app). The game gets no result.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(const std::string& url) = 0;

    // The process-wide opener: SDL's unless another is installed (not owned).
    static UrlOpener* getInstance();
    static void setInstance(UrlOpener* opener);
};

// Through SDL_OpenURL; a refusal is logged.
class SdlUrlOpener : public UrlOpener {
public:
    void open(const std::string& url) override;
};

// Opens nothing and keeps every address asked for: for tests and headless runs, where a browser
// window must not appear.
class RecordingUrlOpener : public UrlOpener {
public:
    void open(const std::string& url) override;
    const std::vector<std::string>& opened() const { return opened_; }
    void clear() { opened_.clear(); }

private:
    std::vector<std::string> opened_;
};

}  // namespace engine
