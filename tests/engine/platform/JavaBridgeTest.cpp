/*
 * Plays the Java side of the game on a desktop, with no phone and no VM. Messages sent out are
 * recorded and logged; answers come back to callbacks registered under a group and an answer name,
 * at once through deliverNow or later through MainThreadQueue, which the tests run by hand. The
 * installed bridge, the URL opener and the JNI call hook are shared by the whole program, so a
 * test that sets one puts it back at its end.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/node/Node.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/JniHelper.h"
#include "engine/platform/UrlOpener.h"
#include "engine/testing/ScriptRunner.h"

using namespace engine;

namespace {

// The lists grow together: one index describes one call in all three.
struct Seen {
    std::vector<std::string> calls;
    std::vector<Node*> targets;
    std::vector<std::string> params;
};

// The callback holds seen by reference, so seen must be alive whenever an answer is delivered; the
// tag is copied because callers pass a temporary string.
JavaBridge::Callback recorder(Seen& seen, const std::string& tag) {
    return [&seen, tag](Node* target, const BridgeParams* params) {
        seen.calls.push_back(tag);
        seen.targets.push_back(target);
        seen.params.push_back(params ? (params->count("k") ? params->at("k") : "") : "<none>");
    };
}

TEST(JavaBridgeTest, MessagesAreRecordedInOrderWithTheirParameters) {
    DesktopJavaBridge bridge;
    LogCapture log;
    bridge.sendMessage("cacheInterstitial");
    bridge.sendMessage("showInterstitial", {{"where", "breach"}});
    ASSERT_EQ(bridge.messages().size(), 2u);
    EXPECT_EQ(bridge.messages()[0].name, "cacheInterstitial");
    EXPECT_TRUE(bridge.messages()[0].params.empty());
    EXPECT_EQ(bridge.messages()[1].params.at("where"), "breach");
    EXPECT_EQ(bridge.count("showInterstitial"), 1);
    EXPECT_TRUE(log.containsSubstring("message showInterstitial {where=breach}"));
}

TEST(JavaBridgeTest, AnswersArriveThroughTheMainThreadQueueAndReachTheirTarget) {
    DesktopJavaBridge bridge;
    Seen seen;
    auto* target = Node::create();
    bridge.addCallback("EarnLifeSelector1", "awardPointsForAdView", recorder(seen, "award"), target);
    bridge.addCallback("EarnLifeSelector2", "noAwards", recorder(seen, "none"), target);
    BridgeParams p{{"k", "v"}};
    bridge.answer("awardPointsForAdView", &p);
    EXPECT_TRUE(seen.calls.empty());  // not before the main thread runs its queue
    MainThreadQueue::getInstance().runPending();
    ASSERT_EQ(seen.calls, std::vector<std::string>{"award"});
    EXPECT_EQ(seen.targets[0], target);
    EXPECT_EQ(seen.params[0], "v");
    EXPECT_EQ(bridge.deliverNow("noAwards"), 1);
    EXPECT_EQ(seen.params.back(), "<none>");
    AutoreleasePool::getInstance().clear();  // the target goes, as at a frame's end
}

TEST(JavaBridgeTest, RemovingAGroupDropsOnlyItsCallbacksEvenForQueuedAnswers) {
    DesktopJavaBridge bridge;
    Seen seen;
    bridge.addCallback("scene", "registerDevice", recorder(seen, "a"), nullptr);
    bridge.addCallback("scene", "getPlayGameUserInfo", recorder(seen, "b"), nullptr);
    bridge.addCallback("other", "getPlayGameUserInfo", recorder(seen, "c"), nullptr);
    // Listeners are looked up when the queue runs, not when the answer is made: b and c both
    // listened at this point, yet only c is called.
    bridge.answer("getPlayGameUserInfo");
    bridge.removeGroup("scene");  // the scene went away before the answer ran
    MainThreadQueue::getInstance().runPending();
    EXPECT_EQ(seen.calls, std::vector<std::string>{"c"});
    EXPECT_FALSE(bridge.hasCallback("scene", "registerDevice"));
    EXPECT_EQ(bridge.groups(), std::vector<std::string>{"other"});
}

TEST(JavaBridgeTest, ACallbackMayRemoveItsOwnGroupWhileBeingCalled) {
    DesktopJavaBridge bridge;
    int calls = 0;
    // Whichever callback runs first removes both groups, so the other must be skipped although it
    // was registered when delivery began: one call, not two. The one in group a still uses its
    // captured bridge after removing itself, so it has to stay alive until it returns.
    for (const char* g : {"a", "b"})
        bridge.addCallback(
            g, "x",
            [&](Node*, const BridgeParams*) {
                ++calls;
                bridge.removeGroup("a");
                bridge.removeGroup("b");
            },
            nullptr);
    EXPECT_EQ(bridge.deliverNow("x"), 1);
    EXPECT_EQ(calls, 1);
}

TEST(JavaBridgeTest, AnAnswerNobodyListensForIsLoggedAndDropped) {
    DesktopJavaBridge bridge;
    LogCapture log;
    EXPECT_EQ(bridge.deliverNow("noAwards"), 0);
    EXPECT_TRUE(log.contains("java bridge: answer noAwards has no listener"));
}

TEST(JavaBridgeTest, StandingAnswersPlayTheJavaSide) {
    DesktopJavaBridge bridge;
    Seen seen;
    bridge.addCallback("EarnLifeSelector2", "noAwards", recorder(seen, "none"), nullptr);
    // The answer is tied to one message name: showInterstitial brings noAwards with k=1,
    // cacheInterstitial brings nothing, so two messages end in one call.
    bridge.setStandingAnswer("showInterstitial", "noAwards", {{"k", "1"}});
    bridge.sendMessage("showInterstitial");
    bridge.sendMessage("cacheInterstitial");
    MainThreadQueue::getInstance().runPending();
    EXPECT_EQ(seen.calls, std::vector<std::string>{"none"});
    EXPECT_EQ(seen.params[0], "1");
}

TEST(JavaBridgeTest, AQueuedAnswerOutlivingItsBridgeIsHarmless) {
    {
        DesktopJavaBridge bridge;
        bridge.addCallback(
            "g", "x", [](Node*, const BridgeParams*) { FAIL(); }, nullptr);
        // The answer waits in the queue past the end of this block, so running it later must
        // neither touch the destroyed bridge nor reach the callback.
        bridge.answer("x");
    }
    MainThreadQueue::getInstance().runPending();
}

TEST(JavaBridgeTest, InstalledBridgeReplacesTheDesktopOne) {
    DesktopJavaBridge mine;
    EXPECT_EQ(JavaBridge::getInstance(), &DesktopJavaBridge::shared());
    JavaBridge::setInstance(&mine);
    EXPECT_EQ(JavaBridge::getInstance(), &mine);
    // Null brings the shared desktop bridge back; otherwise getInstance would go on returning a
    // pointer to mine after it has left the stack.
    JavaBridge::setInstance(nullptr);
    EXPECT_EQ(JavaBridge::getInstance(), &DesktopJavaBridge::shared());
}

// Without a Java VM the static-method lookup fails and nothing is called.
TEST(JniHelperTest, WithoutAVmTheLookupFails) {
    std::vector<JniHelper::Call> calls;
    JniHelper::setCallHook([&](const JniHelper::Call& c) { calls.push_back(c); });
    EXPECT_EQ(JniHelper::getJavaVM(), nullptr);
    EXPECT_FALSE(JniHelper::callStaticVoidMethod("me/drelko/kobar/AppActivity", "fbLike", "()V"));
    // Cleared before the ASSERT below, which can leave the test early: the hook holds a reference
    // to the local calls.
    JniHelper::setCallHook({});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].className, "me/drelko/kobar/AppActivity");
    EXPECT_EQ(calls[0].methodName, "fbLike");
    EXPECT_EQ(calls[0].signature, "()V");
    EXPECT_FALSE(calls[0].found);
}

TEST(UrlOpenerTest, RecordingOpenerKeepsTheAddressesAndOpensNothing) {
    RecordingUrlOpener rec;
    UrlOpener::setInstance(&rec);
    UrlOpener::getInstance()->open("https://example.org/dev");
    UrlOpener::setInstance(nullptr);
    EXPECT_EQ(rec.opened(), std::vector<std::string>{"https://example.org/dev"});
    EXPECT_NE(dynamic_cast<SdlUrlOpener*>(UrlOpener::getInstance()), nullptr);
}

}  // namespace

namespace {

// An input script plays the Java side: its answer arrives like the phone's, on the next frame.
TEST(JavaBridgeScriptTest, AScriptAnswersForTheJavaSide) {
    engine::DesktopJavaBridge bridge;
    engine::JavaBridge::setInstance(&bridge);
    std::vector<std::string> got;
    bridge.addCallback(
        "EarnLifeSelector1", "awardPointsForAdView",
        [&](engine::Node*, const engine::BridgeParams* p) {
            got.push_back(p ? p->at("points") + "," + p->at("kind") : "none");
        },
        nullptr);
    engine::ScriptRunner script;
    std::string error;
    ASSERT_TRUE(script.parse(
        "at 3 java awardPointsForAdView points=40 kind=wall\nat 4 java awardPointsForAdView\n", &error))
        << error;
    // Frame 2 comes before the script's first line, so nothing is queued. beforeFrame(3) then
    // posts the first answer and beforeFrame(4) the second, which has no parameters and so arrives
    // as a null pointer.
    script.beforeFrame(2);
    engine::MainThreadQueue::getInstance().runPending();
    EXPECT_TRUE(got.empty());
    script.beforeFrame(3);
    engine::MainThreadQueue::getInstance().runPending();
    script.beforeFrame(4);
    engine::MainThreadQueue::getInstance().runPending();
    engine::JavaBridge::setInstance(nullptr);
    EXPECT_EQ(got, (std::vector<std::string>{"40,wall", "none"}));
    EXPECT_FALSE(script.hadFailure());
}

TEST(JavaBridgeScriptTest, ABadJavaLineIsNamed) {
    engine::ScriptRunner script;
    std::string error;
    // The first line is valid and the second lacks the answer's name, so the error must count
    // lines from 1 and point at 2.
    EXPECT_FALSE(script.parse("at 1 dump\nat 2 java\n", &error));
    EXPECT_NE(error.find("script line 2"), std::string::npos) << error;
    EXPECT_FALSE(script.parse("at 2 java noAwards =x\n", &error));
    EXPECT_NE(error.find("KEY=VALUE"), std::string::npos) << error;
}

}  // namespace
