/*
 * Plays an animated change from the running scene to a new one. The transition is itself a scene
 * that holds both others: onEnter() starts the effect, the effect calls finish() when its time is
 * up, and finish() schedules the replaceScene() call that makes the incoming scene the running
 * one. The outgoing scene gets its onExit() from the transition's own onExit(). The concrete
 * transitions supply startEffect(), and some also their own drawing.
 */
#include "engine/scene/TransitionScene.h"

#include <algorithm>

#include "engine/action/Actions.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace engine {

bool TransitionScene::initWithDuration(float duration, Scene* incoming) {
    if (!incoming || !Scene::init()) return false;
    inScene_ = incoming;
    outScene_ = Director::getInstance()->getRunningScene();
    // With nothing running, an empty scene stands in, so the other methods need no null checks. It
    // is entered here to match the onExit() it gets later.
    if (!outScene_) {
        outScene_ = Scene::create();
        outScene_->onEnter();
    }
    // A scene cannot change into itself: it would be entered a second time and then exited as the
    // outgoing one.
    if (outScene_.get() == incoming) return false;
    duration_ = std::max(0.0f, duration);
    return true;
}

// The incoming scene is entered at the start of the effect, so both scenes are live while it
// plays. The effect comes last, as it changes and runs actions on scenes that should already be
// entered.
void TransitionScene::onEnter() {
    Scene::onEnter();
    outScene_->onExitTransitionDidStart();
    inScene_->onEnter();
    startEffect();
}

void TransitionScene::onExit() {
    Scene::onExit();
    outScene_->onExit();
    // The incoming scene is now the running one; tell it its entry is over.
    inScene_->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    // The flag is set in the handover scheduled by finish(), just before replaceScene().
    if (sendCleanupToOut_) outScene_->cleanup();
}

void TransitionScene::finish() {
    // A second call must not schedule another handover.
    if (finished_) return;
    finished_ = true;
    // An effect's action on a scene may still have its last step to do when the transition's own
    // timing ends; stopped here, it cannot overwrite the values set below.
    inScene_->stopAllActions();
    outScene_->stopAllActions();
    inScene_->setVisible(true);
    inScene_->setPosition(0, 0);
    inScene_->setScale(1.0f);
    inScene_->setRotation(0);
    outScene_->setVisible(false);
    outScene_->setPosition(0, 0);
    outScene_->setScale(1.0f);
    outScene_->setRotation(0);
    // Hand over on the next frame, not from inside the action that finished.
    scheduleOnce(
        [this](float) {
            auto* d = Director::getInstance();
            // Whether the outgoing scene goes for good (replace) or stays below (push).
            sendCleanupToOut_ = d->isSendCleanupToScene();
            d->replaceScene(inScene_.get());
            // A pushed-over scene stays on the stack; it must show again when it comes back.
            outScene_->setVisible(true);
        },
        0, "transition.finish");
}

// Whichever scene is visited last covers the other.
void TransitionScene::visit(Renderer* renderer, const AffineTransform& parent) {
    if (inSceneOnTop()) {
        outScene_->visit(renderer, parent);
        inScene_->visit(renderer, parent);
    } else {
        inScene_->visit(renderer, parent);
        outScene_->visit(renderer, parent);
    }
}

// --- fade -------------------------------------------------------------------------------------------------

class FadeCoverAction : public ActionInterval {
public:
    static FadeCoverAction* create(TransitionFade* owner, float duration) {
        auto* a = new FadeCoverAction();
        a->owner_ = owner;
        a->initWithDuration(duration);
        a->autorelease();
        return a;
    }
    // The cover alpha climbs to 1 at t = 0.5 and falls back: 0.25 and 0.75 both give 0.5. The
    // scenes swap visibility at the peak, where the cover hides the change.
    void update(float t) override {
        // First half: the outgoing scene goes under the colour; second half: the incoming one comes out.
        if (t < 0.5f) {
            owner_->coverAlpha_ = t * 2;
            owner_->getOutScene()->setVisible(true);
            owner_->getInScene()->setVisible(false);
        } else {
            owner_->coverAlpha_ = (1 - t) * 2;
            owner_->getOutScene()->setVisible(false);
            owner_->getInScene()->setVisible(true);
        }
        if (t >= 1.0f) owner_->finish();
    }
    Action* clone() const override { return nullptr; }

private:
    // Plain pointer to the transition, which is also the node that runs this action.
    TransitionFade* owner_ = nullptr;
};

// Null if there is no incoming scene or it is already running. The object is then deleted
// directly, as it has not been handed to autorelease.
TransitionFade* TransitionFade::create(float duration, Scene* incoming, Color3B color) {
    auto* t = new (std::nothrow) TransitionFade();
    if (t && t->initWithDuration(duration, incoming)) {
        t->color_ = color;
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

void TransitionFade::startEffect() {
    // Hidden at once, so it cannot show before the action's first step.
    inScene_->setVisible(false);
    runAction(FadeCoverAction::create(this, duration_));
}

// The base visit() draws just the two scenes, so the cover is drawn explicitly, after them, to lie
// on top.
void TransitionFade::visit(Renderer* renderer, const AffineTransform& parent) {
    TransitionScene::visit(renderer, parent);
    draw(renderer, parent);
}

void TransitionFade::draw(Renderer* renderer, const AffineTransform&) {
    if (coverAlpha_ <= 0) return;
    Size s = Director::getInstance()->getVisibleSize();
    // Clamped before the cast, so the alpha stays within 0 to 255; a cover of 0.5 gives 127.
    Color4B c{color_, static_cast<std::uint8_t>(std::clamp(coverAlpha_, 0.0f, 1.0f) * 255)};
    Vertex v[4] = {
        {0, 0, c, 0, 0}, {s.width, 0, c, 1, 0}, {0, s.height, c, 0, 1}, {s.width, s.height, c, 1, 1}};
    renderer->drawQuads(nullptr, v, 1, BlendMode::Normal);
}

// --- shrink and grow --------------------------------------------------------------------------------------

TransitionShrinkGrow* TransitionShrinkGrow::create(float duration, Scene* incoming) {
    auto* t = new (std::nothrow) TransitionShrinkGrow();
    if (t && t->initWithDuration(duration, incoming)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

void TransitionShrinkGrow::startEffect() {
    Size s = Director::getInstance()->getVisibleSize();
    // Scale about off-centre points so the two scenes seem to trade places.
    inScene_->setAnchorPoint({2.0f / 3.0f, 0.5f});
    // Anchor and position use the same fraction, so at scale 1 the scene fills the screen exactly:
    // at width 960 the anchor sits at x = 640, and the left edge at 640 - 640 = 0.
    inScene_->setPosition(s.width * 2.0f / 3.0f, s.height * 0.5f);
    inScene_->setScale(0.001f);
    outScene_->setAnchorPoint({1.0f / 3.0f, 0.5f});
    outScene_->setPosition(s.width / 3.0f, s.height * 0.5f);
    inScene_->runAction(ScaleTo::create(duration_, 1.0f));
    outScene_->runAction(ScaleTo::create(duration_, 0.001f));
    // finish() resets position, scale and rotation but not anchors, so these go back to (0, 0)
    // first.
    runAction(Sequence::create({DelayTime::create(duration_), CallFunc::create([this] {
                                    inScene_->setAnchorPoint({0, 0});
                                    outScene_->setAnchorPoint({0, 0});
                                    finish();
                                })}));
}

// --- move in from the top ------------------------------------------------------------------------------

TransitionMoveInT* TransitionMoveInT::create(float duration, Scene* incoming) {
    auto* t = new (std::nothrow) TransitionMoveInT();
    if (t && t->initWithDuration(duration, incoming)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

// The incoming scene starts one screen height up and slides down to the origin, while the outgoing
// one stays put. The end is timed by a separate sequence on the transition; finish() sets the
// position to (0, 0) too, so it does not matter which action completes first.
void TransitionMoveInT::startEffect() {
    Size s = Director::getInstance()->getVisibleSize();
    inScene_->setPosition(0, s.height);
    runAction(Sequence::create({DelayTime::create(duration_), CallFunc::create([this] { finish(); })}));
    inScene_->runAction(MoveTo::create(duration_, Vec2{0, 0}));
}

// --- page turn ----------------------------------------------------------------------------------------

class PageTurnAction : public ActionInterval {
public:
    static PageTurnAction* create(TransitionPageTurn* owner, float duration) {
        auto* a = new PageTurnAction();
        a->owner_ = owner;
        a->initWithDuration(duration);
        a->autorelease();
        return a;
    }
    void update(float t) override {
        // Only records progress; visit() turns it into the fold.
        owner_->progress_ = t;
        if (t >= 1.0f) owner_->finish();
    }
    Action* clone() const override { return nullptr; }

private:
    TransitionPageTurn* owner_ = nullptr;
};

TransitionPageTurn* TransitionPageTurn::create(float duration, Scene* incoming, bool backwards) {
    auto* t = new (std::nothrow) TransitionPageTurn();
    if (t && t->initWithDuration(duration, incoming)) {
        t->backwards_ = backwards;
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

void TransitionPageTurn::startEffect() {
    runAction(PageTurnAction::create(this, duration_));
}

void TransitionPageTurn::visit(Renderer* renderer, const AffineTransform& parent) {
    // The page on top folds about the left edge: its width shrinks to nothing (forwards) or grows
    // from nothing (backwards), with a shadow deepening as it folds.
    Scene* under = backwards_ ? outScene_.get() : inScene_.get();
    Scene* page = backwards_ ? inScene_.get() : outScene_.get();
    under->visit(renderer, parent);
    if (finished_) return;
    float fold = backwards_ ? progress_ : 1.0f - progress_;
    // A page this thin would not be visible, so neither it nor its shadow is drawn.
    if (fold <= 0.001f) return;
    // Scales x only, about x = 0, which keeps the left edge fixed.
    AffineTransform squeeze{fold, 0, 0, 1, 0, 0};
    page->visit(renderer, parent * squeeze);
    Size s = Director::getInstance()->getVisibleSize();
    // Forwards at progress 0.25 the fold is 0.75: on a 960 wide screen the page is 720 wide and
    // the shadow's alpha is 0.25 * 160 = 40.
    Color4B shade{0, 0, 0, static_cast<std::uint8_t>((1.0f - fold) * 160)};
    float w = s.width * fold;
    // The shadow has the folded page's width, so it darkens the page and not the scene beside it.
    Vertex v[4] = {
        {0, 0, shade, 0, 0}, {w, 0, shade, 1, 0}, {0, s.height, shade, 0, 1}, {w, s.height, shade, 1, 1}};
    renderer->drawQuads(nullptr, v, 1, BlendMode::Normal);
}

}  // namespace engine
