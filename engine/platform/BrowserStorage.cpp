#include "engine/platform/BrowserStorage.h"

#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/storage/Database.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

extern "C" {
// engine/platform/web/browser_storage.js
int browserStorageRestore(const char* name, const char* folder);
int browserStorageWrite(const char* folder, int durable);
}
#endif

namespace engine {
namespace {

struct State {
    bool keeping = false;
    std::string folder;
    bool writing = false;
    bool durable = false;  // the last copy written was asked to outlast a power cut
    bool writingDurable = false;
    std::uint64_t written = 0;   // commits held by the last copy written
    std::uint64_t inFlight = 0;  // commits held by the copy being written
    std::string problem;
    bool told = false;  // the player heard of this episode of failures
    Uint64 retryAt = 0;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

#ifdef __EMSCRIPTEN__
bool BrowserStorage::restore(const std::string& name, const std::string& folder) {
    State& s = state();
    s.folder = folder;
    // 1: restored (or nothing kept yet), 0: the browser keeps nothing for the page, -1: another
    // page holds this save.
    const int r = browserStorageRestore(name.c_str(), folder.c_str());
    s.keeping = r == 1;
    if (r == -1) {
        log("storage: the game is open in another tab; this one saves nothing");
        Database::getInstance().notify(std::string(kNotice) + "the game is open in another tab.");
    } else if (r == 0) {
        log("storage: the browser keeps nothing for this page; progress lasts until it is closed");
        Database::getInstance().notify(std::string(kNotice) + "this browser does not let the page keep it.");
    }
    return s.keeping;
}

void BrowserStorage::keepUp(bool durable) {
    State& s = state();
    if (!s.keeping || s.writing) return;
    Database& db = Database::getInstance();
    const bool retry = !s.problem.empty() && SDL_GetTicks64() >= s.retryAt;
    // Going to the background, the copy is made durable once even when it holds everything.
    if (db.commits() == s.written && !retry && !(durable && !s.durable)) return;
    // Only between the game's transactions: the files then hold whole events.
    if (!db.isOpen() || db.transactionDepth() > 0) return;
    // The journal folded into the main file first: the copy is the save alone, not a growing
    // journal. The checkpoint may write (a mark in the emptied journal): counted after it, so the
    // copy holds that too and the next frame has nothing new to copy.
    db.checkpoint();
    const std::uint64_t commits = db.commits();
    if (browserStorageWrite(s.folder.c_str(), durable ? 1 : 0) == 0) return;
    s.writing = true;
    s.writingDurable = durable;
    s.inFlight = commits;
}

void BrowserStorage::writeFinished(bool ok, const std::string& why) {
    State& s = state();
    s.writing = false;
    if (ok) {
        s.written = s.inFlight;
        s.durable = s.writingDurable;
        if (!s.problem.empty()) log("storage: the browser keeps the save again");
        s.problem.clear();
        s.told = false;
        return;
    }
    s.retryAt = SDL_GetTicks64() + kRetrySeconds * 1000;
    if (s.problem != why)
        log("storage: the browser did not keep the save (%s); playing on, trying again", why.c_str());
    s.problem = why;
    if (!s.told) {
        s.told = true;
        Database::getInstance().notify(std::string(kNotice) + why + ".");
    }
}
#else
bool BrowserStorage::restore(const std::string&, const std::string&) {
    return true;  // the folder is a real one
}

void BrowserStorage::keepUp(bool) {}

void BrowserStorage::writeFinished(bool, const std::string&) {}
#endif

bool BrowserStorage::isKeeping() {
    return state().keeping;
}

std::uint64_t BrowserStorage::savedCommits() {
    return state().written;
}

const std::string& BrowserStorage::problem() {
    return state().problem;
}

}  // namespace engine

#ifdef __EMSCRIPTEN__
// The page's script reports how the write went.
extern "C" EMSCRIPTEN_KEEPALIVE void browserStorageWritten(int ok, const char* why) {
    engine::BrowserStorage::writeFinished(ok != 0, why ? why : "");
}
#endif
