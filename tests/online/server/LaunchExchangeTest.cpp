#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ProfileExchangeFixture.h"
#include "common/HighScore.h"
#include "engine/storage/SettingsStore.h"

namespace {

using namespace std::chrono_literals;

// Exactly 24 characters, lower case only; an empty text fails on the length.
bool isHexId(const std::string& s) {
    return s.size() == 24 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A loopback port where nothing listens: bound once, then let go.
int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname() then reads back into `a`.
    // listen() is never called, so a connection to the port is refused. The port is held in
    // network byte order, hence the ntohs().
    a.sin_port = 0;
    socklen_t len = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

TEST_F(ProfileExchangeTest, FirstLaunchCreatesAUserStoresItAndLogsInThenTheNextLaunchLogsInAsThatUser) {
    launch();
    ASSERT_TRUE(pumpUntil([&] { return h_->log().contains("Login successful"); }));
    const std::string userId = profile_->getID();
    const std::string userName = profile_->getUserName();
    EXPECT_TRUE(isHexId(userId)) << userId;
    EXPECT_EQ(userName, "Guest" + userId.substr(0, 6));
    EXPECT_TRUE(h_->log().contains("drelko profile manager: attempting anonymous profile creation"));

    // What went out: the creation, then a login with the new id, carrying the secret the creation
    // was answered with; no score.
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[0].url, server_->baseUrl() + "apps/" + game_ + "/user");
    EXPECT_EQ(sent_[0].tag, sent_[0].url);
    EXPECT_EQ(sent_[0].body, "gameId=" + game_);
    EXPECT_TRUE(sent_[0].headers.empty());  // nothing new before the server has issued a secret
    EXPECT_EQ(sent_[1].url, server_->baseUrl() + "apps/user/login");
    EXPECT_EQ(sent_[1].body, "userId=" + userId);
    const std::string secret = manager_->serverSecret();
    ASSERT_EQ(secret.size(), 64u);
    EXPECT_EQ(sent_[1].headers, (std::vector<std::string>{"Authorization: Bearer " + secret}));
    EXPECT_FALSE(manager_->uploadScoreAfterLogin());
    // Kept in the save beside the profile, bound to its server, and never in the log.
    EXPECT_EQ(h_->game().settings().getStringForKey("ProfileServerSecret"),
              R"({"server":")" + server_->baseUrl() + R"(","secret":")" + secret + R"("})");
    EXPECT_FALSE(h_->log().containsSubstring(secret));

    // Stored as the one document, id and name filled in.
    EXPECT_EQ(
        h_->game().settings().getStringForKey("UserProfile"),
        R"({"id":")" + userId + R"(","userName":")" + userName +
            R"(","email":"","phoneNo":"","gender":"","firstName":"","lastName":"","picture":"","location":"","facebookId":""})");

    // The server's records: one user of this game, logged in.
    Rows users =
        query("SELECT id, user_name, last_login_at IS NOT NULL FROM users WHERE game_id = ?1", {game_});
    ASSERT_TRUE(users.ok);
    ASSERT_EQ(users.rows.size(), 1u);
    EXPECT_EQ(users.rows[0], (std::vector<std::string>{userId, userName, "1"}));
    EXPECT_TRUE(query("SELECT 1 FROM scores WHERE game_id = ?1", {game_}).rows.empty());

    // The next launch logs in with the stored id and creates nobody.
    sent_.clear();
    launch();
    ASSERT_TRUE(pumpUntil([&] { return h_->log().contains("Login successful"); }));
    EXPECT_TRUE(h_->log().contains("drelko profile manager: attempting user login"));
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].body, "userId=" + userId);
    EXPECT_EQ(sent_[0].headers, (std::vector<std::string>{"Authorization: Bearer " + secret}));
    EXPECT_EQ(profile_->getID(), userId);
    EXPECT_EQ(query("SELECT id FROM users WHERE game_id = ?1", {game_}).rows.size(), 1u);

    ASSERT_TRUE(pumpUntil([&] {
        return countInServerLog("POST /apps/user/login 200 user=" + userId + "\n") == 2;
    })) << serverLog();
    EXPECT_NE(serverLog().find("POST /apps/" + game_ + "/user 200 user=" + userId), std::string::npos);
}

TEST_F(ProfileExchangeTest, WithTheServerDownNothingIsRetriedAndTheNextLaunchTriesAgain) {
    const std::string down = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
    launch(down);
    ASSERT_TRUE(pumpUntil([&] { return h_->log().containsSubstring("failed"); }));
    pumpFor(300ms);
    EXPECT_EQ(sent_.size(), 1u);  // the creation, once
    EXPECT_EQ(profile_->getID(), "");
    EXPECT_FALSE(h_->game().settings().hasKey("UserProfile"));

    // Next launch, the server is back: the player still has no id, so the creation is tried again.
    sent_.clear();
    launch();
    ASSERT_TRUE(pumpUntil([&] { return h_->log().contains("Login successful"); }));
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[0].url, server_->baseUrl() + "apps/" + game_ + "/user");
    EXPECT_TRUE(isHexId(profile_->getID()));
}

TEST_F(ProfileExchangeTest, ARefusedUserCreationChangesNothingAndSendsNothingMore) {
    ServerProcess full;
    ASSERT_TRUE(full.start((*dir_ / ("full-" + game_ + ".db")).string(), (*dir_ / "full.log").string(),
                           {"--max-users", "0"}));
    launch(full.baseUrl());
    ASSERT_TRUE(pumpUntil([&] { return h_->log().containsSubstring("HTTP status 503"); })) << sent_.size();
    pumpFor(300ms);
    EXPECT_EQ(sent_.size(), 1u);
    EXPECT_EQ(profile_->getID(), "");
    EXPECT_EQ(profile_->getUserName(), "");
    EXPECT_FALSE(h_->game().settings().hasKey("UserProfile"));
    EXPECT_FALSE(h_->log().contains("Login successful"));
    EXPECT_EQ(full.stop(), 0);
}

TEST_F(ProfileExchangeTest, ALoginTheServerRefusesMakesANewAccountWhoseLoginUploadsTheScore) {
    launch();
    ASSERT_TRUE(pumpUntil([&] { return h_->log().contains("Login successful"); }));
    const std::string lostSecret = manager_->serverSecret();
    recordHighScore(575, h_->game().settings());

    // An id the server knows nothing of (its database was made anew, say): the login is refused.
    profile_->setID("ffffffffffffffffffffffff");
    manager_->userLogin(true);
    ASSERT_TRUE(pumpUntil([&] { return h_->log().count("Login successful") == 2; }));
    EXPECT_TRUE(h_->log().containsSubstring("HTTP status 401"));
    const std::string userId = profile_->getID();
    EXPECT_TRUE(isHexId(userId)) << userId;
    EXPECT_NE(userId, "ffffffffffffffffffffffff");
    EXPECT_NE(manager_->serverSecret(), lostSecret);
    // The flag that the refused login left set uploads the score with the new account's login.
    ASSERT_TRUE(
        pumpUntil([&] { return !query("SELECT 1 FROM scores WHERE user_id = ?1", {userId}).rows.empty(); }));
    Rows score = query("SELECT score FROM scores WHERE game_id = ?1 AND user_id = ?2", {game_, userId});
    ASSERT_EQ(score.rows.size(), 1u);
    EXPECT_EQ(score.rows[0][0], "575");
    EXPECT_FALSE(manager_->uploadScoreAfterLogin());
}

}  // namespace
