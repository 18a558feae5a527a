#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Vector.h"

namespace engine {

class Action;
class Renderer;
class Scene;

// The scene-graph node. Position is the anchor point's place in the parent; rotation is in degrees,
// clockwise positive; skew in degrees. A parent retains its children. Children are drawn in
// ascending local z-order, ties in the order they were added (or last re-ordered).
class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    ENGINE_CREATE_FUNC(Node)
    Node();
    ~Node() override;
    virtual bool init() { return true; }

    // --- geometry ------------------------------------------------------------------------------
    virtual void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    Vec2 getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
    void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    virtual void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const {
        return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    }

    virtual void setContentSize(Size s);
    Size getContentSize() const { return contentSize_; }

    virtual void setScale(float s);
    void setScale(float sx, float sy);
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Sets both rotation skews: the node turns as a whole.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotationX_; }
    // Rotation skew: the node's y axis turned by `x` degrees and its x axis by `y` degrees,
    // clockwise. (0, 180) mirrors the node left to right about its anchor.
    virtual void setRotationSkewX(float degrees);
    virtual void setRotationSkewY(float degrees);
    float getRotationSkewX() const { return rotationX_; }
    float getRotationSkewY() const { return rotationY_; }
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }

    // Parent space <- node space.
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // Content rectangle in the parent's space.
    Rect getBoundingBox() const;

    // --- appearance ------------------------------------------------------------------------------
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    virtual void setOpacity(std::uint8_t o);
    std::uint8_t getOpacity() const { return opacity_; }
    std::uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    void setCascadeOpacityEnabled(bool e);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }

    virtual void setColor(Color3B c);
    Color3B getColor() const { return color_; }
    Color3B getDisplayedColor() const { return displayedColor_; }
    void setCascadeColorEnabled(bool e);
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // Recomputes displayed opacity/colour from the parent's (called when the parent changes).
    virtual void updateDisplayedOpacity(std::uint8_t parentOpacity);
    virtual void updateDisplayedColor(Color3B parentColor);

    // --- identity --------------------------------------------------------------------------------
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }
    void setName(const std::string& n) { name_ = n; }
    const std::string& getName() const { return name_; }
    void setUserData(void* d) { userData_ = d; }
    void* getUserData() const { return userData_; }
    // A short type name for dumps ("Node", "Sprite", "Label", ...).
    virtual const char* getTypeName() const { return "Node"; }
    // The text a node shows (labels, buttons with a title), for dumps and tests; empty otherwise.
    virtual std::string getDumpText() const { return {}; }

    // --- tree ------------------------------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Depth-first search below this node (children before grandchildren of later siblings).
    Node* findDescendantByName(const std::string& name) const;
    template <class T>
    T* getChildByTag(int tag) const {
        return dynamic_cast<T*>(getChildByTag(tag));
    }
    template <class T>
    T* getChildByName(const std::string& name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }
    const Vector<Node>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }

    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);

    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void reorderChild(Node* child, int localZOrder);
    void sortAllChildren();
    std::uint64_t getOrderOfArrival() const { return orderOfArrival_; }

    // The scene this node is in, or null.
    Scene* getScene() const;
    // This node as the root of a screen, or null: the scene answers for itself, so the node needs
    // nothing of the scenes built on it.
    virtual Scene* asScene() { return nullptr; }

    // Draw-order rank written by the event dispatcher as it numbers the running scene; it counts only
    // while `pass` is the dispatcher's current pass (nodes outside the running scene keep an old one).
    void setEventOrder(std::uint32_t pass, int order) {
        eventPass_ = pass;
        eventOrder_ = order;
    }
    bool hasEventOrder(std::uint32_t pass) const { return eventPass_ == pass; }
    int getEventOrder() const { return eventOrder_; }

    // --- life cycle ------------------------------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and schedules of this node and its children.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- scheduling (through the director's scheduler) --------------------------------------
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    // interval 0 = every frame; repeat = extra runs after the first (kRepeatForever for no end).
    void schedule(std::function<void(float)> callback, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // Pauses schedules, actions and touch listeners of this node (and its children when asked).
    virtual void pause(bool recursive = false);
    virtual void resume(bool recursive = false);

    // --- actions ---------------------------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // --- drawing ---------------------------------------------------------------------------------
    // Draws this node and its subtree. `parent` is the world transform of the parent.
    virtual void visit(Renderer* renderer, const AffineTransform& parent);
    // Draws this node alone with its world transform.
    virtual void draw(Renderer* renderer, const AffineTransform& world);

protected:
    void markTransformDirty() { transformDirty_ = true; }
    virtual void onChildrenChanged() {}

private:
    void insertChild(Node* child, int z);
    void detachChild(Node* child, bool cleanup);

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotationX_ = 0, rotationY_ = 0;
    float skewX_ = 0, skewY_ = 0;
    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;

    bool visible_ = true;
    std::uint8_t opacity_ = 255, displayedOpacity_ = 255;
    Color3B color_, displayedColor_;
    bool cascadeOpacity_ = false, cascadeColor_ = false;

    int tag_ = kInvalidTag;
    std::string name_;
    void* userData_ = nullptr;

    Node* parent_ = nullptr;
    Vector<Node> children_;
    bool childrenDirty_ = false;
    int localZOrder_ = 0;
    std::uint64_t orderOfArrival_ = 0;
    bool running_ = false;
    std::uint32_t eventPass_ = 0;
    int eventOrder_ = 0;
};

}  // namespace engine
