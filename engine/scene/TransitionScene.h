#pragma once

#include "engine/base/Color.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"

namespace engine {

// A scene that plays between the outgoing and the incoming scene, then hands over to the incoming
// one. The incoming scene enters when the transition starts and is told its entry transition has
// finished when the transition ends.
class TransitionScene : public Scene {
public:
    bool initWithDuration(float duration, Scene* incoming);
    const char* getTypeName() const override { return "TransitionScene"; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer* renderer, const AffineTransform& parent) override;

    // Called by the subclass's actions when the visual effect is over.
    void finish();
    Scene* getInScene() const { return inScene_.get(); }
    Scene* getOutScene() const { return outScene_.get(); }
    float getDuration() const { return duration_; }

protected:
    // Whether the incoming scene is drawn over the outgoing one.
    virtual bool inSceneOnTop() const { return true; }
    virtual void startEffect() = 0;

    RefPtr<Scene> inScene_;
    RefPtr<Scene> outScene_;
    float duration_ = 0;
    bool finished_ = false;
    bool sendCleanupToOut_ = true;
};

// Fades the outgoing scene to a colour (black by default), then the incoming one from it.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* incoming, Color3B color = Color3B::black());
    void draw(Renderer* renderer, const AffineTransform& world) override;
    void visit(Renderer* renderer, const AffineTransform& parent) override;

protected:
    void startEffect() override;

private:
    Color3B color_;
    float coverAlpha_ = 0;  // 0..1, the colour sheet over the scenes
    friend class FadeCoverAction;
};

// The outgoing scene shrinks away while the incoming one grows in.
class TransitionShrinkGrow : public TransitionScene {
public:
    static TransitionShrinkGrow* create(float duration, Scene* incoming);

protected:
    void startEffect() override;
};

// The incoming scene slides in from the top.
class TransitionMoveInT : public TransitionScene {
public:
    static TransitionMoveInT* create(float duration, Scene* incoming);

protected:
    void startEffect() override;
};

// A page turn. Drawn as the outgoing page folding away to the left over the incoming one; with
// `backwards` the incoming page unfolds over the outgoing one.
class TransitionPageTurn : public TransitionScene {
public:
    static TransitionPageTurn* create(float duration, Scene* incoming, bool backwards = false);
    void visit(Renderer* renderer, const AffineTransform& parent) override;

protected:
    bool inSceneOnTop() const override { return backwards_; }
    void startEffect() override;

private:
    bool backwards_ = false;
    float progress_ = 0;
    friend class PageTurnAction;
};

}  // namespace engine
