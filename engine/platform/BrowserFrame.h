#pragma once

#include <string>

namespace engine {

// On a page the game shares the browser's one thread. The frame loop keeps its shape and hands
// the thread back between frames: the browser then draws what was presented and runs the page's
// events (touches, the page's lifecycle, network answers), and the loop goes on where it stopped.
// The web build rewrites only the few functions on the way to a wait so they can be suspended.
// Elsewhere these do nothing: they are not called off the page.
class BrowserFrame {
public:
    // Until the browser's next animation frame, or `timeoutMs` at most; at once when the page is
    // hidden or shown again (a hidden page draws no frames, and must not wait for one).
    static void wait(int timeoutMs);
    // Whether the page is shown (false while its tab or app is in the background).
    static bool pageVisible();
    // The address of the folder the page came from ("https://example.org/game/"); empty off a page.
    static std::string pageFolderAddress();
    // Calls the page's Module.on<event>(value), when the page has one.
    static void tellPage(const char* event, int value);
};

}  // namespace engine
