/*
 * Builds small node trees and checks where points land, how children are ordered, found and
 * removed, how opacity and colour pass down, and who holds the references. No frame is run here:
 * the tests call setters and read the result straight back through getters. A root is held in a
 * RefPtr because nothing else would keep it, while a child may be a raw pointer once its parent
 * retains it. The Director is shared by the whole process, so the fixture resets it around every
 * test.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/node/Node.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

class NodeTest : public ::testing::Test {
protected:
    void SetUp() override { Director::getInstance()->reset(); }
    void TearDown() override { Director::getInstance()->reset(); }
};

// Compares with a tolerance of 0.001 per axis, since points that went through float rotation and
// scaling need not come out exact.
void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

TEST_F(NodeTest, TransformAppliesAnchorScaleClockwiseRotationAndParent) {
    RefPtr<Node> parent = Node::create();
    auto* child = Node::create();
    parent->addChild(child);
    parent->setPosition(100, 50);
    child->setContentSize({20, 10});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(10, 0);
    child->setScale(2.0f);
    // The centre of the child sits at its position.
    expectNear(child->convertToWorldSpace({10, 5}), {110, 50});
    // Rotating 90 degrees clockwise turns local +x into world -y.
    child->setRotation(90);
    // The point is 10 right of the anchor (10, 5). Scale 2 makes that 20, the turn points it down,
    // and the anchor sits at world (110, 50), which gives (110, 30).
    expectNear(child->convertToWorldSpace({20, 5}), {110, 30});
    expectNear(child->convertToNodeSpace({110, 30}), {20, 5});
    // An axis-aligned box: 20x10 doubled is 40x20, and the quarter turn swaps the sides.
    Rect box = child->getBoundingBox();
    EXPECT_NEAR(box.size.width, 20, 1e-3f);
    EXPECT_NEAR(box.size.height, 40, 1e-3f);
}

TEST_F(NodeTest, RotationSkewYOf180MirrorsAboutTheAnchor) {
    RefPtr<Node> n = Node::create();
    n->setContentSize({100, 50});
    n->setAnchorPoint({0.5f, 0});
    n->setPosition(400, 10);
    n->setRotationSkewY(180);
    // The anchor is at local x 50 and lands on 400. Local x 0 lies 50 to its left, so the mirror
    // puts it at 450; y is untouched.
    expectNear(n->convertToWorldSpace({0, 0}), {450, 10});
    expectNear(n->convertToWorldSpace({100, 50}), {350, 60});
    n->setRotationSkewY(0);
    expectNear(n->convertToWorldSpace({0, 0}), {350, 10});
}

TEST_F(NodeTest, ZOrderIsStableAndReorderingMovesToTheEndOfItsRank) {
    RefPtr<Node> root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    root->addChild(a, 1, "a");
    root->addChild(b, 0, "b");
    root->addChild(c, 1, "c");
    root->sortAllChildren();
    auto names = [&] {
        std::string s;
        root->sortAllChildren();
        for (Node* n : root->getChildren()) s += n->getName();
        return s;
    };
    EXPECT_EQ(names(), "bac");
    root->reorderChild(a, 1);  // same rank, newer arrival: now after c
    EXPECT_EQ(names(), "bca");
    // Rank 5 lifts b above the two children of rank 1, which keep their order c, a.
    b->setLocalZOrder(5);
    EXPECT_EQ(names(), "cab");
}

TEST_F(NodeTest, LookupsByTagNameAndDepth) {
    RefPtr<Node> root = Node::create();
    Node* mid = Node::create();
    Node* deep = Node::create();
    root->addChild(mid, 0, 7);
    mid->addChild(deep, 0, "needle");
    EXPECT_EQ(root->getChildByTag(7), mid);
    EXPECT_EQ(root->getChildByTag(8), nullptr);
    EXPECT_EQ(root->getChildByName("needle"), nullptr);
    EXPECT_EQ(root->findDescendantByName("needle"), deep);
}

TEST_F(NodeTest, RemovalsByTagAndNameTakeOnlyTheFirstMatchingChild) {
    RefPtr<Node> root = Node::create();
    // Held here as well as by the tree, so the nodes can still be asked for their parent after
    // removal.
    RefPtr<Node> a = Node::create(), b = Node::create(), grandchild = Node::create();
    root->addChild(a.get(), 0, 3);
    root->addChild(b.get(), 0, 3);
    a->setName("twin");
    b->setName("twin");
    b->addChild(grandchild.get(), 0, 4);
    root->removeChildByTag(4);  // not a child of root
    root->removeChildByName("nobody");
    EXPECT_EQ(root->getChildrenCount(), 2u);
    // Both children carry tag 3; a was added first, so it goes and b stays.
    root->removeChildByTag(3);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getParent(), root.get());
    root->removeChildByName("twin");
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(grandchild->getParent(), b.get()) << "a child goes with its own children";
}

TEST_F(NodeTest, ANodeKnowsTheSceneAboveItOnlyWhileItIsInOne) {
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Node> layer = Node::create(), leaf = Node::create();
    layer->addChild(leaf.get());
    EXPECT_EQ(leaf->getScene(), nullptr) << "under a plain node";
    scene->addChild(layer.get());
    EXPECT_EQ(leaf->getScene(), scene.get());
    EXPECT_EQ(scene->getScene(), scene.get());
    layer->removeFromParent();
    EXPECT_EQ(leaf->getScene(), nullptr);
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenAsked) {
    RefPtr<Node> parent = Node::create();
    auto* child = Node::create();
    parent->addChild(child);
    child->setOpacity(200);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
    parent->setCascadeOpacityEnabled(true);
    // Integer arithmetic: 200 * 128 / 255 is 100, the fraction dropped.
    EXPECT_EQ(child->getDisplayedOpacity(), 200 * 128 / 255);
    parent->setColor({255, 0, 0});
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 0));
}

TEST_F(NodeTest, ParentRetainsChildrenAndThePoolReleasesTheRest) {
    Node* orphan = Node::create();
    EXPECT_TRUE(AutoreleasePool::getInstance().contains(orphan)) << "create() hands it to the pool";
    orphan->retain();
    RefPtr<Node> root = Node::create();
    Node* kept = Node::create();
    root->addChild(kept);
    AutoreleasePool::getInstance().clear();
    EXPECT_FALSE(AutoreleasePool::getInstance().contains(orphan));
    // The pool's reference is gone and the retain() above is the one left; without it the node
    // would have been destroyed by clear().
    EXPECT_EQ(orphan->getReferenceCount(), 1u);
    EXPECT_EQ(kept->getReferenceCount(), 1u);  // held by its parent only
    orphan->release();
    // Removal drops the parent's reference, the last one, so this retain keeps the node alive for
    // the checks that follow.
    kept->retain();
    root->removeChild(kept);
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
}

}  // namespace
