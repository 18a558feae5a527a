// The embedded database's writes are answered only once they are durable: a server killed under
// load keeps every write it answered.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ServerProcess.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kGame = "0000000000000000000c7a54";

TEST(ProfileServerCrashTest, AServerKilledUnderLoadKeepsEveryWriteItAnswered) {
    char pattern[] = "/tmp/kobar-crash-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    const std::string db = (dir / "profiles.db").string();
    ServerProcess server;
    ASSERT_TRUE(server.start(db, (dir / "server.log").string(), kNoRateLimits)) << server.listeningLine();
    const std::string base = server.baseUrl();

    std::mutex mutex;
    // Shared by the eight client threads, so they touch it only under the mutex. It is a floor for
    // the file: every id in it must be stored, with at least this score.
    std::map<std::string, long long> answered;  // user id -> best score answered (-1: made only)
    std::atomic<bool> running{true};
    std::atomic<int> writes{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 8; ++t) {
        clients.emplace_back([&, t] {
            long long value = t;
            while (running.load()) {
                const HttpResult made =
                    httpPost(base + "apps/" + kGame + "/user", std::string("gameId=") + kGame);
                rapidjson::Document doc;
                doc.Parse(made.body.c_str());
                // Requests fail here once the server is dead, and the loop then ends when running
                // turns false. A failed request is not recorded, since nothing was promised for
                // it.
                if (made.status != 200 || !doc.IsObject()) continue;
                const std::string id = doc["userId"].GetString(), secret = doc["secret"].GetString();
                {
                    // The block ends before the score requests, so no client holds the lock while
                    // it waits for the server.
                    std::lock_guard<std::mutex> lock(mutex);
                    answered[id] = -1;
                }
                ++writes;
                for (int k = 0; k < 3 && running.load(); ++k) {
                    // Scores go up and down, so best and latest differ: thread 0 sends 13, then
                    // 2960, then 40253.
                    value = (value * 7919 + 13) % 100000;
                    const HttpResult scored =
                        httpPost(base + "apps/score/" + kGame, "score=" + std::to_string(value),
                                 "application/x-www-form-urlencoded", {bearer(secret)});
                    rapidjson::Document s;
                    s.Parse(scored.body.c_str());
                    if (scored.status != 200 || !s.IsObject()) continue;
                    ++writes;
                    std::lock_guard<std::mutex> lock(mutex);
                    answered[id] = std::max<long long>(answered[id], s["bestScore"].GetInt64());
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // The kill comes before running is cleared, so it hits requests in flight. The other way
    // round, the clients could finish first and the crash would find an idle server.
    server.kill9();
    running.store(false);
    // After the joins no thread writes to answered, so the checks below read it without the lock.
    for (auto& c : clients) c.join();

    // What the file holds after the crash, read as the next start would.
    std::map<std::string, long long> stored;
    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &file), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // The left join keeps users without a score, as -1, the same mark answered uses for a user who
    // was only made.
    ASSERT_EQ(
        sqlite3_prepare_v2(
            file, "SELECT u.id, COALESCE(s.score, -1) FROM users u LEFT JOIN scores s ON s.user_id = u.id",
            -1, &stmt, nullptr),
        SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        stored[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] = sqlite3_column_int64(stmt, 1);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(file);
    std::size_t lost = 0;
    for (const auto& [id, best] : answered) {
        auto found = stored.find(id);
        // A stored score above the answered one is no loss: the write was kept and the kill cut
        // off its answer. With 2960 answered, 40253 in the file passes and 13 counts as lost.
        if (found == stored.end() || found->second < best) ++lost;
    }
    std::printf("answered writes: %d, users answered: %zu, in the file: %zu, lost: %zu\n", writes.load(),
                answered.size(), stored.size(), lost);
    // Without this a server that answered nothing would pass, having lost nothing.
    EXPECT_GT(writes.load(), 50);
    EXPECT_EQ(lost, 0u);
    fs::remove_all(dir);
}

}  // namespace
