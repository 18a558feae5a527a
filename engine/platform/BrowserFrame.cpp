#include "engine/platform/BrowserFrame.h"

#ifdef __EMSCRIPTEN__
#include <cstdlib>

extern "C" {
// engine/platform/web/browser_frame.js
void browserFrameWait(int timeoutMs);
int browserFramePageVisible();
char* browserFramePageFolder();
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
    char* text = browserFramePageFolder();
    std::string address = text ? text : "";
    std::free(text);
    return address;
}
#else
void BrowserFrame::wait(int) {}

bool BrowserFrame::pageVisible() {
    return true;
}

std::string BrowserFrame::pageFolderAddress() {
    return {};
}
#endif

}  // namespace engine
