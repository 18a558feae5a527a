/*
 * Gives the tests a running profile server, a simulated game launch and ways to look at both ends
 * of the exchange. The server and its temporary folder belong to the suite, while the game,
 * profile and manager belong to one test. HTTP answers reach the game through the main-thread
 * queue, which runs only while pumpUntil or pumpFor is pumping it. Server-side results are read
 * straight from its database file and its log.
 */
#include "ProfileExchangeFixture.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "engine/base/MainThreadQueue.h"
#include "engine/storage/Database.h"
#include "engine/storage/SettingsStore.h"

namespace fs = std::filesystem;

// Set in SetUpTestSuite and back to null after TearDownTestSuite, so each suite built on this
// fixture starts its own server in its own folder.
ServerProcess* ProfileExchangeTest::server_ = nullptr;
fs::path* ProfileExchangeTest::dir_ = nullptr;

void ProfileExchangeTest::SetUpTestSuite() {
    // mkdtemp writes the generated name over the X characters, so this must be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/kobar-online-XXXXXX";
    dir_ = new fs::path(mkdtemp(pattern));
    server_ = new ServerProcess();
    ASSERT_TRUE(server_->start((*dir_ / "profiles.db").string(), (*dir_ / "server.log").string()))
        << server_->listeningLine();
}

void ProfileExchangeTest::TearDownTestSuite() {
    // The server is stopped before its folder is removed, since its database and log live there.
    EXPECT_EQ(server_->stop(), 0);
    delete server_;
    server_ = nullptr;
    std::error_code ec;
    fs::remove_all(*dir_, ec);
    delete dir_;
    dir_ = nullptr;
}

std::string ProfileExchangeTest::newGameId() {
    static int next = 0x100;
    char buf[32];
    // Pads to 24 hex digits. The counter is raised before use, so the first id ends in 101.
    std::snprintf(buf, sizeof buf, "%024x", ++next);
    return buf;
}

void ProfileExchangeTest::SetUp() {
    game_ = newGameId();
    h_ = std::make_unique<GameHarness>();
    http_.setRecorder([this](const engine::HttpRequest& r) { sent_.push_back(r); });
}

void ProfileExchangeTest::TearDown() {
    // The manager holds raw pointers to the profile and the settings, and the profile is built on
    // the harness's settings, so they are destroyed in the reverse order of their creation.
    // launch() keeps the same order before it relaunches.
    manager_.reset();
    profile_.reset();
    h_.reset();
}

void ProfileExchangeTest::launch(const std::string& baseUrl) {
    if (manager_) {
        manager_.reset();
        profile_.reset();
        h_->relaunch();
    }
    profile_ = std::make_unique<UserProfile>(h_->game().settings());
    DrelkoProfileManager::Setup setup;
    setup.userProfile = profile_.get();
    setup.settings = &h_->game().settings();
    setup.http = &http_;
    setup.baseUrl = baseUrl.empty() ? server_->baseUrl() : baseUrl;
    setup.gameId = game_;
    setup.facebook = &fb_;
    manager_ = std::make_unique<DrelkoProfileManager>(setup);
    manager_->init();
}

bool ProfileExchangeTest::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // The condition is tested before the time, so one that already holds returns true without
        // running any queued work.
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine::MainThreadQueue::getInstance().runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void ProfileExchangeTest::pumpFor(std::chrono::milliseconds time) {
    pumpUntil([] { return false; }, time);
}

ProfileExchangeTest::Rows ProfileExchangeTest::query(const std::string& sql,
                                                     const std::vector<std::string>& params) {
    Rows out;
    sqlite3* db = nullptr;
    const std::string path = (*dir_ / "profiles.db").string();
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails, so it is closed here too.
        // The caller gets no rows and ok false.
        sqlite3_close(db);
        return out;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        for (std::size_t i = 0; i < params.size(); ++i) {
            // SQLite numbers parameters from 1, so params[0] fills ?1.
            sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].data(),
                              static_cast<int>(params[i].size()), SQLITE_TRANSIENT);
        }
        int step = 0;
        while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row.emplace_back(
                    text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)))
                         : std::string("NULL"));
            }
            out.rows.push_back(std::move(row));
        }
        // Rows read before an error stay in the result; only a query that ran to its end sets ok.
        out.ok = step == SQLITE_DONE;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

std::string ProfileExchangeTest::serverLog() {
    std::ifstream in(*dir_ / "server.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t ProfileExchangeTest::countInServerLog(const std::string& text) {
    const std::string log = serverLog();
    std::size_t n = 0;
    // Moves on by one character after each match, so overlapping matches count too.
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

std::vector<engine::HttpRequest> ProfileExchangeTest::sentTo(const std::string& url) const {
    std::vector<engine::HttpRequest> out;
    for (const auto& r : sent_) {
        if (r.url == url) out.push_back(r);
    }
    return out;
}
