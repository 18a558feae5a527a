#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ServerProcess.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/FacebookPlugin.h"
#include "engine/testing/Harness.h"
#include "online/DrelkoProfileManager.h"
#include "online/UserProfile.h"
#include "support/GameHarness.h"

// One real profile server for the whole program, on a free loopback port; each test plays its own
// game on it, with a fresh game database, its own HTTP client and a desktop Facebook plugin.
class ProfileExchangeTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A launch of the game's online part: the profile loads from the store and the manager starts
    // its launch exchange. A second call is the next launch (the database is reopened first).
    void launch(const std::string& baseUrl = {});
    // Runs main-thread work until `done` holds or a few seconds pass; false on time-out.
    bool pumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(5));
    // Runs main-thread work for a while, so that anything that would follow has the time to.
    void pumpFor(std::chrono::milliseconds time);

    // The server's own records.
    struct Rows {
        std::vector<std::vector<std::string>> rows;
        bool ok = false;
    };
    static Rows query(const std::string& sql, const std::vector<std::string>& params = {});
    static std::string serverLog();
    static std::size_t countInServerLog(const std::string& text);
    static std::string newGameId();

    std::vector<engine::HttpRequest> sentTo(const std::string& url) const;

    static ServerProcess* server_;
    static std::filesystem::path* dir_;

    std::string game_;
    std::unique_ptr<GameHarness> h_;
    engine::HttpClient http_;
    engine::DesktopFacebookPlugin fb_;
    std::unique_ptr<UserProfile> profile_;
    std::unique_ptr<DrelkoProfileManager> manager_;
    std::vector<engine::HttpRequest> sent_;
};
