#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/event/Touch.h"

struct SDL_Window;
struct _SDL_GameController;
typedef struct _SDL_GameController SDL_GameController;
struct SDL_Renderer;
union SDL_Event;

namespace engine {

class SdlRenderer;

struct DesktopOptions {
    std::string title;  // the game names its window
    // The window's size in the screen's points; 0 x 0 for two thirds of the screen at the design's
    // shape. A size larger than the screen is shrunk to fit it, keeping its shape.
    int width = 0;
    int height = 0;
    // The whole screen, at the desktop's own size (with or without a window manager).
    bool fullscreen = false;
    bool softwareRenderer = false;  // skip the accelerated renderer
};

// The frame around the game: the window, its renderer, input, the app's lifecycle and the paced frame
// loop, on the desktop and on the phone alike (there SDL's activity gives the window its surface and
// runs this loop on the game's thread). The only place that calls the desktop-only parts of SDL.
class DesktopApp {
public:
    // Called with the number of the step about to run (before) or just run (after).
    using StepHook = std::function<void(std::uint64_t step)>;
    // Called on the game's thread when the app goes to the background (true: after the director
    // has paused and a held touch was cancelled; the place to make the save safe) and when it comes
    // back (false: after the director has resumed; the place for what the game does on return). No
    // frame step runs between the two.
    using LifecycleHook = std::function<void(bool background)>;
    // Called when the window loses the input focus (false) and gets it back (true), after a touch
    // held at that moment has been cancelled.
    using FocusHook = std::function<void(bool focused)>;

    DesktopApp();
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // Opens the window and its renderer and gives the renderer to the director. False with one
    // line in error() (no display: it suggests --headless or xvfb-run).
    bool open(const DesktopOptions& options);
    const std::string& error() const { return error_; }

    // Fixed steps of the director's interval (1/60 s), paced to wall time, until the director ends,
    // the window is closed, quit() is called or `maxSteps` steps have run (0: no limit). A quit()
    // from `beforeStep` stops before that step. Returns the number of steps run.
    std::uint64_t run(const StepHook& beforeStep = {}, const StepHook& afterStep = {},
                      std::uint64_t maxSteps = 0);
    void quit() { quit_ = true; }

    void setLifecycleHook(LifecycleHook hook) { lifecycleHook_ = std::move(hook); }
    void setFocusHook(FocusHook hook) { focusHook_ = std::move(hook); }
    bool isInBackground() const { return background_; }

    SDL_Window* window() const { return window_; }
    SdlRenderer* renderer() const { return renderer_.get(); }

    // "1280x720" -> 1280, 720; false for anything else (sides from 64 to 16384).
    static bool parseWindowSize(const std::string& text, int& width, int& height);

    // The size a window opens at on a screen whose usable part (without panels and docks) is
    // `screenW` x `screenH`, for a game designed at `design`: see DesktopOptions.
    static void windowSizeFor(int askedW, int askedH, int screenW, int screenH, Size design, int& width,
                              int& height);

    // One SDL event as the loop handles it; public so a test can feed made-up events.
    void handleEvent(const SDL_Event& event);
    // Every event SDL has queued, as the loop takes them before each step.
    void pumpEvents();

private:
    static int eventFilter(void* self, SDL_Event* event);
    void enterBackground();
    void enterForeground();
    void touchBegin(long long source, float windowX, float windowY);
    void touchMove(long long source, float windowX, float windowY);
    void touchEnd(long long source, float windowX, float windowY, bool cancelled);
    void updateFrameSize();
    void openController(int deviceIndex);
    void closeController(int instanceId);
    // Until the step due at `due` (performance counter ticks) may run.
    void waitForStep(std::uint64_t due, std::uint64_t interval, double frequency);

    // On a page: the longest wait for the browser's next frame (it comes every 16 ms while the
    // page is shown), and the wait between looks while it is hidden.
    static constexpr int kPageFrameWaitMs = 100;
    static constexpr int kPageIdleWaitMs = 250;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    bool videoUp_ = false;
    bool controllersUp_ = false;
    std::map<int, SDL_GameController*> controllers_;  // by SDL's instance id
    bool quit_ = false;
    bool background_ = false;
    bool pausedBeforeBackground_ = false;
    // Set by the event filter (on any thread) when the app starts for the background; the game's
    // thread clears it as it goes there or comes back.
    std::atomic<bool> leaving_{false};
    LifecycleHook lifecycleHook_;
    FocusHook focusHook_;
    std::string error_;

    // The one touch: the mouse (kMouseSource) or the first finger down, until it lifts.
    static constexpr int kNoSource = -2;
    static constexpr int kMouseSource = -1;
    long long touchSource_ = kNoSource;
    RefPtr<Touch> touch_;
};

}  // namespace engine
