/*
 * Implements the tree node: geometry, appearance, child list, life cycle and drawing. Setters mark
 * a cached local transform dirty and it is rebuilt on demand; world transforms are multiplied up
 * the parent chain on each call. Displayed opacity and colour are instead pushed down to the
 * children on change. Children join through insertChild and leave through detachChild, and a
 * running parent sends them the enter and exit calls. Schedules and actions live in the services
 * reached through NodeServices, keyed by this node; new ones are handed over as paused while the
 * node is not running, and onEnter resumes them.
 */
#include "engine/node/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/node/Action.h"
#include "engine/node/ActionManager.h"
#include "engine/node/NodeListeners.h"
#include "engine/node/NodeServices.h"
#include "engine/node/Scheduler.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {
// Ties in z-order keep the order of arrival; a global counter gives every insertion a new rank.
std::uint64_t gArrival = 0;
const std::string kUpdateKey = "__update";
}  // namespace

Node::Node() = default;

Node::~Node() {
    // Children outlive nothing: detach them so they do not keep a dangling parent pointer.
    for (Node* child : children_) child->parent_ = nullptr;
    // No action needs stopping here, because the action manager retains a node that has any.
    if (NodeListeners* l = NodeServices::listeners()) l->removeEventListenersForTarget(this);
    NodeServices::scheduler()->unscheduleAllForTarget(this);
}

// --- geometry --------------------------------------------------------------------------------------

void Node::setPosition(Vec2 p) {
    position_ = p;
    markTransformDirty();
}
void Node::setAnchorPoint(Vec2 a) {
    anchor_ = a;
    markTransformDirty();
}
// The anchor is a fraction of the size, so a resize moves the content: anchor (0.5, 0.5) on 100 x
// 40 puts the offset at (50, 20).
void Node::setContentSize(Size s) {
    contentSize_ = s;
    markTransformDirty();
}
void Node::setScale(float s) {
    scaleX_ = scaleY_ = s;
    markTransformDirty();
}
void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    markTransformDirty();
}
void Node::setScaleX(float s) {
    scaleX_ = s;
    markTransformDirty();
}
void Node::setScaleY(float s) {
    scaleY_ = s;
    markTransformDirty();
}
void Node::setRotation(float d) {
    rotationX_ = rotationY_ = d;
    markTransformDirty();
}
void Node::setRotationSkewX(float d) {
    rotationX_ = d;
    markTransformDirty();
}
void Node::setRotationSkewY(float d) {
    rotationY_ = d;
    markTransformDirty();
}
void Node::setSkewX(float d) {
    skewX_ = d;
    markTransformDirty();
}
void Node::setSkewY(float d) {
    skewY_ = d;
    markTransformDirty();
}

// Returns a reference to the cache, so a caller that keeps it sees the values change after a
// setter and the next call.
const AffineTransform& Node::getNodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    // Local point p maps to: position + R * K * S * (p - anchorInPoints), where rotation is clockwise;
    // the x axis turns by the y rotation skew and the y axis by the x one.
    float radX = -degreesToRadians(rotationX_), radY = -degreesToRadians(rotationY_);
    float cx = std::cos(radX), sx = std::sin(radX), cy = std::cos(radY), sy = std::sin(radY);
    AffineTransform s{scaleX_, 0, 0, scaleY_, 0, 0};
    AffineTransform k{1, std::tan(degreesToRadians(skewY_)), std::tan(degreesToRadians(skewX_)), 1, 0, 0};
    // With rotation skews (0, 180), cy is -1, cx is 1 and both sines are about 0, so x flips and y
    // stays.
    AffineTransform r{cy, sy, -sx, cx, 0, 0};
    Vec2 ap = getAnchorPointInPoints();
    AffineTransform toAnchor{1, 0, 0, 1, -ap.x, -ap.y};
    // The rightmost factor acts first. With scale 2, anchor offset (50, 20) and position (100,
    // 100), local (0, 0) goes to (-50, -20), then (-100, -40), then (0, 60).
    AffineTransform t = r * k * s * toAnchor;
    t.tx += position_.x;
    t.ty += position_.y;
    transform_ = t;
    transformDirty_ = false;
    return transform_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Ancestors multiply on the left, so a point passes through this node's transform first and
    // the root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverted();
}
Vec2 Node::convertToNodeSpace(Vec2 world) const {
    return getWorldToNodeTransform().apply(world);
}
Vec2 Node::convertToWorldSpace(Vec2 local) const {
    return getNodeToWorldTransform().apply(local);
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect{0, 0, contentSize_.width, contentSize_.height});
}

// --- appearance --------------------------------------------------------------------------------------

void Node::setOpacity(std::uint8_t o) {
    opacity_ = o;
    std::uint8_t parentOpacity = 255;
    if (parent_ && parent_->isCascadeOpacityEnabled()) parentOpacity = parent_->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    // The product is taken in int, so it cannot overflow: 128 under a parent at 128 gives 16384 /
    // 255 = 64.
    displayedOpacity_ = static_cast<std::uint8_t>(opacity_ * parentOpacity / 255);
    if (cascadeOpacity_)
        for (Node* c : children_) c->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setCascadeOpacityEnabled(bool e) {
    if (cascadeOpacity_ == e) return;
    cascadeOpacity_ = e;
    // Switching off hands the children 255, which restores their own opacity; this node's
    // displayed value stays as it is.
    std::uint8_t mine = e ? displayedOpacity_ : 255;
    for (Node* c : children_) c->updateDisplayedOpacity(mine);
}

void Node::setColor(Color3B c) {
    color_ = c;
    Color3B parentColor = Color3B::white();
    if (parent_ && parent_->isCascadeColorEnabled()) parentColor = parent_->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(Color3B p) {
    displayedColor_ = Color3B{static_cast<std::uint8_t>(color_.r * p.r / 255),
                              static_cast<std::uint8_t>(color_.g * p.g / 255),
                              static_cast<std::uint8_t>(color_.b * p.b / 255)};
    if (cascadeColor_)
        for (Node* c : children_) c->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeColorEnabled(bool e) {
    if (cascadeColor_ == e) return;
    cascadeColor_ = e;
    Color3B mine = e ? displayedColor_ : Color3B::white();
    for (Node* c : children_) c->updateDisplayedColor(mine);
}

// --- tree --------------------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    // The other overloads end in the two-argument one, so an override of that sees the adds made
    // through them too.
    addChild(child, child ? child->localZOrder_ : 0);
}

void Node::addChild(Node* child, int z) {
    if (!child) return;
    if (child->parent_) {
        log("engine: addChild of a node that already has a parent; ignored");
        return;
    }
    // Linked before onEnter, so the child can already reach its parent and scene there.
    insertChild(child, z);
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
    if (cascadeOpacity_) child->updateDisplayedOpacity(displayedOpacity_);
    if (cascadeColor_) child->updateDisplayedColor(displayedColor_);
    onChildrenChanged();
}

void Node::addChild(Node* child, int z, int tag) {
    if (!child) return;
    child->setTag(tag);
    addChild(child, z);
}

void Node::addChild(Node* child, int z, const std::string& name) {
    if (!child) return;
    child->setName(name);
    addChild(child, z);
}

void Node::insertChild(Node* child, int z) {
    children_.pushBack(child);
    child->parent_ = this;
    child->localZOrder_ = z;
    child->orderOfArrival_ = ++gArrival;
    childrenDirty_ = true;
}

// Looks at direct children alone; with duplicate tags the first in the current list order wins,
// and sorting can change that order.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

Node* Node::findDescendantByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    // A second pass, so a direct child wins over a deeper match under an earlier sibling.
    for (Node* c : children_)
        if (Node* n = c->findDescendantByName(name)) return n;
    return nullptr;
}

void Node::detachChild(Node* child, bool cleanup) {
    // The order matters: the exit calls and cleanup run while the child is still linked and
    // retained, and parent_ is cleared before the erase that may free it.
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // With cleanup false on a running parent, actions and schedules stay registered, paused by
    // onExit, and carry on when the child enters again.
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    children_.eraseObject(child);  // may destroy the child
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    // Exit or cleanup code may drop the last outside reference to this node, which
    // onChildrenChanged below still needs.
    RefPtr<Node> keep(this);
    detachChild(child, cleanup);
    onChildrenChanged();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    RefPtr<Node> keep(this);
    while (!children_.empty()) detachChild(children_.back(), cleanup);
    onChildrenChanged();
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::setLocalZOrder(int z) {
    if (parent_) {
        // The parent has to mark its list for sorting; without one the value waits for
        // addChild(child).
        parent_->reorderChild(this, z);
    } else {
        localZOrder_ = z;
    }
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this) return;
    child->localZOrder_ = z;
    // A new rank puts the child last among equals, even at the same z: A, B, C become B, C, A
    // after re-ordering A.
    child->orderOfArrival_ = ++gArrival;
    childrenDirty_ = true;
}

void Node::sortAllChildren() {
    if (!childrenDirty_) return;
    // Sorting just permutes the pointers, so the references the list holds are unaffected.
    auto& raw = const_cast<std::vector<Node*>&>(children_.raw());
    // Arrival ranks are unique, so this order is total and a plain sort keeps ties as a stable one
    // would, without the stable sort's scratch buffer (re-ordering happens during play).
    std::sort(raw.begin(), raw.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenDirty_ = false;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return const_cast<Node*>(n)->asScene();
}

// --- life cycle ------------------------------------------------------------------------------------

void Node::onEnter() {
    // Set first, so a child added by a handler below is entered by addChild; it is not in the
    // copy, so it does not enter twice.
    running_ = true;
    sortAllChildren();
    // Copy: a child's onEnter may add or remove siblings.
    Vector<Node> kids = children_;
    for (Node* c : kids) c->onEnter();
    // The node's own schedules, actions and listeners wake after the subtree has entered.
    resume();
}

void Node::onEnterTransitionDidFinish() {
    Vector<Node> kids = children_;
    for (Node* c : kids) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    Vector<Node> kids = children_;
    for (Node* c : kids) c->onExitTransitionDidStart();
}

void Node::onExit() {
    pause();
    // Cleared before the children exit, so one removed by a handler does not get a second onExit
    // from detachChild.
    running_ = false;
    Vector<Node> kids = children_;
    for (Node* c : kids) c->onExit();
}

void Node::cleanup() {
    // Lets the action manager give up its reference to this node, at once or after the running
    // update. Event listeners stay until the destructor.
    stopAllActions();
    unscheduleAllCallbacks();
    Vector<Node> kids = children_;
    for (Node* c : kids) c->cleanup();
}

// --- scheduling ------------------------------------------------------------------------------------

void Node::scheduleUpdate() {
    NodeServices::scheduler()->scheduleUpdate([this](float dt) { update(dt); }, this, !running_);
}

void Node::unscheduleUpdate() {
    NodeServices::scheduler()->unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(std::function<void(float)> cb, const std::string& key) {
    schedule(std::move(cb), 0, key);
}

void Node::schedule(std::function<void(float)> cb, float interval, const std::string& key) {
    schedule(std::move(cb), interval, kRepeatForever, 0, key);
}

void Node::schedule(std::function<void(float)> cb, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    NodeServices::scheduler()->schedule(std::move(cb), this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(std::function<void(float)> cb, float delay, const std::string& key) {
    // Repeat 0 means no runs beyond the first, so it fires once after the delay.
    schedule(std::move(cb), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    NodeServices::scheduler()->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    NodeServices::scheduler()->unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    return NodeServices::scheduler()->isScheduled(key, this);
}

void Node::pause(bool recursive) {
    NodeServices::scheduler()->pauseTarget(this);
    NodeServices::actionManager()->pauseTarget(this);
    if (NodeListeners* l = NodeServices::listeners()) l->pauseEventListenersForTarget(this);
    if (recursive)
        for (Node* c : children_) c->pause(true);
}

void Node::resume(bool recursive) {
    NodeServices::scheduler()->resumeTarget(this);
    // One resume undoes several earlier pauses, since the action manager keeps a flag, not a
    // count.
    NodeServices::actionManager()->resumeTarget(this);
    if (NodeListeners* l = NodeServices::listeners()) l->resumeEventListenersForTarget(this);
    if (recursive)
        for (Node* c : children_) c->resume(true);
}

// --- actions ---------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    NodeServices::actionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    NodeServices::actionManager()->removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
    // Searches the actions of all targets, so it also stops one running on another node.
    NodeServices::actionManager()->removeAction(action);
}
void Node::stopActionByTag(int tag) {
    NodeServices::actionManager()->removeActionByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return NodeServices::actionManager()->getActionByTag(tag, this);
}
std::size_t Node::getNumberOfRunningActions() const {
    return NodeServices::actionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- drawing ---------------------------------------------------------------------------------------

void Node::visit(Renderer* renderer, const AffineTransform& parent) {
    // Hides the whole subtree, not just this node.
    if (!visible_) return;
    AffineTransform world = parent * getNodeToParentTransform();
    sortAllChildren();
    // This is the live list, so drawing code must not add or remove children of this node.
    const auto& kids = children_.raw();
    std::size_t i = 0;
    // Children below zero go behind this node: z -1, 0, 2 draw as -1, the node itself, 0, 2.
    for (; i < kids.size() && kids[i]->localZOrder_ < 0; ++i) kids[i]->visit(renderer, world);
    draw(renderer, world);
    for (; i < kids.size(); ++i) kids[i]->visit(renderer, world);
}

void Node::draw(Renderer*, const AffineTransform&) {}

}  // namespace engine
