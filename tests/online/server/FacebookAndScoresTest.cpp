/*
 * Runs a Facebook sign-in, score uploads and leaderboard fetches against a real local server and
 * compares three views of each: the requests recorded in sent_, the events the game receives, and
 * the rows in the server's database. SetUp completes the launch login first, so each test begins
 * with a known user id and an empty sent_. The event listeners only raise counters and fill
 * board_; a test pumps the main thread until a counter reaches its expected value, and only then
 * checks the results.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "ProfileExchangeFixture.h"
#include "common/HighScore.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/storage/SettingsStore.h"

namespace {

using namespace std::chrono_literals;

// Holds the characters that mean something in a form-encoded body. Sent unescaped, the name would
// end at the ampersand, the plus would decode to a space and so would %20, so only correct
// escaping on the way out brings it back equal.
constexpr const char* kName = "Ada & Bo = Lovelace+1 %20";
constexpr const char* kPicture = "https://graph.example/pic?asid=1&height=50&ext=a=b";

// What Facebook answers for "/me" with the fields the game asks for.
std::string details(const std::string& id) {
    // The name and picture are written out again here instead of being built from kName and
    // kPicture, so a change to either constant has to be made in this text too. The picture
    // address sits under picture.data.url and the place under location.name.
    return R"({"id":")" + id +
           R"(","name":"Ada & Bo = Lovelace+1 %20","email":"ada@example.org",)"
           R"("gender":"female","last_name":"Lovelace & Co","first_name":"Ada=1",)"
           R"("picture":{"data":{"url":"https://graph.example/pic?asid=1&height=50&ext=a=b"}},)"
           R"("location":{"id":"7","name":"Lagos & Abuja"}})";
}

class FacebookExchangeTest : public ProfileExchangeTest {
protected:
    void SetUp() override {
        // Has to come first: it creates the harness, the game id and the request recorder that
        // launch() relies on.
        ProfileExchangeTest::SetUp();
        launch();
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs without a
        // logged-in user.
        ASSERT_TRUE(pumpUntil([&] { return h_->log().contains("Login successful"); }));
        userId_ = profile_->getID();
        auto* events = engine::Director::getInstance()->getEventDispatcher();
        events->addCustomEventListener(DrelkoProfileManager::kScoresUploadedEvent,
                                       [this](engine::EventCustom*) { ++scoresUploaded_; });
        events->addCustomEventListener(
            DrelkoProfileManager::kLeaderboardFetchedEvent, [this](engine::EventCustom* e) {
                // The event carries a pointer to the parsed answer. The entries are copied out as
                // "name:score" strings, so the tests never need the document after the callback. A
                // failed ASSERT leaves only this lambda: boards_ then stays as it was and the
                // waiting test times out.
                auto* doc = static_cast<rapidjson::Document*>(e->getUserData());
                ASSERT_NE(doc, nullptr);
                ASSERT_TRUE(doc->IsObject() && doc->HasMember("scores") && (*doc)["scores"].IsArray());
                // Cleared for each answer, so that a page without entries leaves board_ empty
                // instead of showing the previous page.
                board_.clear();
                for (auto& entry : (*doc)["scores"].GetArray()) {
                    board_.push_back(std::string(entry["userName"].GetString()) + ":" +
                                     std::to_string(entry["score"].GetInt64()));
                }
                ++boards_;
            });
        // Drops the launch's own creation and login requests, so that index 0 in a test is the
        // first request the test itself caused.
        sent_.clear();
    }

    std::string userId_;
    int scoresUploaded_ = 0;
    int boards_ = 0;
    std::vector<std::string> board_;
};

TEST_F(FacebookExchangeTest, SignInDetailsReachTheServerUnchangedAndTheBestPayoutIsUploaded) {
    // The best score and the Facebook answers are put in place before the sign-in starts, because
    // the exchange reads them along the way: the 1250 stored here is what later leaves as
    // "score=1250".
    recordHighScore(1250, h_->game().settings());
    fb_.setLoggedIn(true);
    fb_.setStandingGraphAnswer("/me", 0, details("fb-" + game_));
    fb_.setStandingGraphAnswer("/me/scores", 0, "true");
    manager_->doAfterFBLogin();
    // The score upload is the last of the three server requests, so its event means that the
    // profile update and the login have already gone out.
    ASSERT_TRUE(pumpUntil([&] { return scoresUploaded_ == 1; }));

    // The profile took the details and kept them.
    EXPECT_EQ(profile_->getUserName(), kName);
    EXPECT_EQ(profile_->getPicture(), kPicture);
    EXPECT_EQ(profile_->getLocation(), "Lagos & Abuja");
    EXPECT_EQ(profile_->getFacebookID(), "fb-" + game_);
    EXPECT_EQ(profile_->getID(), userId_);  // the sign-in was bound to this player's user

    // Profile update, login with upload, score: in that order.
    ASSERT_EQ(sent_.size(), 3u);
    EXPECT_EQ(sent_[0].url, manager_->profileAddress());
    EXPECT_EQ(sent_[1].url, manager_->loginAddress());
    EXPECT_EQ(sent_[2].url, manager_->scoreAddress());
    EXPECT_EQ(sent_[2].body, "score=1250");
    // The score went to Facebook as well.
    ASSERT_EQ(fb_.graphRequests().size(), 2u);
    // Entry 0 is the earlier Graph request of the sign-in; the score post follows it as entry 1.
    EXPECT_EQ(fb_.graphRequests()[1].path, "/me/scores");
    EXPECT_EQ(fb_.graphRequests()[1].method, engine::GraphMethod::Post);
    EXPECT_EQ(fb_.graphRequests()[1].params.at("score"), "1250");

    // The server decoded every detail back to what Facebook said. With no provider to check the
    // game's placeholder token, the Facebook id is kept as unverified data only.
    Rows row = query(
        "SELECT user_name, picture, first_name, last_name, email, gender, location, fb_claim, fb_id FROM "
        "users "
        "WHERE id = ?1",
        {userId_});
    ASSERT_EQ(row.rows.size(), 1u);
    // query() turns an SQL NULL into the text "NULL", so the last value says that fb_id was left
    // unset while fb_claim holds the id.
    EXPECT_EQ(row.rows[0],
              (std::vector<std::string>{kName, kPicture, "Ada=1", "Lovelace & Co", "ada@example.org",
                                        "female", "Lagos & Abuja", "fb-" + game_, "NULL"}));
    Rows score = query("SELECT score FROM scores WHERE game_id = ?1 AND user_id = ?2", {game_, userId_});
    ASSERT_EQ(score.rows.size(), 1u);
    EXPECT_EQ(score.rows[0][0], "1250");
}

TEST_F(FacebookExchangeTest, AnUnverifiedSignInAgainStaysThisPlayerAndItsSecretRidesEveryRequest) {
    fb_.setLoggedIn(true);
    fb_.setStandingGraphAnswer("/me", 0, details("fb2-" + game_));
    manager_->doAfterFBLogin();
    ASSERT_TRUE(pumpUntil([&] { return scoresUploaded_ == 1; }));

    // The same sign-in again: still this player, who logs in and uploads again.
    sent_.clear();
    manager_->doAfterFBLogin();
    // The counter is not reset between the two sign-ins, so the second upload shows as 2, while
    // sent_ was cleared and holds the second round's three requests alone.
    ASSERT_TRUE(pumpUntil([&] { return scoresUploaded_ == 2; }));
    ASSERT_EQ(sent_.size(), 3u);
    EXPECT_EQ(profile_->getID(), userId_);
    EXPECT_FALSE(manager_->uploadScoreAfterLogin());
    const std::string secret = manager_->serverSecret();
    ASSERT_EQ(secret.size(), 64u);
    for (const engine::HttpRequest& r : sent_) {
        // Compares the whole header list, so an additional header would fail as well as a missing
        // or different secret.
        EXPECT_EQ(r.headers, (std::vector<std::string>{"Authorization: Bearer " + secret})) << r.url;
    }
}

TEST_F(FacebookExchangeTest, UpdateScoreLoggedOutOfFacebookSendsOnlyTheServerRequest) {
    // Nothing has called setLoggedIn here, so the plugin is still in its initial state. The score
    // goes out directly, with no profile update or login before it.
    manager_->updateScore(42);
    ASSERT_TRUE(pumpUntil([&] { return scoresUploaded_ == 1; }));
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].method, engine::HttpMethod::Post);
    EXPECT_EQ(sent_[0].body, "score=42");
    EXPECT_TRUE(fb_.graphRequests().empty());
    Rows score = query("SELECT score FROM scores WHERE game_id = ?1 AND user_id = ?2", {game_, userId_});
    ASSERT_EQ(score.rows.size(), 1u);
    EXPECT_EQ(score.rows[0][0], "42");
}

TEST_F(FacebookExchangeTest, TheLeaderboardIsAGetOnTheScoreAddressAndComesBackAsItsEvent) {
    // Gives the board its one entry. The game id is new for each test, so no other test's players
    // can appear on it.
    manager_->updateScore(300);
    ASSERT_TRUE(pumpUntil([&] { return scoresUploaded_ == 1; }));
    sent_.clear();

    manager_->fetchLeaderboard(0, 10);
    ASSERT_TRUE(pumpUntil([&] { return boards_ == 1; }));
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].method, engine::HttpMethod::Get);
    EXPECT_EQ(sent_[0].url, manager_->scoreAddress() + "?offset=0&limit=10");
    // The tag stays the bare address while the url carries the paging, so a leaderboard answer has
    // the same tag as a score upload and differs from it by method.
    EXPECT_EQ(sent_[0].tag, manager_->scoreAddress());
    EXPECT_EQ(board_, (std::vector<std::string>{profile_->getUserName() + ":300"}));
    EXPECT_EQ(scoresUploaded_, 1);  // same tag, other method: not taken for a score answer

    // A page past the end is still an answer that parses: the event comes, with no entries.
    manager_->fetchLeaderboard(5, 3);
    ASSERT_TRUE(pumpUntil([&] { return boards_ == 2; }));
    EXPECT_EQ(sent_.back().url, manager_->scoreAddress() + "?offset=5&limit=3");
    // board_ held one entry after the first fetch, so finding it empty shows that the second
    // answer was really processed.
    EXPECT_TRUE(board_.empty());
}

}  // namespace
