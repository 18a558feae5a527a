#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/MainThreadQueue.h"
#include "engine/event/EventDispatcher.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/FacebookPlugin.h"
#include "engine/scene/Director.h"
#include "engine/storage/SettingsStore.h"
#include "engine/testing/Harness.h"
#include "online/DrelkoProfileManager.h"
#include "online/UserProfile.h"
#include "support/GameHarness.h"

namespace {

constexpr const char* kGame = "0123456789abcdef01234567";

// The manager over a client that answers locally: what goes out, and what each answer does.
class ProfileManagerTest : public testing::Test {
protected:
    void SetUp() override {
        http_.setRecorder([this](const engine::HttpRequest& r) { sent_.push_back(r); });
        http_.setResponder([this](const engine::HttpRequest& r) -> std::optional<engine::HttpResponse> {
            engine::HttpResponse answer;
            auto it = answers_.find(r.url);
            if (it == answers_.end()) {
                answer.errorText = "refused";
                return answer;
            }
            answer.succeeded = true;
            answer.responseCode = 200;
            answer.body = it->second;
            return answer;
        });
    }

    DrelkoProfileManager& make(const std::string& base = "http://127.0.0.1:8765/",
                               const std::string& game = kGame) {
        DrelkoProfileManager::Setup setup;
        setup.userProfile = &profile_;
        setup.settings = &h_.game().settings();
        setup.http = &http_;
        setup.baseUrl = base;
        setup.gameId = game;
        setup.facebook = &fb_;
        manager_ = std::make_unique<DrelkoProfileManager>(setup);
        return *manager_;
    }
    void run() {
        for (int i = 0; i < 5; ++i) engine::MainThreadQueue::getInstance().runPending();
    }

    GameHarness h_;
    engine::HttpClient http_;
    engine::DesktopFacebookPlugin fb_;
    UserProfile profile_{h_.game().settings()};
    std::unique_ptr<DrelkoProfileManager> manager_;
    std::vector<engine::HttpRequest> sent_;
    std::map<std::string, std::string> answers_;
};

TEST_F(ProfileManagerTest, AddressesComeFromTheBaseAndTheGameId) {
    DrelkoProfileManager& m = make("https://profiles.example.org/v1/");
    EXPECT_TRUE(m.isOnline());
    EXPECT_EQ(m.userCreationAddress(),
              std::string("https://profiles.example.org/v1/apps/") + kGame + "/user");
    EXPECT_EQ(m.profileAddress(), "https://profiles.example.org/v1/apps/user");
    EXPECT_EQ(m.loginAddress(), "https://profiles.example.org/v1/apps/user/login");
    EXPECT_EQ(m.scoreAddress(), std::string("https://profiles.example.org/v1/apps/score/") + kGame);
}

TEST_F(ProfileManagerTest, TheProfileUpdateSendsTheFieldsInOrderPercentEncoded) {
    DrelkoProfileManager& m = make();
    profile_.setFirstName("Ada=1");
    profile_.setLastName("Love lace");
    profile_.setEmail("a+b@example.org");
    profile_.setPicture("https://p.example/x?a=1&b=2");
    profile_.setUserName("Ada & Bo");
    profile_.setGender("female");
    profile_.setLocation("Lagos");
    profile_.setFacebookID("100");
    m.updateDrelkoProfile();
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].method, engine::HttpMethod::Post);
    EXPECT_EQ(sent_[0].url, m.profileAddress());
    EXPECT_EQ(sent_[0].tag, m.profileAddress());
    EXPECT_FALSE(sent_[0].followRedirects);
    EXPECT_EQ(sent_[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(sent_[0].body,
              std::string("gameId=") + kGame +
                  "&firstName=Ada%3D1&lastName=Love%20lace&email=a%2Bb%40example.org"
                  "&picture=https%3A%2F%2Fp.example%2Fx%3Fa%3D1%26b%3D2&userName=Ada%20%26%20Bo"
                  "&gender=female&location=Lagos&fb_id=100&fb_token=facebook_token");
}

TEST_F(ProfileManagerTest, GooglePlayDetailsGoOutAsTheyCameAndMissingOnesEmpty) {
    DrelkoProfileManager& m = make();
    m.uploadGooglePlayProfile({{"firstname", "Chi"},
                               {"lastname", "O"},
                               {"image", "i&j"},
                               {"name", "Chi O"},
                               {"Gender", "m"},
                               {"userID", "g-1"},
                               {"unexpected", "x"}});
    ASSERT_EQ(sent_.size(), 1u);
    const std::string body =
        std::string("gameId=") + kGame +
        "&firstName=Chi&lastName=O&email=&picture=i%26j&userName=Chi%20O&gender=m&location="
        "&gp_id=g-1&gp_token=playgames_token";
    EXPECT_EQ(sent_[0].body, body);
    EXPECT_TRUE(h_.log().contains("Google Play: " + body));
    EXPECT_TRUE(h_.log().contains("Making profile update request"));
    EXPECT_EQ(profile_.getFirstName(), "");  // the profile store is not changed
}

TEST_F(ProfileManagerTest, AnswersAreToldApartByTagAndTheScoreOnesByMethod) {
    DrelkoProfileManager& m = make();
    int uploaded = 0, boards = 0;
    auto* events = engine::Director::getInstance()->getEventDispatcher();
    events->addCustomEventListener("SCORES_UPLOADED_EVENT", [&](engine::EventCustom*) { ++uploaded; });
    events->addCustomEventListener("LEADERBOARD_FETCHED_EVENT", [&](engine::EventCustom*) { ++boards; });

    engine::HttpResponse r;
    r.succeeded = true;
    r.body = R"({"status":"success"})";
    r.tag = m.scoreAddress();
    r.method = engine::HttpMethod::Post;
    m.onHttpRequestCompleted(&http_, &r);
    r.method = engine::HttpMethod::Get;
    m.onHttpRequestCompleted(&http_, &r);
    r.tag = "http://127.0.0.1:8765/apps/other";
    m.onHttpRequestCompleted(&http_, &r);
    m.onHttpRequestCompleted(&http_, nullptr);
    r.tag = m.scoreAddress();
    r.succeeded = false;
    m.onHttpRequestCompleted(&http_, &r);
    EXPECT_EQ(uploaded, 1);
    EXPECT_EQ(boards, 1);
    EXPECT_TRUE(sent_.empty());
}

TEST_F(ProfileManagerTest, ProfileUpdateAnswersDecideTheLogin) {
    DrelkoProfileManager& m = make();
    profile_.setID("aaaaaaaaaaaaaaaaaaaaaaaa");
    struct Case {
        const char* answer;
        bool login;
        const char* id;
    };
    const Case cases[] = {
        {R"({"status":"success"})", true, "aaaaaaaaaaaaaaaaaaaaaaaa"},
        {R"({"status":"success","newUserId":""})", false, "aaaaaaaaaaaaaaaaaaaaaaaa"},
        {R"({"status":"success","newUserId":"bbbbbbbbbbbbbbbbbbbbbbbb"})", true, "bbbbbbbbbbbbbbbbbbbbbbbb"},
        {R"({"status":"error","newUserId":"cccccccccccccccccccccccc"})", false, "bbbbbbbbbbbbbbbbbbbbbbbb"},
    };
    for (const Case& c : cases) {
        sent_.clear();
        answers_[m.profileAddress()] = c.answer;
        m.updateDrelkoProfile();
        run();
        ASSERT_GE(sent_.size(), 1u) << c.answer;
        EXPECT_EQ(sent_.size() > 1 && sent_[1].url == m.loginAddress(), c.login) << c.answer;
        if (c.login) {
            EXPECT_TRUE(m.uploadScoreAfterLogin()) << c.answer;
        }
        EXPECT_EQ(profile_.getID(), c.id) << c.answer;
    }
    // A new id is kept at once.
    EXPECT_NE(h_.game().settings().getStringForKey("UserProfile").find("bbbbbbbbbbbbbbbbbbbbbbbb"),
              std::string::npos);
}

TEST_F(ProfileManagerTest, AnAcceptedLoginUploadsTheBestVictoryPayoutOnlyWhenAsked) {
    DrelkoProfileManager& m = make();
    profile_.setID("aaaaaaaaaaaaaaaaaaaaaaaa");
    answers_[m.loginAddress()] = R"({"status":"success"})";
    m.userLogin(false);
    run();
    EXPECT_EQ(sent_.size(), 1u);

    DrelkoProfileManager::recordVictoryPayout(300, h_.game().settings());
    m.userLogin(true);
    run();
    ASSERT_EQ(sent_.size(), 3u);
    EXPECT_EQ(sent_[2].url, m.scoreAddress());
    EXPECT_EQ(sent_[2].body, "score=300");
    EXPECT_FALSE(m.uploadScoreAfterLogin());
    EXPECT_EQ(h_.log().count("Login successful"), 2);
}

TEST_F(ProfileManagerTest, HighScoreIsTheBestVictoryPayout) {
    engine::SettingsStore& settings = h_.game().settings();
    EXPECT_EQ(settings.getIntegerForKey("HScore", 0), 0);
    struct Step {
        int coins;
        bool raised;
        int after;
    };
    for (const Step& s : {Step{275, true, 275}, Step{250, false, 275}, Step{275, false, 275},
                          Step{1300, true, 1300}, Step{-5, false, 1300}}) {
        EXPECT_EQ(DrelkoProfileManager::recordVictoryPayout(s.coins, settings), s.raised) << s.coins;
        EXPECT_EQ(settings.getIntegerForKey("HScore", 0), s.after) << s.coins;
    }
}

struct BadConfig {
    const char* base;
    const char* game;
    const char* why;
};

class BadConfigTest : public ProfileManagerTest, public testing::WithParamInterface<BadConfig> {};

TEST_P(BadConfigTest, SendsNothingAndSaysWhy) {
    DrelkoProfileManager& m = make(GetParam().base, GetParam().game);
    EXPECT_FALSE(m.isOnline());
    m.init();
    m.updateScore(5);
    m.fetchLeaderboard(0, 10);
    EXPECT_TRUE(sent_.empty());
    EXPECT_TRUE(h_.log().containsSubstring(GetParam().why)) << GetParam().base;
    EXPECT_TRUE(h_.log().contains("drelko profile manager: attempting anonymous profile creation"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadConfigTest,
    testing::Values(
        BadConfig{"", kGame, "no address is configured"},  // the tests' offline configuration
        BadConfig{"http://profiles.example.org/", kGame, "plain http is only for a server on this machine"},
        BadConfig{"http://127.0.0.1:8765", kGame, "does not end in"},
        BadConfig{"ftp://127.0.0.1/", kGame, "not http:// or https://"},
        BadConfig{"https://user:pw@profiles.example.org/", kGame, "carries credentials"},
        BadConfig{"https://profiles.example.org/a b/", kGame, "blanks or control characters"},
        BadConfig{"http://127.0.0.1:8765/", "kobar", "not 24 lowercase hexadecimal"},
        BadConfig{"http://127.0.0.1:8765/", "0123456789ABCDEF01234567", "not 24 lowercase hexadecimal"}));

TEST_F(ProfileManagerTest, LoopbackMayUsePlainHttp) {
    for (const char* base : {"http://127.0.0.1:1/", "http://localhost/", "http://[::1]:8765/x/"}) {
        EXPECT_TRUE(make(base).isOnline()) << base;
    }
}

}  // namespace
