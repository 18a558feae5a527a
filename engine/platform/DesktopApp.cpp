#include "engine/platform/DesktopApp.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/platform/BrowserFrame.h"
#include "engine/platform/BrowserStorage.h"
#include "engine/platform/SdlInput.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace engine {

DesktopApp::DesktopApp() = default;

DesktopApp::~DesktopApp() {
    Director* director = Director::getInstance();
    if (renderer_ && director->getRenderer() == renderer_.get()) director->setRenderer(nullptr);
    SDL_EventFilter filter = nullptr;
    void* data = nullptr;
    if (SDL_GetEventFilter(&filter, &data) && data == this) SDL_SetEventFilter(nullptr, nullptr);
    renderer_.reset();  // before the SDL renderer: it drops the textures made for it
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
    if (controllersUp_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void DesktopApp::openController(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        log("engine: cannot open controller %d (%s)", deviceIndex, SDL_GetError());
        return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (controllers_.count(id)) {
        SDL_GameControllerClose(controller);  // the one SDL announced at start-up, seen again
        return;
    }
    controllers_[id] = controller;
    log("engine: controller %s",
        SDL_GameControllerName(controller) ? SDL_GameControllerName(controller) : "(no name)");
}

void DesktopApp::closeController(int instanceId) {
    auto it = controllers_.find(instanceId);
    if (it == controllers_.end()) return;
    SDL_GameControllerClose(it->second);
    controllers_.erase(it);
}

bool DesktopApp::parseWindowSize(const std::string& text, int& width, int& height) {
    auto x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    int w = 0, h = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [pw, ew] = std::from_chars(begin, begin + x, w);
    auto [ph, eh] = std::from_chars(begin + x + 1, end, h);
    if (ew != std::errc{} || eh != std::errc{} || pw != begin + x || ph != end) return false;
    constexpr int kMin = 64, kMax = 16384;
    if (w < kMin || h < kMin || w > kMax || h > kMax) return false;
    width = w;
    height = h;
    return true;
}

void DesktopApp::windowSizeFor(int askedW, int askedH, int screenW, int screenH, Size design, int& width,
                               int& height) {
    constexpr int kMinSide = 64;
    double w = askedW, h = askedH;
    if (w <= 0 || h <= 0) {
        // Two thirds of the screen, at the design's shape: a window, not a second fullscreen.
        const double shape =
            design.width > 0 && design.height > 0 ? design.width / design.height : 16.0 / 9.0;
        w = 2.0 * screenW / 3.0;
        h = w / shape;
        if (h > 2.0 * screenH / 3.0) {
            h = 2.0 * screenH / 3.0;
            w = h * shape;
        }
    }
    if (screenW > 0 && screenH > 0 && (w > screenW || h > screenH)) {
        const double fit = std::min(screenW / w, screenH / h);
        w *= fit;
        h *= fit;
    }
    width = std::max(kMinSide, static_cast<int>(w + 0.5));
    height = std::max(kMinSide, static_cast<int>(h + 0.5));
}

bool DesktopApp::open(const DesktopOptions& options) {
    if (window_) return true;
    // Before SDL starts: Android's Back key reaches us instead of finishing the activity; one
    // touch comes as one touch, not also as a made-up mouse; our own quads are batched by SDL too.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // The game is drawn for landscape: without this, SDL's Android side lets a resizable window
    // turn to every orientation, whatever the manifest says. (Only phones read it.)
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    // On a page the loop hands the browser its turn itself (BrowserFrame), not SDL inside a present.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");

#if defined(__linux__) && !defined(__ANDROID__)
    // Nothing to show a window on: say so in one line before SDL's probing of Wayland prints its
    // own complaints. A console (KMS) display can still be had by naming it in SDL_VIDEODRIVER.
    if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
        error_ =
            "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); run with "
            "--headless, or under xvfb-run -s \"-screen 0 1920x1080x24\"";
        return false;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("no display to open a window on (") + SDL_GetError() +
                 "); run with --headless, or under xvfb-run";
        return false;
    }
    videoUp_ = true;
    // Controllers come and go as SDL announces them; without the subsystem the game plays on with
    // the mouse and the keyboard.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        controllersUp_ = true;
    else
        log("engine: no game controllers (%s)", SDL_GetError());
    // With no display SDL falls back to drivers that show nothing; a window there is no window.
    // Only someone who names such a driver (the tests) gets one.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!asked) asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool invisible =
        driver && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
    if (invisible && !(asked && SDL_strcasecmp(asked, driver) == 0)) {
        error_ = std::string("no display to open a window on (SDL found only its \"") + driver +
                 "\" video driver); run with --headless, or under xvfb-run";
        return false;
    }

    // High-DPI screens get a drawable of their own pixels (the renderer draws at its output size);
    // the window's size stays in the screen's points, as the mouse reports them.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int width = options.width, height = options.height;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    SDL_DisplayMode desktop{};
    const bool haveDesktop = SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0;
    if (options.fullscreen) {
        // At the desktop's size from the start: with no window manager to grow it, a window made at
        // another size keeps that size while SDL draws for the whole screen, and is cut off.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (haveDesktop) {
            width = desktop.w;
            height = desktop.h;
            x = y = 0;
        }
    }
#ifdef __ANDROID__
    flags |= SDL_WINDOW_FULLSCREEN;  // a phone's window is its screen, whatever the size asked for
#endif
#ifdef __EMSCRIPTEN__
    // The page sizes the canvas (its pixels are the screen's, not CSS pixels): the size asked for
    // is only where it starts.
    if (width <= 0 || height <= 0) {
        width = 1280;
        height = 720;
    }
#else
    if (!options.fullscreen || !haveDesktop) {
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
            usable = {0, 0, haveDesktop ? desktop.w : 1280, haveDesktop ? desktop.h : 720};
        windowSizeFor(options.width, options.height, usable.w, usable.h,
                      Director::getInstance()->getWinSize(), width, height);
        if (options.width > 0 && (width != options.width || height != options.height))
            log("engine: a %dx%d window does not fit the screen's %dx%d; opening it at %dx%d", options.width,
                options.height, usable.w, usable.h, width, height);
    }
#endif
    window_ = SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags);
    if (!window_) {
        error_ = std::string("cannot open a window (") + SDL_GetError() +
                 "); run with --headless, or under xvfb-run";
        return false;
    }
    // Pictures are large and come and go with the scenes. glibc raises its mmap threshold after the
    // first large block is freed and keeps the later ones in the heap, where freeing them gives
    // nothing back; a fixed threshold returns a scene's pictures to the system when it leaves.
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    // Vsync where the renderer has it: the present then waits for the display, not the CPU. (A page
    // is drawn at the browser's frames anyway.)
#ifdef __EMSCRIPTEN__
    constexpr Uint32 kAccelerated = SDL_RENDERER_ACCELERATED;
#else
    constexpr Uint32 kAccelerated = SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;
#endif
    if (!options.softwareRenderer) sdlRenderer_ = SDL_CreateRenderer(window_, -1, kAccelerated);
    if (!sdlRenderer_) {
        if (!options.softwareRenderer)
            log("engine: no accelerated renderer (%s); drawing in software", SDL_GetError());
        sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdlRenderer_) {
        error_ = std::string("cannot draw in the window (") + SDL_GetError() + ")";
        return false;
    }
    renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_);
    Director* director = Director::getInstance();
    renderer_->setDesignSize(director->getWinSize());
    director->setRenderer(renderer_.get());
    updateFrameSize();
    SDL_SetEventFilter(&DesktopApp::eventFilter, this);

    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetRendererOutputSize(sdlRenderer_, &pw, &ph);
    log("engine: window %dx%d%s, drawn at %dx%d pixels, on %s, renderer %s", w, h,
        options.fullscreen ? " (fullscreen)" : "", pw, ph, SDL_GetCurrentVideoDriver(), renderer_->name());
    return true;
}

void DesktopApp::updateFrameSize() {
    if (!window_) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // Touches arrive in window coordinates; the director maps them to design points from this.
    if (w > 0 && h > 0) Director::getInstance()->setFrameSize(static_cast<float>(w), static_cast<float>(h));
}

// Runs wherever SDL queues an event: on the phone the lifecycle events come from the activity's
// thread while the game's thread may be mid-frame. So it only notes that the app is leaving, for
// the loop to start no step before it has gone to the background, and lets every event through;
// the game's thread does the work.
int DesktopApp::eventFilter(void* self, SDL_Event* event) {
    if (event->type == SDL_APP_WILLENTERBACKGROUND || event->type == SDL_APP_DIDENTERBACKGROUND)
        static_cast<DesktopApp*>(self)->leaving_.store(true);
    return 1;
}

// Pause, let go of the touch, then the app's own work (the save): the touch's cancellation may
// write too, and no frame runs after the pause to act on it.
void DesktopApp::enterBackground() {
    leaving_.store(false);
    if (background_) return;
    background_ = true;
    Director* director = Director::getInstance();
    // A game that was already paused stays paused when it comes back.
    pausedBeforeBackground_ = director->isPaused();
    director->pause();
    touchEnd(touchSource_, 0, 0, true);
    if (lifecycleHook_) lifecycleHook_(true);
}

void DesktopApp::enterForeground() {
    // What the filter noted on the way out (the second of the two events) is over with.
    leaving_.store(false);
    if (!background_) return;
    background_ = false;
    if (!pausedBeforeBackground_) Director::getInstance()->resume();
    if (lifecycleHook_) lifecycleHook_(false);
}

void DesktopApp::touchBegin(long long source, float windowX, float windowY) {
    if (touchSource_ != kNoSource) return;  // one touch at a time; other fingers are ignored
    touchSource_ = source;
    touch_ = new Touch();
    touch_->release();  // the RefPtr holds the only reference
    touch_->setTouchInfo(0, Director::getInstance()->convertToDesign(windowX, windowY));
    Director::getInstance()->getEventDispatcher()->dispatchTouch(EventTouch::EventCode::BEGAN, touch_);
}

void DesktopApp::touchMove(long long source, float windowX, float windowY) {
    if (source != touchSource_ || !touch_) return;
    Vec2 p = Director::getInstance()->convertToDesign(windowX, windowY);
    if (p == touch_->getLocation()) return;
    touch_->setTouchInfo(0, p);
    Director::getInstance()->getEventDispatcher()->dispatchTouch(EventTouch::EventCode::MOVED, touch_);
}

void DesktopApp::touchEnd(long long source, float windowX, float windowY, bool cancelled) {
    if (source != touchSource_ || !touch_) return;
    RefPtr<Touch> t = touch_;
    touch_.reset();
    touchSource_ = kNoSource;
    if (!cancelled) t->setTouchInfo(0, Director::getInstance()->convertToDesign(windowX, windowY));
    Director::getInstance()->getEventDispatcher()->dispatchTouch(
        cancelled ? EventTouch::EventCode::CANCELLED : EventTouch::EventCode::ENDED, t);
}

void DesktopApp::handleEvent(const SDL_Event& e) {
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    auto windowSize = [this](float& w, float& h) {
        int iw = 0, ih = 0;
        if (window_) SDL_GetWindowSize(window_, &iw, &ih);
        Size frame = Director::getInstance()->getFrameSize();
        w = iw > 0 ? static_cast<float>(iw) : frame.width;
        h = ih > 0 ? static_cast<float>(ih) : frame.height;
    };
    switch (e.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED: updateFrameSize(); break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // The finger or button is gone with the window: the game must not keep dragging.
                    touchEnd(touchSource_, 0, 0, true);
                    if (focusHook_) focusHook_(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (focusHook_) focusHook_(true);
                    break;
                // A page's tab or app in the background hides its canvas.
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED: enterBackground(); break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED: enterForeground(); break;
                default: break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND: enterBackground(); break;
        case SDL_APP_DIDENTERFOREGROUND: enterForeground(); break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                touchBegin(kMouseSource, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
                touchMove(kMouseSource, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                touchEnd(kMouseSource, static_cast<float>(e.button.x), static_cast<float>(e.button.y), false);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions come as fractions of the window.
            float w = 0, h = 0;
            windowSize(w, h);
            const float x = e.tfinger.x * w, y = e.tfinger.y * h;
            const long long id = static_cast<long long>(e.tfinger.fingerId);
            if (id == kNoSource || id == kMouseSource) break;  // ids we use for "none" and the mouse
            if (e.type == SDL_FINGERDOWN) touchBegin(id, x, y);
            if (e.type == SDL_FINGERMOTION) touchMove(id, x, y);
            if (e.type == SDL_FINGERUP) touchEnd(id, x, y, false);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key repeats where the engine wants it to (the focus), not at the system's rate.
            if (e.key.repeat) break;
            const EventKeyboard::KeyCode code = keyFor(e.key.keysym.scancode);
            if (code != EventKeyboard::KeyCode::KEY_NONE)
                dispatcher->dispatchKey(code, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            dispatcher->dispatchScroll(
                Director::getInstance()->convertToDesign(static_cast<float>(mx), static_cast<float>(my)),
                flip * e.wheel.preciseX, flip * e.wheel.preciseY);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: openController(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: closeController(e.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto button = controllerButtonFor(e.cbutton.button))
                dispatcher->dispatchControllerButton(e.cbutton.which, *button,
                                                     e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (auto axis = controllerAxisFor(e.caxis.axis))
                dispatcher->dispatchControllerAxis(e.caxis.which, *axis,
                                                   controllerAxisValue(*axis, e.caxis.value));
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // Every GPU copy is gone with the device; the kept pixels make them again on next use.
            log("engine: render device reset; textures are uploaded again");
            TextureCache::getInstance().dropGpuCopies();
            break;
        default: break;
    }
}

void DesktopApp::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
}

std::uint64_t DesktopApp::run(const StepHook& beforeStep, const StepHook& afterStep, std::uint64_t maxSteps) {
    Director* director = Director::getInstance();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    std::uint64_t steps = 0;
    Uint64 next = SDL_GetPerformanceCounter();
    quit_ = false;
    while (!quit_ && !director->hasEnded()) {
        pumpEvents();
        if (quit_) break;
        // The filter saw the app leave after the queue was drained: its event is still on the way,
        // and this step must not run.
        if (leaving_.load()) enterBackground();
        if (background_) {
            // Nothing runs in the background; wait for the event that brings the app back.
#ifdef __EMSCRIPTEN__
            BrowserStorage::keepUp(true);
            BrowserFrame::wait(kPageIdleWaitMs);
#else
            SDL_WaitEventTimeout(nullptr, 100);
#endif
            next = SDL_GetPerformanceCounter();
            continue;
        }
        if (beforeStep) beforeStep(steps);
        if (quit_) break;  // the hook decided this step is not to run
        director->mainLoop();
        if (afterStep) afterStep(steps);
        ++steps;
        if (maxSteps && steps >= maxSteps) break;

        // Pace to wall time by sleeping to the step's due time; with vsync the present has
        // already waited for the display and the sleep is short or none. Far behind (a debugger
        // stop, a slow machine), start afresh rather than rush a burst of steps: each step is
        // 1/60 s of game time whatever the clock says.
        const auto interval = static_cast<Uint64>(director->getAnimationInterval() * frequency);
        next += interval;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (now > next + 4 * interval) next = now;
        waitForStep(next, interval, frequency);
    }
    return steps;
}

void DesktopApp::waitForStep(std::uint64_t due, std::uint64_t interval, double frequency) {
#ifdef __EMSCRIPTEN__
    // The page: what the step committed goes to the browser's storage, then the browser gets its
    // turn at least once (it draws only then), until the step is due within half a step.
    (void)frequency;
    BrowserStorage::keepUp();
    do {
        BrowserFrame::wait(kPageFrameWaitMs);
    } while (SDL_GetPerformanceCounter() + interval / 2 < due);
#else
    (void)interval;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now < due)
        std::this_thread::sleep_for(std::chrono::nanoseconds(
            static_cast<long long>(static_cast<double>(due - now) * 1e9 / frequency)));
#endif
}

}  // namespace engine
