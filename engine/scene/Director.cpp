/*
 * Runs the frame and swaps scenes. Scene calls edit the stack at once but only record the scene to
 * show in nextScene_; mainLoop makes the swap after schedules, actions and main-thread tasks have
 * run, so the running scene is not taken down in the middle of its own update. sendCleanupToScene_
 * goes with the request and tells whether the outgoing scene is cleaned up as well as exited.
 * Ending is delayed in the same way, through endPending_.
 */
#include "engine/scene/Director.h"

#include <algorithm>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/event/EventDispatcher.h"
#include "engine/node/ActionManager.h"
#include "engine/node/NodeServices.h"
#include "engine/node/Scheduler.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "engine/skeleton/SkeletonDataCache.h"

namespace engine {

Director* Director::getInstance() {
    // Lives for the process; never destroyed, so nodes released late at exit still find it.
    static Director* instance = new Director();
    return instance;
}

Director::Director() : eventDispatcher_(new EventDispatcher()) {
    NodeServices::setListeners(eventDispatcher_);
}

Scheduler* Director::getScheduler() const {
    return NodeServices::scheduler();
}

ActionManager* Director::getActionManager() const {
    return NodeServices::actionManager();
}

void Director::setRunningScene(RefPtr<Scene> scene) {
    runningScene_ = std::move(scene);
    // No touches while scenes change hands.
    eventDispatcher_->setSceneRoot(runningScene_.get(),
                                   dynamic_cast<TransitionScene*>(runningScene_.get()) != nullptr);
}

// --- scene stack ----------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        log("engine: runWithScene without a scene");
        return;
    }
    // The stack is filled at once, so a second call is refused even before the first frame has
    // made the scene the running one.
    if (runningScene_ || !stack_.empty()) {
        log("engine: runWithScene called twice; use replaceScene");
        return;
    }
    pushScene(scene);
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    // The covered scene stays on the stack to be shown again, so it will exit without cleanup().
    sendCleanupToScene_ = false;
    stack_.pushBack(scene);
    nextScene_ = scene;
}

void Director::popScene() {
    if (stack_.empty()) return;
    stack_.erase(stack_.size() - 1);
    if (stack_.empty()) {
        end();
        return;
    }
    sendCleanupToScene_ = true;
    nextScene_ = stack_.back();
}

void Director::popToRootScene() {
    popToSceneStackLevel(1);
}

void Director::popToSceneStackLevel(std::size_t level) {
    // Level 0 is refused because nothing would be left for back() below. With A, B, C, D on the
    // stack, D running and level 1, C and B are cleaned up here, while D is left for setNextScene
    // to exit and clean up.
    if (level == 0 || stack_.size() <= level) return;
    // Scenes between the one kept and the running one never come back: take them down now.
    while (stack_.size() > level) {
        Scene* top = stack_.back();
        if (top != runningScene_.get() && top != nextScene_.get()) {
            if (top->isRunning()) {
                top->onExitTransitionDidStart();
                top->onExit();
            }
            top->cleanup();
        }
        // The stack's reference goes last, as it may be the one that kept top alive through the
        // calls above.
        stack_.erase(stack_.size() - 1);
    }
    sendCleanupToScene_ = true;
    nextScene_ = stack_.back();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!runningScene_ && stack_.empty()) {
        runWithScene(scene);
        return;
    }
    // Without this, asking twice for the same pending scene would clean up the very scene about to
    // be shown.
    if (scene == nextScene_.get()) return;
    if (nextScene_ && nextScene_ != runningScene_) {
        // A switch was already asked for this frame: the scene it named never shows.
        if (nextScene_->isRunning()) nextScene_->onExit();
        nextScene_->cleanup();
    }
    sendCleanupToScene_ = true;
    // Only the top of the stack changes: replacing B by C in A, B gives A, C, and a later pop
    // still returns to A.
    if (stack_.empty())
        stack_.pushBack(scene);
    else {
        stack_.erase(stack_.size() - 1);
        stack_.pushBack(scene);
    }
    nextScene_ = scene;
}

void Director::end() {
    endPending_ = true;
}

void Director::setNextScene() {
    // Taken and cleared before any scene callback runs, so a switch asked for inside onExit or
    // onEnter is kept for the next frame instead of being wiped.
    RefPtr<Scene> next = nextScene_;
    nextScene_.reset();
    // Going from A to B through a transition T takes two swaps. The first makes T the running
    // scene and leaves A's exit to T; the second exits T but skips B's onEnter, since T has
    // already entered it.
    const bool runningIsTransition = dynamic_cast<TransitionScene*>(runningScene_.get()) != nullptr;
    const bool nextIsTransition = dynamic_cast<TransitionScene*>(next.get()) != nullptr;

    // A transition takes care of the outgoing scene's exit itself.
    if (!nextIsTransition && runningScene_) {
        runningScene_->onExitTransitionDidStart();
        runningScene_->onExit();
        if (sendCleanupToScene_) runningScene_->cleanup();
    }
    setRunningScene(next);
    // After a transition the incoming scene has already entered.
    if (!runningIsTransition && runningScene_) {
        runningScene_->onEnter();
        runningScene_->onEnterTransitionDidFinish();
    }
    // The scene left behind is gone once this frame's pool drains; what only it used goes then.
    if (!nextIsTransition) purgePending_ = true;
}

// The texture cache goes last because it drops a texture only when its own reference is the last
// one, and the two caches before it may let go of references to textures.
void Director::purgeUnusedResources() {
    SkeletonDataCache::getInstance().unloadUnusedPictures();
    SpriteFrameCache::getInstance().removeUnusedSpriteFrames();
    TextureCache::getInstance().removeUnusedTextures();
}

// --- time -----------------------------------------------------------------------------------------

void Director::pause() {
    if (paused_) return;
    paused_ = true;
    log("engine: paused");
}

void Director::resume() {
    if (!paused_) return;
    paused_ = false;
    log("engine: resumed");
}

// --- screen ---------------------------------------------------------------------------------------

void Director::setDesignResolutionSize(float w, float h) {
    // Zero must not get in: getScaleX and getScaleY divide by this size.
    if (w <= 0 || h <= 0) return;
    designSize_ = {w, h};
    if (renderer_) renderer_->setDesignSize(designSize_);
}

void Director::setFrameSize(float w, float h) {
    // convertToDesign divides by this size, so zero is refused here too.
    if (w <= 0 || h <= 0) return;
    frameSize_ = {w, h};
}

Vec2 Director::convertToDesign(float px, float py) const {
    // With a 960x540 frame and a 1920x1080 design, pixel (240, 135) gives x = 240 * 1920 / 960 =
    // 480 and y = 1080 - 135 * 1080 / 540 = 810.
    return {px * designSize_.width / frameSize_.width,
            designSize_.height - py * designSize_.height / frameSize_.height};
}

// --- the frame --------------------------------------------------------------------------------------

void Director::mainLoop() {
    if (ended_) return;
    // The step is the set interval, not measured time, so a slow frame slows the game down instead
    // of making a longer step.
    const float dt = static_cast<float>(animationInterval_);
    // Pausing holds back schedules, actions and the frame counters; tasks, scene swaps and drawing
    // go on.
    if (!paused_) {
        getScheduler()->update(dt);
        getActionManager()->update(dt);
    }
    MainThreadQueue::getInstance().runPending();

    // Handled before the swap, so a scene still pending when the director ends is never entered.
    if (endPending_) {
        endPending_ = false;
        ended_ = true;
        if (runningScene_) {
            runningScene_->onExitTransitionDidStart();
            runningScene_->onExit();
            runningScene_->cleanup();
        }
        // The dispatcher is told to forget the scene before the stack and the pool drop what may
        // be its last references.
        setRunningScene(nullptr);
        nextScene_.reset();
        stack_.clear();
        AutoreleasePool::getInstance().clear();
        if (onEnd_) onEnd_();
        return;
    }
    if (nextScene_) setNextScene();

    if (renderer_ && (drawEveryFrame_ || drawRequested_)) drawScene();
    drawRequested_ = false;

    // The pool drains before the purge: a reference still waiting in it would keep a texture's
    // count above one, and the purge would pass that texture by.
    AutoreleasePool::getInstance().clear();
    if (purgePending_) {
        purgePending_ = false;
        purgeUnusedResources();
    }
    if (!paused_) {
        ++totalFrames_;
        Clock::advanceFrame();
    }
}

void Director::drawScene() {
    if (!renderer_) return;
    // setRenderer does not hand the size over, so a renderer just swapped in learns it here.
    renderer_->setDesignSize(designSize_);
    renderer_->beginFrame(Color4B{0, 0, 0, 255});
    if (runningScene_) runningScene_->visit(renderer_, AffineTransform::identity());
    if (notificationNode_) notificationNode_->visit(renderer_, AffineTransform::identity());
    for (const RefPtr<Node>& overlay : overlays_) overlay->visit(renderer_, AffineTransform::identity());
    renderer_->endFrame();
}

void Director::setNotificationNode(Node* node) {
    // Setting the same node again must not exit and clean it up.
    if (node == notificationNode_.get()) return;
    if (notificationNode_) {
        notificationNode_->onExit();
        notificationNode_->cleanup();
    }
    notificationNode_ = node;
    if (notificationNode_) notificationNode_->onEnter();
}

void Director::addOverlay(Node* node) {
    // A node is held once however often it is added. Unlike the notification node, it gets no
    // onEnter here.
    if (!node || std::find(overlays_.begin(), overlays_.end(), node) != overlays_.end()) return;
    overlays_.emplace_back(node);
}

void Director::removeOverlay(Node* node) {
    overlays_.erase(std::remove(overlays_.begin(), overlays_.end(), node), overlays_.end());
}

void Director::reset() {
    if (runningScene_) {
        runningScene_->onExitTransitionDidStart();
        runningScene_->onExit();
        runningScene_->cleanup();
    }
    for (Scene* s : stack_) s->cleanup();
    setNotificationNode(nullptr);
    overlays_.clear();
    setRunningScene(nullptr);
    nextScene_.reset();
    stack_.clear();
    getActionManager()->removeAllActions();
    AutoreleasePool::getInstance().clear();
    eventDispatcher_->removeAllEventListeners();
    NodeServices::resetScheduler();
    MainThreadQueue::getInstance().runPending();
    // Reset after the queued tasks have run, so a task that called end() or pause() does not carry
    // over. The renderer, the sizes and the animation interval are kept.
    ended_ = endPending_ = paused_ = false;
    sendCleanupToScene_ = false;
    totalFrames_ = 0;
    drawEveryFrame_ = true;
    drawRequested_ = false;
    purgePending_ = false;
    onEnd_ = nullptr;
    // A second drain, for what was put in the pool since the first, by the queued tasks for
    // instance.
    AutoreleasePool::getInstance().clear();
}

}  // namespace engine
