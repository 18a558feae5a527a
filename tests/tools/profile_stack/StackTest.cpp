// The profile service as it runs on the internet: nginx in front of two server processes, both on
// one PostgreSQL database, all started here in the test's own folder.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <rapidjson/document.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ServerProcess.h"
#include "Stack.h"
#include "support/GameProcess.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kGame = "6b6f62617200000000000001";  // the shipped configuration's

// An answer taken apart for the checks: raw keeps the body for failure messages. str() gives ""
// when the member is missing or is not a string, so a wrong answer shows up as a failed
// comparison.
struct Json {
    long status = 0;
    rapidjson::Document doc;
    std::string raw;
    std::string str(const char* name) const {
        auto it = doc.IsObject() ? doc.FindMember(name) : doc.MemberEnd();
        return it != doc.MemberEnd() && it->value.IsString() ? it->value.GetString() : "";
    }
};

// A body that is not JSON leaves doc null, so tests check the status before they index into it.
Json json(HttpResult r) {
    Json j;
    j.status = r.status;
    j.raw = std::move(r.body);
    j.doc.Parse(j.raw.c_str());
    return j;
}

// Rows of a query on the database, each column as text.
std::vector<std::vector<std::string>> query(const std::string& address, const std::string& sql) {
    // A failed connection or statement gives no rows rather than an error, so callers compare
    // against expected rows or sizes. A NULL column would read as "", the same as an empty text.
    std::vector<std::vector<std::string>> rows;
    PGconn* conn = PQconnectdb(address.c_str());
    if (PQstatus(conn) == CONNECTION_OK) {
        PGresult* r = PQexec(conn, sql.c_str());
        if (PQresultStatus(r) == PGRES_TUPLES_OK) {
            for (int i = 0; i < PQntuples(r); ++i) {
                std::vector<std::string> row;
                for (int c = 0; c < PQnfields(r); ++c) row.emplace_back(PQgetvalue(r, i, c));
                rows.push_back(std::move(row));
            }
        }
        PQclear(r);
    }
    // libpq wants PQfinish even after a failed connection, to free the object.
    PQfinish(conn);
    return rows;
}

// Builds the whole stack for each test, in the order of need: the database first, then the servers
// that are given its address, then nginx, which needs their ports. TearDown goes the other way and
// removes the folder last, when nothing uses it any more.
class StackTest : public testing::Test {
protected:
    void SetUp() override {
        for (const std::string& why : {PostgresCluster::unavailable(), NginxProxy::unavailable()}) {
            // Skipping leaves SetUp with dir_ still empty and nothing started; TearDown runs all
            // the same, which is why it checks dir_ before removing it.
            if (!why.empty()) GTEST_SKIP() << why;
        }
        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/kobar-stack-XXXXXX";
        dir_ = mkdtemp(pattern);
        std::string error;
        ASSERT_TRUE(postgres_.start(dir_, error)) << error;
        std::vector<int> ports;
        for (int i = 0; i < 2; ++i) {
            servers_[i] = std::make_unique<ServerProcess>();
            ASSERT_TRUE(servers_[i]->start(postgres_.address(), log(i),
                                           {"--trusted-proxy", "127.0.0.1", "--workers", "4",
                                            "--creations-per-minute", "0", "--logins-per-minute", "0"}))
                << servers_[i]->listeningLine() << readLog(i);
            ports.push_back(servers_[i]->port());
        }
        ASSERT_TRUE(nginx_.start(dir_, ports, error)) << error;
    }
    void TearDown() override {
        nginx_.stop();
        for (auto& s : servers_) s.reset();
        postgres_.stop();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    std::string log(int i) const { return (dir_ / ("server" + std::to_string(i) + ".log")).string(); }
    std::string readLog(int i) const { return engine::test::readFile(log(i)); }
    // Goes through nginx, so either server may answer. Without a secret no Authorization header is
    // sent, which the tests use to check the refusal.
    Json post(const std::string& path, const std::string& body, const std::string& secret = {}) {
        std::vector<std::string> headers;
        if (!secret.empty()) headers.push_back(bearer(secret));
        return json(httpPost(nginx_.baseUrl() + path, body, "application/x-www-form-urlencoded", headers));
    }

    fs::path dir_;
    PostgresCluster postgres_;
    std::unique_ptr<ServerProcess> servers_[2];
    NginxProxy nginx_;
};

TEST_F(StackTest, TheGamesRequestsThroughNginxReachEitherProcessAndOneDatabase) {
    // Six players are created first and used afterwards, so a player's later requests can land on
    // a process other than the one that created it.
    std::vector<std::pair<std::string, std::string>> players;
    for (int i = 0; i < 6; ++i) {
        Json created = post(std::string("apps/") + kGame + "/user", std::string("gameId=") + kGame);
        ASSERT_EQ(created.status, 200) << created.raw;
        players.emplace_back(created.str("userId"), created.str("secret"));
    }
    // A secret one process issued works on the other: they keep nothing of their own.
    for (std::size_t i = 0; i < players.size(); ++i) {
        const auto& [id, secret] = players[i];
        ASSERT_EQ(post("apps/user/login", "userId=" + id, secret).status, 200);
        ASSERT_EQ(post(std::string("apps/score/") + kGame, "score=" + std::to_string(100 + i), secret).status,
                  200);
        // The id alone must not log in. This request also makes three per player: with nginx
        // alternating, the accepted logins fall on requests 7, 10, 13 and so on, odd and even in
        // turn, so both processes get some. With two per player they would all reach the same one,
        // and the log checks below would fail.
        EXPECT_EQ(post("apps/user/login", "userId=" + id).status, 401);
    }
    // The scores are 100 to 105. A page of three holds 105, 104 and 103, while total still counts
    // all six.
    Json board = json(httpGet(nginx_.baseUrl() + "apps/score/" + kGame + "?offset=0&limit=3"));
    ASSERT_EQ(board.status, 200) << board.raw;
    EXPECT_EQ(board.doc["total"].GetInt64(), 6);
    ASSERT_EQ(board.doc["scores"].Size(), 3u);
    EXPECT_EQ(board.doc["scores"][0]["score"].GetInt64(), 105);
    // The cursor from the first page continues after 103: the next page holds 102, 101 and 100,
    // and its first rank is 4.
    Json next =
        json(httpGet(nginx_.baseUrl() + "apps/score/" + kGame + "?limit=3&after=" + board.str("next")));
    ASSERT_EQ(next.doc["scores"].Size(), 3u) << next.raw;
    EXPECT_EQ(next.doc["scores"][0]["rank"].GetInt64(), 4);
    EXPECT_EQ(next.doc["scores"][2]["score"].GetInt64(), 100);
    // Both processes served, and the one that served each saw the client through nginx's header.
    EXPECT_NE(readLog(0).find("POST /apps/user/login 200"), std::string::npos) << readLog(0);
    EXPECT_NE(readLog(1).find("POST /apps/user/login 200"), std::string::npos) << readLog(1);
    // The stored counter must agree with the six creations, whichever process handled them.
    EXPECT_EQ(query(postgres_.address(), "SELECT value FROM counters WHERE name = 'users'"),
              (std::vector<std::vector<std::string>>{{"6"}}));
}

// Eight clients create users and post scores while one server is killed halfway. What they were
// told had succeeded is kept in acked and then compared with the tables, read directly from
// PostgreSQL.
TEST_F(StackTest, AProcessKilledUnderLoadLosesNoAcknowledgedWrite) {
    std::mutex mutex;
    std::map<std::string, long long> acked;  // user id -> best score acknowledged (-1: created only)
    std::atomic<bool> running{true};
    std::atomic<int> answered{0}, answeredAfterKill{0}, refused{0};
    std::atomic<bool> killed{false};
    std::vector<std::thread> clients;
    for (int t = 0; t < 8; ++t) {
        // The threads use the test's locals by reference, so they must be joined before any of
        // those go away.
        clients.emplace_back([&, t] {
            // Seeding with the thread number gives each client the same series of scores in each
            // run; the timing still varies.
            std::mt19937 random(static_cast<unsigned>(t));
            while (running.load()) {
                Json created = post(std::string("apps/") + kGame + "/user", std::string("gameId=") + kGame);
                // Refusals are expected around the kill, so they are counted and the client
                // carries on with a new user.
                if (created.status != 200) {
                    ++refused;
                    continue;
                }
                const std::string id = created.str("userId"), secret = created.str("secret");
                {
                    // Recorded only after a 200. A user who was stored but whose answer was lost
                    // in the crash is therefore missing here, which is allowed.
                    std::lock_guard<std::mutex> lock(mutex);
                    acked[id] = -1;
                }
                ++answered;
                if (killed.load()) ++answeredAfterKill;
                // Checking running here too lets a client stop between scores, so the joins do not
                // wait for the full three.
                for (int k = 0; k < 3 && running.load(); ++k) {
                    const long long value = static_cast<long long>(random() % 100000);
                    Json scored =
                        post(std::string("apps/score/") + kGame, "score=" + std::to_string(value), secret);
                    if (scored.status != 200) {
                        ++refused;
                        continue;
                    }
                    ++answered;
                    if (killed.load()) ++answeredAfterKill;
                    std::lock_guard<std::mutex> lock(mutex);
                    // Takes the best score the server reported, not the value sent, and keeps the
                    // maximum: after answers of 500 and then 300, the entry stays 500.
                    acked[id] = std::max<long long>(acked[id], scored.doc["bestScore"].GetInt64());
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    servers_[0]->kill9();  // as a crash: no answer finished, nothing flushed
    // Set after the kill, so answers counted from here on come from the surviving process, apart
    // from at most one per client that had arrived just before.
    killed.store(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    running.store(false);
    for (auto& c : clients) c.join();

    std::map<std::string, long long> stored;
    // The left join keeps users without a score, and COALESCE gives them -1, the same mark acked
    // uses for "created only". Such a user is thus compared like the others.
    for (const auto& row : query(postgres_.address(),
                                 "SELECT u.id, COALESCE(s.score, -1) FROM users u "
                                 "LEFT JOIN scores s ON s.user_id = u.id")) {
        stored[row[0]] = std::stoll(row[1]);
    }
    std::size_t lost = 0;
    for (const auto& [id, best] : acked) {
        auto found = stored.find(id);
        // More than was acknowledged is fine, since a write may be stored without its answer
        // arriving. With 700 acknowledged, a stored 900 passes and 600 counts as lost. If the
        // query itself failed, stored is empty and all users count as lost, so the test cannot
        // pass by accident.
        if (found == stored.end() || found->second < best) ++lost;
    }
    // Printed before the checks, so the figures are there whether or not they pass.
    std::printf(
        "acknowledged writes: %d (%d after the kill), refused: %d, users acknowledged: %zu, in the "
        "database: %zu, lost: %zu\n",
        answered.load(), answeredAfterKill.load(), refused.load(), acked.size(), stored.size(), lost);
    RecordProperty("acknowledged_writes", answered.load());
    // Guards against an empty success: with hardly any traffic, "nothing lost" would prove little.
    EXPECT_GT(answered.load(), 100);
    // Eight clients can carry over at most eight answers from before the kill, so more than 10
    // shows that the survivor really served.
    EXPECT_GT(answeredAfterKill.load(), 10);  // the other process served on
    EXPECT_EQ(lost, 0u);
    // Greater is allowed, for users stored whose creation was not acknowledged.
    EXPECT_GE(stored.size(), acked.size());
}

TEST_F(StackTest, TheGamesFirstLaunchGetsAProfileAndTheSecondLogsInWithIt) {
    // Both launches use this one game object, so the second can find the profile the first one
    // saved.
    kobar::test::GameProcess game;
    engine::test::writeFile(game.path("config.json"), kobar::test::configText(nginx_.baseUrl()));
    // Headless frames in the menus take tens of nanoseconds: these are about two seconds here, time
    // enough for the exchange, which is answered in milliseconds.
    const std::string args = "--headless --frames 60000000 --epoch 1000";
    const engine::test::CommandResult first = game.run(args);
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("drelko profile manager: attempting anonymous profile creation"),
              std::string::npos)
        << first.output;
    EXPECT_NE(first.output.find("Login successful"), std::string::npos) << first.output;
    const auto users = query(postgres_.address(), "SELECT id, last_login_at IS NOT NULL FROM users");
    // One row shows that the first launch created a single profile. Its id is kept to recognise
    // the same user in the second run and in the logs.
    ASSERT_EQ(users.size(), 1u);
    const std::string userId = users[0][0];
    // PostgreSQL writes a true boolean as "t" in text results.
    EXPECT_EQ(users[0][1], "t");

    const engine::test::CommandResult second = game.run(args);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find("drelko profile manager: attempting user login"), std::string::npos)
        << second.output;
    EXPECT_NE(second.output.find("Login successful"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("\"id\":\"" + userId + "\""), std::string::npos);
    // Still one user: the second launch must not have created another. One session as well,
    // although there were two logins.
    EXPECT_EQ(query(postgres_.address(), "SELECT count(*) FROM users"),
              (std::vector<std::vector<std::string>>{{"1"}}));
    EXPECT_EQ(query(postgres_.address(), "SELECT count(*) FROM sessions"),
              (std::vector<std::vector<std::string>>{{"1"}}));
    // The two logins, through nginx, one process or the other.
    const std::string logs = readLog(0) + readLog(1);
    std::size_t logins = 0;
    // Starting again at at + 1 moves past the match just found. The user id is part of the
    // searched text, so other logins would not count.
    for (auto at = logs.find("POST /apps/user/login 200 user=" + userId); at != std::string::npos;
         at = logs.find("POST /apps/user/login 200 user=" + userId, at + 1)) {
        ++logins;
    }
    EXPECT_EQ(logins, 2u) << logs;
}

}  // namespace

namespace {

// The leaderboard is read from a streaming replica: it answers even with the primary gone.
TEST(ReplicaTest, LeaderboardReadsGoToTheReplica) {
    // No fixture here: the test needs two clusters and one server, without nginx, so it checks for
    // PostgreSQL alone.
    for (const std::string& why : {PostgresCluster::unavailable()}) {
        if (!why.empty()) GTEST_SKIP() << why;
    }
    char pattern[] = "/tmp/kobar-replica-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    // Separate folders keep the data and the sockets of the two clusters apart.
    fs::create_directories(dir / "primary");
    fs::create_directories(dir / "replica");
    // mkdtemp makes the folder accessible to its owner only. When root, the service user needs it
    // too, or it could not reach the two folders inside.
    giveToServiceUser(dir);
    PostgresCluster primary, replica;
    std::string error;
    ASSERT_TRUE(primary.start(dir / "primary", error)) << error;
    // The copy is taken before the server starts, so what the server writes later can reach the
    // replica only by streaming.
    ASSERT_TRUE(replica.startReplicaOf(primary, dir / "replica", error)) << error;
    ServerProcess server;
    std::vector<std::string> args = {"--db-replica", replica.address()};
    args.insert(args.end(), kNoRateLimits.begin(), kNoRateLimits.end());
    ASSERT_TRUE(server.start(primary.address(), (dir / "server.log").string(), args))
        << server.listeningLine();

    Json created =
        json(httpPost(server.baseUrl() + "apps/" + kGame + "/user", std::string("gameId=") + kGame));
    ASSERT_EQ(created.status, 200) << created.raw;
    ASSERT_EQ(httpPost(server.baseUrl() + "apps/score/" + kGame, "score=321",
                       "application/x-www-form-urlencoded", {bearer(created.str("secret"))})
                  .status,
              200);
    // The replica follows within moments.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    Json board;
    // Streaming runs behind the primary, so an early read may still show an empty board. The loop
    // asks again until the one score appears or ten seconds pass, and tests the status before
    // touching the scores.
    while (Clock::now() < deadline) {
        board = json(httpGet(server.baseUrl() + "apps/score/" + kGame));
        if (board.status == 200 && board.doc["scores"].Size() == 1) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(board.doc["scores"].Size(), 1u) << board.raw;
    EXPECT_EQ(board.doc["scores"][0]["score"].GetInt64(), 321);

    // With the primary gone the board is still served, from the replica; a login, which must see
    // every secret issued, is not.
    primary.stop();
    // The score must already be on the replica at this point, which the loop above has made sure
    // of.
    Json still = json(httpGet(server.baseUrl() + "apps/score/" + kGame));
    EXPECT_EQ(still.status, 200) << still.raw;
    EXPECT_EQ(still.doc["total"].GetInt64(), 1);
    // The id and secret are right, so the expected 500 tells a database that cannot be reached
    // from a refused login, which would be 401.
    EXPECT_EQ(httpPost(server.baseUrl() + "apps/user/login", "userId=" + created.str("userId"),
                       "application/x-www-form-urlencoded", {bearer(created.str("secret"))})
                  .status,
              500);
    // Losing the primary must not keep the server from a normal exit with status 0.
    EXPECT_EQ(server.stop(), 0);
    // The replica is stopped before its folder is removed. When an assertion returns early, the
    // destructors stop both clusters instead.
    replica.stop();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
