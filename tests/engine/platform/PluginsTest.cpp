// The phone installs its own ads and Facebook plugins; the desktop ones answer otherwise. The
// desktop Facebook plugin holds every call until a test answers it, as the phone's would until
// Facebook does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/MainThreadQueue.h"
#include "engine/platform/AdsPlugin.h"
#include "engine/platform/FacebookPlugin.h"

using namespace engine;

namespace {

// Answers from the desktop plugin are queued, so a test calls this before it looks for their
// effects.
void runQueue() {
    MainThreadQueue::getInstance().runPending();
}

TEST(Plugins, AnInstalledPluginStandsInForTheDesktopOneUntilItIsTakenAway) {
    auto* desktopAds = dynamic_cast<DesktopAdsPlugin*>(AdsPlugin::getInstance());
    ASSERT_NE(desktopAds, nullptr);
    EXPECT_EQ(FacebookPlugin::getInstance(), &DesktopFacebookPlugin::shared());
    // The shared desktop plugins live across tests and may already have recorded calls, so their
    // counts are compared with these starting values instead of zero.
    const std::size_t desktopAdCalls = desktopAds->calls().size();
    const int desktopLogouts = DesktopFacebookPlugin::shared().logoutCount();

    // Separate desktop plugin objects play the phone's plugins, because they record what reaches
    // them.
    DesktopAdsPlugin phoneAds;
    DesktopFacebookPlugin phoneFacebook;
    AdsPlugin::setInstance(&phoneAds);
    FacebookPlugin::setInstance(&phoneFacebook);
    AdsPlugin::getInstance()->show("gameover_ad");
    FacebookPlugin::getInstance()->logout();
    // Both are taken out before the assertions: a failing ASSERT leaves the test at once, and the
    // global pointers would then outlive these local objects.
    AdsPlugin::setInstance(nullptr);
    FacebookPlugin::setInstance(nullptr);

    ASSERT_EQ(phoneAds.calls().size(), 1u);
    EXPECT_EQ(phoneAds.calls()[0].adName, "gameover_ad");
    EXPECT_EQ(phoneFacebook.logoutCount(), 1);
    EXPECT_EQ(desktopAds->calls().size(), desktopAdCalls);
    EXPECT_EQ(DesktopFacebookPlugin::shared().logoutCount(), desktopLogouts);
    EXPECT_EQ(AdsPlugin::getInstance(), desktopAds);
    EXPECT_EQ(FacebookPlugin::getInstance(), &DesktopFacebookPlugin::shared());
}

TEST(DesktopFacebook, GraphRequestsWaitAndAreAnsweredOldestFirstThroughTheQueue) {
    DesktopFacebookPlugin fb;
    std::vector<std::string> got;
    auto collect = [&got](int code, const std::string& text) {
        got.push_back(std::to_string(code) + " " + text);
    };
    fb.api("/me", GraphMethod::Get, {}, collect);
    fb.api("/me/scores", GraphMethod::Post, {{"score", "5"}}, collect);
    EXPECT_EQ(fb.pendingGraphRequests(), 2u);

    // Answers carry no path; each goes to the oldest waiting request. Code 0 therefore answers
    // /me, 190 answers /me/scores, and a third finds nothing and returns false.
    ASSERT_TRUE(fb.answerGraph(0, R"({"id":"1"})"));
    EXPECT_TRUE(got.empty()) << "answers come on the main thread, with the queue";
    runQueue();
    ASSERT_TRUE(fb.answerGraph(190, "expired"));
    EXPECT_FALSE(fb.answerGraph(0, "")) << "nothing waits any more";
    runQueue();
    EXPECT_EQ(got, (std::vector<std::string>{R"(0 {"id":"1"})", "190 expired"}));
    EXPECT_EQ(fb.pendingGraphRequests(), 0u);
}

TEST(DesktopFacebook, AStandingLoginAnswerAnswersEverySignInAtOnce) {
    DesktopFacebookPlugin fb;
    std::vector<int> codes;
    auto collect = [&codes](int code, const std::string&) { codes.push_back(code); };
    // Code 4 reaches the callback but leaves the player signed out; code 0, set below, signs in.
    fb.setStandingLoginAnswer(4, "cancelled");
    fb.login("email", collect);
    runQueue();
    EXPECT_FALSE(fb.isLoggedIn());
    fb.setStandingLoginAnswer(0);
    fb.login("email", collect);
    runQueue();
    EXPECT_TRUE(fb.isLoggedIn());
    EXPECT_EQ(codes, (std::vector<int>{4, 0}));
    // A standing answer uses up the login as it is made, so none is left for answerLogin to
    // settle.
    EXPECT_EQ(fb.pendingLogins(), 0u);
    EXPECT_FALSE(fb.answerLogin(0));
}

TEST(DesktopFacebook, AResetForgetsEverythingEvenAnswersAlreadyQueued) {
    DesktopFacebookPlugin fb;
    int answers = 0;
    auto count = [&answers](int, const std::string&) { ++answers; };
    fb.setStandingLoginAnswer(0);
    fb.setStandingGraphAnswer("/me", 0, "{}");
    fb.login("email", count);                       // answered, the answer still queued
    fb.api("/me", GraphMethod::Get, {}, count);     // the same
    fb.api("/other", GraphMethod::Get, {}, count);  // waiting
    // Three calls are open here: two with answers already in the queue and one still waiting. The
    // reset must silence all of them, so running the queue afterwards leaves the counter at 0.
    fb.reset();
    runQueue();
    EXPECT_EQ(answers, 0);
    EXPECT_FALSE(fb.isLoggedIn());
    EXPECT_TRUE(fb.loginPermissions().empty());
    EXPECT_TRUE(fb.graphRequests().empty());
    EXPECT_EQ(fb.pendingGraphRequests(), 0u);

    // The standing answers went too: calls wait again.
    fb.login("email", count);
    fb.api("/me", GraphMethod::Get, {}, count);
    runQueue();
    EXPECT_EQ(answers, 0);
    // One login and one graph request wait: calls made before the reset are not counted, and the
    // new ones found no standing answer.
    EXPECT_EQ(fb.pendingLogins(), 1u);
    EXPECT_EQ(fb.pendingGraphRequests(), 1u);
}

}  // namespace
