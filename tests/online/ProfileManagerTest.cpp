/*
 * Checks the profile manager from both ends: the requests it sends out and what it does with each
 * answer. The HTTP client is given a recorder, which fills sent_, and a responder, which looks up
 * a canned body by address. A test sets answers_, calls the manager and runs the main-thread queue
 * so that answers can set off further requests. Settings and profile outlive any one manager, so
 * building a second manager on them acts like a restart with the same save.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/HighScore.h"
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

// Twenty-four lowercase hexadecimal digits, the form a game id needs for the manager to be online.
constexpr const char* kGame = "0123456789abcdef01234567";

// The manager over a client that answers locally: what goes out, and what each answer does.
class ProfileManagerTest : public testing::Test {
protected:
    void SetUp() override {
        http_.setRecorder([this](const engine::HttpRequest& r) { sent_.push_back(r); });
        http_.setResponder([this](const engine::HttpRequest& r) -> std::optional<engine::HttpResponse> {
            engine::HttpResponse answer;
            // The key is the complete address. One without an entry gets a failed response, so a
            // test needs to list just the requests that should succeed.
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

    // Replaces the current manager, so a reference from an earlier call is dangling once this
    // returns. Profile, settings and client stay the same, and with them whatever the earlier
    // manager saved.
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
        // One pass is not enough for a chain: a profile update's answer can send a login, whose
        // answer can send a score upload. Five passes leave room for that and for a request too
        // many to show itself.
        for (int i = 0; i < 5; ++i) engine::MainThreadQueue::getInstance().runPending();
    }

    // Declared before profile_, whose initialiser reads the settings from it.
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
    // Creation and score addresses carry the game id, while the profile and login addresses below
    // do not.
    EXPECT_EQ(m.userCreationAddress(),
              std::string("https://profiles.example.org/v1/apps/") + kGame + "/user");
    EXPECT_EQ(m.profileAddress(), "https://profiles.example.org/v1/apps/user");
    EXPECT_EQ(m.loginAddress(), "https://profiles.example.org/v1/apps/user/login");
    EXPECT_EQ(m.scoreAddress(), std::string("https://profiles.example.org/v1/apps/score/") + kGame);
}

TEST_F(ProfileManagerTest, TheProfileUpdateSendsTheFieldsInOrderPercentEncoded) {
    DrelkoProfileManager& m = make();
    // The values hold characters that have a meaning in a form body. Left as they are, the "&" in
    // "Ada & Bo" would end the field early, and the "+" in the e-mail would read as a blank.
    profile_.setFirstName("Ada=1");
    profile_.setLastName("Love lace");
    profile_.setEmail("a+b@example.org");
    profile_.setPicture("https://p.example/x?a=1&b=2");
    profile_.setUserName("Ada & Bo");
    profile_.setGender("female");
    profile_.setLocation("Lagos");
    profile_.setFacebookID("100");
    m.updateDrelkoProfile();
    // No queue run is needed here, as the recorder sees a request when it is sent, before any
    // answer is handled.
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].method, engine::HttpMethod::Post);
    EXPECT_EQ(sent_[0].url, m.profileAddress());
    // The tag repeats the address, and it is by this tag that an answer is later matched to its
    // request.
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
    // The keys are case-sensitive and do not match the form's names: "image" goes out as picture
    // and "userID" as gp_id. "unexpected" is dropped, and e-mail and location, which are not
    // given, are sent as empty fields.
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

// Answers are handed straight to the completion callback. One response object is changed between
// the calls, so each call keeps whatever the lines before it did not set again.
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
    // A successful body under an unknown tag must raise neither event.
    r.tag = "http://127.0.0.1:8765/apps/other";
    m.onHttpRequestCompleted(&http_, &r);
    m.onHttpRequestCompleted(&http_, nullptr);
    r.tag = m.scoreAddress();
    // The method is still Get from above, so if failed answers were not turned away this one would
    // bring boards to 2.
    r.succeeded = false;
    m.onHttpRequestCompleted(&http_, &r);
    EXPECT_EQ(uploaded, 1);
    EXPECT_EQ(boards, 1);
    EXPECT_TRUE(sent_.empty());
}

// An accepted update without newUserId logs in under the present id, one with a usable new id
// adopts it first, and one with an empty id does neither. The cases share one manager and one
// profile, so their order matters: the refused fourth answer expects the "b" id that the third one
// left.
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
        // At least one and not exactly one, because an accepted update sends a login after it. No
        // login answer is set up, so that login fails and more requests may follow.
        ASSERT_GE(sent_.size(), 1u) << c.answer;
        EXPECT_EQ(sent_.size() > 1 && sent_[1].url == m.loginAddress(), c.login) << c.answer;
        // Checked just for these cases, since the flag set by the first one is still standing when
        // the second runs.
        if (c.login) {
            EXPECT_TRUE(m.uploadScoreAfterLogin()) << c.answer;
        }
        EXPECT_EQ(profile_.getID(), c.id) << c.answer;
    }
    // A new id is kept at once.
    EXPECT_NE(h_.game().settings().getStringForKey("UserProfile").find("bbbbbbbbbbbbbbbbbbbbbbbb"),
              std::string::npos);
}

// sent_ is not cleared between the two logins, which is why the counts add up: the first login is
// one request, and the second adds itself and the score, giving three with the score at index 2.
TEST_F(ProfileManagerTest, AnAcceptedLoginUploadsTheBestVictoryPayoutOnlyWhenAsked) {
    DrelkoProfileManager& m = make();
    profile_.setID("aaaaaaaaaaaaaaaaaaaaaaaa");
    answers_[m.loginAddress()] = R"({"status":"success"})";
    m.userLogin(false);
    run();
    EXPECT_EQ(sent_.size(), 1u);

    // The uploaded score is read from the settings; 300 is recorded here and comes out as
    // "score=300".
    recordHighScore(300, h_.game().settings());
    m.userLogin(true);
    run();
    ASSERT_EQ(sent_.size(), 3u);
    EXPECT_EQ(sent_[2].url, m.scoreAddress());
    EXPECT_EQ(sent_[2].body, "score=300");
    // The accepted login has used up the wish to upload, so a later login does not repeat it by
    // itself.
    EXPECT_FALSE(m.uploadScoreAfterLogin());
    EXPECT_EQ(h_.log().count("Login successful"), 2);
}

// why is a piece of the expected log message, not the whole line.
struct BadConfig {
    const char* base;
    const char* game;
    const char* why;
};

class BadConfigTest : public ProfileManagerTest, public testing::WithParamInterface<BadConfig> {};

TEST_P(BadConfigTest, SendsNothingAndSaysWhy) {
    DrelkoProfileManager& m = make(GetParam().base, GetParam().game);
    EXPECT_FALSE(m.isOnline());
    // The three calls cover creation, score and leaderboard. The creation attempt is still logged
    // although nothing is sent, which the last check relies on.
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

// Plain http is allowed for three spellings of this machine, with or without a port and with a
// path of its own.
TEST_F(ProfileManagerTest, LoopbackMayUsePlainHttp) {
    for (const char* base : {"http://127.0.0.1:1/", "http://localhost/", "http://[::1]:8765/x/"}) {
        EXPECT_TRUE(make(base).isOnline()) << base;
    }
}

}  // namespace

namespace {

// Two different values of equal length, so a comparison tells which of them was kept.
const std::string kSecretA(64, 'a');
const std::string kSecretB(64, 'b');

// The creation request has no Authorization header because no secret exists yet; its answer brings
// one, and the login that follows carries it. The secret is stored together with the server it
// belongs to, so changing the address hides it and changing back brings it out again.
TEST_F(ProfileManagerTest, TheSecretTheServerIssuedRidesOnlyToThatServer) {
    DrelkoProfileManager& m = make();
    // The literal is split around kSecretA: the first part ends inside the opening quote of the
    // value, and the last part closes it.
    answers_[m.userCreationAddress()] =
        R"({"status":"success","userId":"aaaaaaaaaaaaaaaaaaaaaaaa","userName":"A","secret":")" + kSecretA +
        R"("})";
    answers_[m.loginAddress()] = R"({"status":"success"})";
    m.init();
    run();
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_TRUE(sent_[0].headers.empty());
    EXPECT_EQ(sent_[1].headers, (std::vector<std::string>{"Authorization: Bearer " + kSecretA}));

    // The configuration now names another server: the secret stays in the save, unsent.
    sent_.clear();
    // This destroys the first manager, so m must not be used from here on.
    DrelkoProfileManager& other = make("https://other.example.org/");
    EXPECT_EQ(other.serverSecret(), "");
    other.userLogin(false);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_TRUE(sent_[0].headers.empty());
    // Back to the first: it is sent again.
    sent_.clear();
    // A fresh manager has nothing in memory, so the secret it sends can only have come from the
    // save.
    make().userLogin(false);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].headers, (std::vector<std::string>{"Authorization: Bearer " + kSecretA}));
}

// The cases run in order on one manager. The first offers a text that is not taken as a secret and
// leaves none; the second brings a new user with a proper one, which is kept; the last two both
// offer another secret, but one is refused and the other names no new user, so kSecretB stays.
TEST_F(ProfileManagerTest, ASwitchToAnotherAccountTakesItsSecretAndAnAnswerCannotForgeAHeader) {
    DrelkoProfileManager& m = make();
    const struct {
        std::string answer;
        std::string secretAfter;
    } cases[] = {
        // A text that is no secret of ours changes nothing: it never reaches a header.
        {R"({"status":"success","newUserId":"cccccccccccccccccccccccc","secret":"x\r\nX-Evil: 1"})", ""},
        {R"({"status":"success","newUserId":"dddddddddddddddddddddddd","secret":")" + kSecretB + R"("})",
         kSecretB},
        // Refused answers and answers without a new user keep the secret as it is.
        {R"({"status":"error","newUserId":"eeeeeeeeeeeeeeeeeeeeeeee","secret":")" + kSecretA + R"("})",
         kSecretB},
        {R"({"status":"success","secret":")" + kSecretA + R"("})", kSecretB},
    };
    for (const auto& c : cases) {
        answers_[m.profileAddress()] = c.answer;
        m.updateDrelkoProfile();
        run();
        EXPECT_EQ(m.serverSecret(), c.secretAfter) << c.answer;
    }
    EXPECT_EQ(profile_.getID(), "dddddddddddddddddddddddd");
    // Looks through every request of all four cases, since a stored value could also show up in a
    // later request than the one that brought it. In the raw string the \r\n is still a JSON
    // escape and becomes real line-end characters when it is parsed.
    for (const engine::HttpRequest& r : sent_) {
        for (const std::string& h : r.headers) EXPECT_EQ(h.find('\n'), std::string::npos);
    }
}

}  // namespace

namespace {

// The stored account's login is refused, a new account is made and its id is taken over, and then
// that login is refused as well. The second refusal must not start another creation, or the two
// steps would go on in turn for as long as the game ran.
TEST_F(ProfileManagerTest, ARefusedLoginMakesOneNewAccountARunNotOneEachTime) {
    DrelkoProfileManager& m = make();
    // A server that refuses every login, even the account it just made.
    int creations = 0;
    // Replaces the fixture's responder, so answers_ plays no part in this test.
    http_.setResponder([&](const engine::HttpRequest& r) -> std::optional<engine::HttpResponse> {
        sent_.push_back(r);
        engine::HttpResponse answer;
        // Login requests alone fail, with a 401. Other addresses get a 200, with a body only for a
        // creation.
        answer.succeeded = r.url != m.loginAddress();
        answer.responseCode = answer.succeeded ? 200 : 401;
        if (r.url == m.userCreationAddress()) {
            ++creations;
            answer.body = R"({"status":"success","userId":"aaaaaaaaaaaaaaaaaaaaaaaa","userName":"A"})";
        }
        return answer;
    });
    profile_.setID("ffffffffffffffffffffffff");
    m.init();
    // Ten passes in all, enough for a second creation to be counted if one were made.
    run();
    run();
    EXPECT_EQ(creations, 1);
    EXPECT_EQ(profile_.getID(), "aaaaaaaaaaaaaaaaaaaaaaaa");
}

}  // namespace
