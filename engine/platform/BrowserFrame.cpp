#include "engine/platform/BrowserFrame.h"

#ifdef __EMSCRIPTEN__
extern "C" {
// engine/platform/web/browser_frame.js
void browserFrameWait(int timeoutMs);
int browserFramePageVisible();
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
#else
void BrowserFrame::wait(int) {}

bool BrowserFrame::pageVisible() {
    return true;
}
#endif

}  // namespace engine
