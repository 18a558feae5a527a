/*
 * Passes each call to the page's script in a web build and gives fixed answers elsewhere, so the
 * class links on every platform.
 */
#include "engine/platform/BrowserFrame.h"

#ifdef __EMSCRIPTEN__
#include <cstdlib>

extern "C" {
// engine/platform/web/browser_frame.js
void browserFrameWait(int timeoutMs);
int browserFramePageVisible();
char* browserFramePageFolder();
void browserFrameTellPage(const char* event, int value);
}
#endif

namespace engine {

#ifdef __EMSCRIPTEN__
void BrowserFrame::wait(int timeoutMs) {
    browserFrameWait(timeoutMs);
}

bool BrowserFrame::pageVisible() {
    return browserFramePageVisible() != 0;
}

std::string BrowserFrame::pageFolderAddress() {
    // The script's string is a heap block owned here: copied first, then freed. Null gives an
    // empty address, and free accepts it.
    char* text = browserFramePageFolder();
    std::string address = text ? text : "";
    std::free(text);
    return address;
}

void BrowserFrame::tellPage(const char* event, int value) {
    browserFrameTellPage(event, value);
}
#else
void BrowserFrame::wait(int) {}

// With no page to hide, this is constantly true.
bool BrowserFrame::pageVisible() {
    return true;
}

std::string BrowserFrame::pageFolderAddress() {
    return {};
}

void BrowserFrame::tellPage(const char*, int) {}
#endif

}  // namespace engine
