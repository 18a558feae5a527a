#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>

#include "TestCatalogue.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/storage/Database.h"
#include "engine/storage/Statement.h"
#include "engine/storage/Transaction.h"
#include "engine/testing/TempFolder.h"
#include "services/store/StoreService.h"

using engine::TempFolder;

using store::StoreService;

namespace {

constexpr int kSeedCoins = 1000000;
constexpr int kSeedGold = 100000;
constexpr int kKills = 200;

struct Balances {
    long long coins, gold, sword, shield, charm, minted, burnt;
};

Balances readAll(StoreService& s) {
    return {s.getItemBalance("coins"),  s.getItemBalance("gold"),  s.getItemBalance("sword"),
            s.getItemBalance("shield"), s.getItemBalance("charm"), s.getItemBalance("minted"),
            s.getItemBalance("burnt")};
}

// The child: buys, gives and takes as fast as it can until it is killed. Every gift of coins is
// booked on "minted" and every take on "burnt" in the same transaction, so the parent knows how
// many coins there must be.
[[noreturn]] void buyAndGiveForever(const std::string& path, unsigned seed) {
    engine::setLogToStderr(false);
    engine::Database db;
    if (!db.open(path)) _exit(3);
    StoreService service(db);
    service.initialize();
    service.initialize(TestCatalogue::create());
    std::minstd_rand rng(seed);
    for (;;) {
        switch (rng() % 6) {
            case 0: service.buyItem("sword"); break;
            case 1: service.buyItem("shield"); break;
            case 2: service.buyItem("charm"); break;
            case 3: {
                int amount = 1 + static_cast<int>(rng() % 5);
                store::StoreError e;
                engine::Transaction t(db);
                service.takeItem("coins", amount, &e);
                if (!e) service.giveItem("burnt", amount, &e);
                if (!e) t.commit();
                break;
            }
            default: {
                int amount = 1 + static_cast<int>(rng() % 50);
                store::StoreError e;
                engine::Transaction t(db);
                service.giveItem("coins", amount, &e);
                if (!e) service.giveItem("minted", amount, &e);
                if (!e) t.commit();
                break;
            }
        }
    }
}

}  // namespace

// Kills a buying, giving process at random moments and checks after every restart that no coin
// was paid without its good, and none given without its booking.
TEST(StoreCrash, BalancesStayConsistentAcrossManyKills) {
    TempFolder dir;
    const std::string path = dir.file("save.db");
    {
        engine::Database db;
        ASSERT_TRUE(db.open(path));
        StoreService service(db);
        service.initialize();
        service.initialize(TestCatalogue::create());
        service.giveItem("coins", kSeedCoins);
        service.giveItem("gold", kSeedGold);
    }
    engine::AutoreleasePool::getInstance().clear();

    std::minstd_rand rng(20240601);
    int survived = 0;
    // Two hundred relaunches would print the catalogue's warnings two hundred times.
    struct QuietLog {
        QuietLog() { engine::setLogToStderr(false); }
        ~QuietLog() { engine::setLogToStderr(true); }
    } quiet;
    Balances last{};
    for (int kill = 0; kill < kKills; ++kill) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) buyAndGiveForever(path, static_cast<unsigned>(kill) * 7919u + 1u);

        usleep(static_cast<useconds_t>(rng() % 30000));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended on its own before kill " << kill << " (status " << status << ")";

        engine::Database db;
        ASSERT_TRUE(db.open(path));
        ASSERT_EQ(db.path(), path);
        ASSERT_FALSE(std::filesystem::exists(path + ".broken-1")) << "the file was damaged at kill " << kill;
        {
            engine::Statement check(db, "PRAGMA integrity_check");
            ASSERT_TRUE(check.step());
            ASSERT_EQ(check.columnText(0), "ok");
        }
        StoreService service(db);
        service.initialize();
        service.initialize(TestCatalogue::create());
        Balances b = readAll(service);
        // What was paid was bought: the gold spent is exactly ten per charm.
        ASSERT_EQ(b.gold + 10 * b.charm, kSeedGold) << "kill " << kill;
        // Every coin of the seed and of the gifts is held, paid for a good, or booked as taken.
        ASSERT_EQ(b.coins + 100 * b.sword + 37 * b.shield + b.burnt, kSeedCoins + b.minted)
            << "kill " << kill;
        ASSERT_GE(b.coins, 0);
        // Nothing goes backwards: a committed change survives every later kill.
        ASSERT_GE(b.sword, last.sword);
        ASSERT_GE(b.shield, last.shield);
        ASSERT_GE(b.charm, last.charm);
        ASSERT_GE(b.minted, last.minted);
        ASSERT_GE(b.burnt, last.burnt);
        last = b;
        ++survived;
        engine::AutoreleasePool::getInstance().clear();
    }
    EXPECT_GT(last.sword + last.shield + last.charm, 0) << "no purchase ever committed";
    EXPECT_GT(last.minted, 0) << "no gift ever committed";
    std::cout << "crash test: " << survived << " kills survived; " << last.sword + last.shield + last.charm
              << " purchases committed, " << last.minted << " coins given, " << last.burnt << " taken\n";
    RecordProperty("killsSurvived", survived);
}
