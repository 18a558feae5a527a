#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Node;
class Renderer;
class Scene;
class Scheduler;

// The scene stack and the frame. Scene changes asked for during a frame are applied at the start of
// the next frame's drawing step, so a frame never sees a half-switched stack.
class Director {
public:
    static Director* getInstance();

    // --- scene stack ------------------------------------------------------------------------------
    void runWithScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();  // popping the last scene ends the director
    void popToRootScene();
    // Pops until `level` scenes are left (1: the root); nothing when there are no more than that.
    void popToSceneStackLevel(std::size_t level);
    void replaceScene(Scene* scene);
    void end();  // stops after this frame; the app loop quits
    bool hasEnded() const { return ended_; }
    Scene* getRunningScene() const { return runningScene_.get(); }
    const Vector<Scene>& getSceneStack() const { return stack_; }
    std::size_t getSceneCount() const { return stack_.size(); }
    bool isSendCleanupToScene() const { return sendCleanupToScene_; }

    // --- time -------------------------------------------------------------------------------------
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    std::uint64_t getTotalFrames() const { return totalFrames_; }

    // --- screen -----------------------------------------------------------------------------------
    // Stretch policy: the whole design area fills the frame, x and y scaled separately.
    void setDesignResolutionSize(float width, float height);
    void setFrameSize(float widthPixels, float heightPixels);
    Size getFrameSize() const { return frameSize_; }
    Size getWinSize() const { return designSize_; }
    Size getVisibleSize() const { return designSize_; }
    Vec2 getVisibleOrigin() const { return {}; }
    float getScaleX() const { return frameSize_.width / designSize_.width; }
    float getScaleY() const { return frameSize_.height / designSize_.height; }
    // Window pixels (origin top-left, y down) to design points (origin bottom-left, y up).
    Vec2 convertToDesign(float pixelX, float pixelY) const;
    void setDisplayStats(bool show) { displayStats_ = show; }
    bool isDisplayStats() const { return displayStats_; }

    // --- services ---------------------------------------------------------------------------------
    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }
    // Headless runs draw only the frames that are looked at.
    void setDrawEveryFrame(bool on) { drawEveryFrame_ = on; }
    void requestDraw() { drawRequested_ = true; }

    // --- the frame ------------------------------------------------------------------------------
    // One fixed step of 1/60 s: schedules, actions, main-thread tasks, scene switch, draw, pool.
    void mainLoop();
    // Draws the running scene now with the current renderer (also used for screenshots).
    void drawScene();
    // A node drawn over every scene and kept across scene changes (a toast, say). The director
    // retains it and runs it at once; null takes it down. reset() takes it down too.
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return notificationNode_.get(); }
    // Drawn over everything, the notification node too, in every scene: the engine's own marks on
    // the screen (the keyboard's focus ring). Kept until removed.
    void addOverlay(Node* node);
    void removeOverlay(Node* node);
    // Called when end() takes effect (the desktop loop quits).
    void setOnEnd(std::function<void()> cb) { onEnd_ = std::move(cb); }

    // Lets go of what the caches hold that no scene uses any more: the pictures of skeletons, the
    // sprite sheets, then the textures. Runs by itself once a scene hand-over is complete.
    void purgeUnusedResources();

    // Tears down the stack, listeners, schedules and actions; used between tests.
    void reset();

private:
    Director();
    void setNextScene();
    // The running scene changes only here, so the event dispatcher always knows it.
    void setRunningScene(RefPtr<Scene> scene);

    Vector<Scene> stack_;
    RefPtr<Scene> runningScene_;
    RefPtr<Scene> nextScene_;
    RefPtr<Node> notificationNode_;
    std::vector<RefPtr<Node>> overlays_;
    bool sendCleanupToScene_ = false;
    bool ended_ = false;
    bool endPending_ = false;
    bool paused_ = false;
    double animationInterval_ = 1.0 / 60.0;
    std::uint64_t totalFrames_ = 0;
    Size designSize_{1920, 1080};
    Size frameSize_{1920, 1080};
    bool displayStats_ = false;
    bool drawEveryFrame_ = true;
    bool drawRequested_ = false;
    bool purgePending_ = false;

    EventDispatcher* eventDispatcher_;
    Renderer* renderer_ = nullptr;
    std::function<void()> onEnd_;
};

}  // namespace engine
