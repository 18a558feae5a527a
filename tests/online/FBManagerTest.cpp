/*
 * Drives the game's Facebook sign-in, sign-out and like calls against a desktop plugin that
 * records what it is asked, then checks what each answer leads to. A test answers the sign-in
 * itself and runs the main-thread queue, after which the details request, the event and the log
 * can be looked at. The fixture hands the game plain pointers to its own plugin and profile
 * manager, so they have to be taken back before those members die. The last test stands outside
 * the fixture and follows a service object's lifetime through the Java bridge callbacks it
 * removes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/MainThreadQueue.h"
#include "engine/event/EventDispatcher.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/FacebookPlugin.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/JniHelper.h"
#include "engine/scene/Director.h"
#include "engine/storage/SettingsStore.h"
#include "engine/testing/Harness.h"
#include "online/DrelkoProfileManager.h"
#include "online/FBManager.h"
#include "online/PlayGameService.h"
#include "online/UserProfile.h"
#include "support/GameHarness.h"

namespace {

class FBManagerTest : public testing::Test {
protected:
    void SetUp() override {
        // Each request is answered locally with nothing but an error text, so the result does not
        // depend on the machine's network.
        http_.setResponder([](const engine::HttpRequest&) {
            engine::HttpResponse r;
            r.errorText = "no network in this test";
            return r;
        });
        DrelkoProfileManager::Setup setup;
        setup.userProfile = &profile_;
        setup.settings = &h_.game().settings();
        setup.http = &http_;
        setup.baseUrl = "http://127.0.0.1:9/";
        setup.gameId = "0123456789abcdef01234567";
        setup.facebook = &fb_;
        manager_ = std::make_unique<DrelkoProfileManager>(setup);
        h_.game().facebook().setPlugin(&fb_);
        h_.game().facebook().setProfileManager(manager_.get());
        // The listener notes how many details requests exist at the moment the event arrives. A
        // later count could not tell "asked, then announced" from the reverse order; a 1 stored
        // here can.
        engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            FBManager::kLoginCompleteEvent, [this](engine::EventCustom* e) {
                ++loginEvents_;
                EXPECT_EQ(e->getUserData(), nullptr);
                // The details were asked for before the event went out.
                graphRequestsAtEvent_ = fb_.graphRequests().size();
            });
    }
    // h_ is declared first and so destroyed last. Without this the game would still hold pointers
    // to fb_ and manager_ after both are gone.
    void TearDown() override {
        h_.game().facebook().setPlugin(nullptr);
        h_.game().facebook().setProfileManager(nullptr);
    }
    void run() { engine::MainThreadQueue::getInstance().runPending(); }

    GameHarness h_;
    engine::HttpClient http_;
    engine::DesktopFacebookPlugin fb_;
    // Built from h_'s settings, so h_ has to stay declared above it.
    UserProfile profile_{h_.game().settings()};
    std::unique_ptr<DrelkoProfileManager> manager_;
    int loginEvents_ = 0;
    std::size_t graphRequestsAtEvent_ = 0;
};

TEST_F(FBManagerTest, SuccessfulSignInFetchesTheDetailsThenAnnouncesIt) {
    h_.game().facebook().login();
    ASSERT_EQ(fb_.loginPermissions().size(), 1u);
    // The comparison is exact, down to the one blank after the fourth comma.
    EXPECT_EQ(fb_.loginPermissions()[0], "email,user_location,user_likes,publish_actions, publish_stream");
    // Code 0 means success. The first argument decides the outcome here, and the next test uses 3
    // for a sign-in that failed.
    ASSERT_TRUE(fb_.answerLogin(0, "ok"));
    run();
    EXPECT_EQ(loginEvents_, 1);
    EXPECT_EQ(graphRequestsAtEvent_, 1u);
    ASSERT_EQ(fb_.graphRequests().size(), 1u);
    EXPECT_EQ(fb_.graphRequests()[0].path, "/me");
    EXPECT_EQ(fb_.graphRequests()[0].method, engine::GraphMethod::Get);
    EXPECT_EQ(fb_.graphRequests()[0].params.at("fields"),
              "id,name,email,gender,last_name,first_name,picture,location");
}

TEST_F(FBManagerTest, FailedSignInNeitherFetchesNorAnnounces) {
    h_.game().facebook().login();
    ASSERT_TRUE(fb_.answerLogin(3, "cancelled"));
    run();
    EXPECT_EQ(loginEvents_, 0);
    EXPECT_TRUE(fb_.graphRequests().empty());
    EXPECT_FALSE(fb_.isLoggedIn());
}

TEST_F(FBManagerTest, DetailsWithANonZeroCodeLeaveTheProfileAndServerAlone) {
    std::vector<engine::HttpRequest> sent;
    http_.setRecorder([&](const engine::HttpRequest& r) { sent.push_back(r); });
    profile_.setUserName("Keep");
    // The answer is put in place before the sign-in, since the sign-in itself sets off the "/me"
    // request. It carries a name on purpose: had the details been applied despite code 190, "Keep"
    // would have become "Other".
    fb_.setStandingGraphAnswer("/me", 190, R"({"name":"Other"})");
    h_.game().facebook().login();
    fb_.answerLogin(0);
    run();
    // The details request exists only once the sign-in answer has been handled, so its own answer
    // may have to wait for a second pass.
    run();
    EXPECT_EQ(profile_.getUserName(), "Keep");
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(h_.log().contains("facebook details result code: 190"));
}

TEST_F(FBManagerTest, LogoutSignsOut) {
    fb_.setLoggedIn(true);
    h_.game().facebook().logout();
    EXPECT_FALSE(fb_.isLoggedIn());
    EXPECT_EQ(fb_.logoutCount(), 1);
}

TEST_F(FBManagerTest, LikeCallsTheActivityStaticMethodAndFailsQuietlyWithoutJava) {
    std::vector<engine::JniHelper::Call> calls;
    engine::JniHelper::setCallHook([&](const engine::JniHelper::Call& c) { calls.push_back(c); });
    h_.game().facebook().like();
    // The hook is static and refers to the local vector, so it is cleared before that vector goes
    // out of scope.
    engine::JniHelper::setCallHook({});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].className, "me/drelko/kobar/AppActivity");
    EXPECT_EQ(calls[0].methodName, "fbLike");
    EXPECT_EQ(calls[0].signature, "()V");
    EXPECT_FALSE(calls[0].found);  // no Java VM in this program
}

TEST(PlayGameService, MakesNoInstanceAndItsDestructorDropsItsBridgeGroup) {
    engine::LogCapture log;
    EXPECT_EQ(PlayGameService::getInstance(), nullptr);
    EXPECT_TRUE(log.contains("Init PlayGameService"));

    auto& bridge = engine::DesktopJavaBridge::shared();
    // Both callbacks share the name "x" and differ only in their group, so the checks below show
    // that removal goes by group and not by callback name.
    bridge.addCallback(
        "PlayGameSelectors", "x", [](engine::Node*, const engine::BridgeParams*) {}, nullptr);
    bridge.addCallback(
        "Other", "x", [](engine::Node*, const engine::BridgeParams*) {}, nullptr);
    {
        // The block ends the service's life before the callbacks are checked, because its
        // destructor does the removal. The two calls inside show that it can be used while the
        // play services are unavailable.
        PlayGameService service;
        EXPECT_FALSE(service.isGPGAvailable());
        service.showLeaderBoard();
        service.submitScore(10);
    }
    EXPECT_FALSE(bridge.hasCallback("PlayGameSelectors", "x"));
    EXPECT_TRUE(bridge.hasCallback("Other", "x"));
    // The bridge is shared by the whole process, so the callback left in "Other" must not reach
    // later tests.
    bridge.reset();
}

}  // namespace
