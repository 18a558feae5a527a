#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/GameServices.h"
#include "engine/storage/Database.h"
#include "engine/storage/Statement.h"
#include "engine/storage/Transaction.h"
#include "engine/testing/TempFolder.h"

using namespace engine;

namespace {

class LocalAchievements : public ::testing::Test {
protected:
    void SetUp() override {
        db_.open(folder_.file("save.db"));
        services_ = std::make_unique<LocalGameServices>(db_);
        // The id arrives as a string_view; emplace_back copies it into a string of its own, so the
        // record outlasts the call.
        services_->setUnlockListener([this](std::string_view id) { unlocks_.emplace_back(id); });
    }
    // Members are destroyed in reverse order: the services before the database, and the folder
    // holding its file last.
    TempFolder folder_;
    Database db_;
    std::unique_ptr<LocalGameServices> services_;
    std::vector<std::string> unlocks_;
};

// Each case defines one achievement, makes its calls in order and reads what is stored.
constexpr long long kUnlock = -1;

struct Case {
    const char* what;
    int totalSteps;                // -1: never defined
    // A signed 64-bit type keeps kUnlock (-1) apart from every unsigned count; as an unsigned, -1
    // would equal UINT_MAX, which the last case adds.
    std::vector<long long> calls;  // steps to add; kUnlock is an unlock
    int steps;
    bool unlocked;
};

TEST_F(LocalAchievements, StepsCountUpToTheirTotalAndUnlockOnce) {
    // With a total of 3, calls of 2 and 5 would make 7 but store 3. With a total of 10, 4 steps
    // and then an unlock store 10.
    const Case cases[] = {
        {"short of the total", 10, {1, 1, 1}, 3, false},
        {"reaching it", 3, {1, 1, 1}, 3, true},
        {"past it in one call: kept at the total", 3, {2, 5}, 3, true},
        {"after it: nothing more counts", 2, {2, 1, 1}, 2, true},
        {"an unlock completes a counted one", 10, {4, kUnlock}, 10, true},
        {"an unlock that needs no steps", 0, {kUnlock}, 0, true},
        {"a second unlock changes nothing", 0, {kUnlock, kUnlock}, 0, true},
        {"steps without a total never unlock", -1, {5, 7}, 12, false},
        {"no steps count for nothing", 1, {0, 0}, 0, false},
        {"a count past what an int holds stops there", -1, {UINT_MAX, UINT_MAX}, INT_MAX, false},
    };
    int i = 0;
    for (const Case& c : cases) {
        // The cases share one database, so each takes a fresh id (a0, a1, ...) and starts from
        // nothing.
        const std::string id = "a" + std::to_string(i++);
        if (c.totalSteps >= 0) services_->defineAchievement(id, c.totalSteps);
        unlocks_.clear();
        for (long long s : c.calls) {
            if (s == kUnlock)
                services_->unlockAchievement(id);
            else
                services_->incrementAchievement(id, static_cast<unsigned>(s));
        }
        const LocalGameServices::Progress p = services_->progress(id);
        EXPECT_EQ(p.steps, c.steps) << c.what;
        EXPECT_EQ(p.unlocked, c.unlocked) << c.what;
        // Comparing the number of calls, not just the flag, catches a listener told twice, as
        // after two unlocks.
        EXPECT_EQ(unlocks_.size(), c.unlocked ? 1u : 0u) << c.what;
    }
}

TEST_F(LocalAchievements, ProgressIsKeptInTheSaveAcrossLaunches) {
    services_->defineAchievement("kills", 100);
    services_->incrementAchievement("kills", 7);
    services_->unlockAchievement("nri");
    db_.close();

    Database reopened;
    reopened.open(folder_.file("save.db"));
    LocalGameServices later(reopened);
    // Only kills is defined again; nri has no definition in either session, yet its unlock is
    // kept.
    later.defineAchievement("kills", 100);
    EXPECT_EQ(later.progress("kills").steps, 7);
    EXPECT_FALSE(later.progress("kills").unlocked);
    EXPECT_TRUE(later.progress("nri").unlocked);
    EXPECT_EQ(later.progress("never").steps, 0);
    EXPECT_FALSE(later.progress("never").unlocked);
}

// Steps count on from what the save holds, not from what was last written: a rolled-back
// transaction or savepoint takes its steps with it, and another file has its own.
TEST_F(LocalAchievements, StepsCountOnFromWhatTheSaveHolds) {
    services_->defineAchievement("kills", 10);
    services_->incrementAchievement("kills", 2);
    {
        Transaction dropped(db_);
        services_->incrementAchievement("kills", 5);
    }
    services_->incrementAchievement("kills", 1);
    {
        Transaction outer(db_);
        {
            Transaction inner(db_);
            services_->incrementAchievement("kills", 7);  // reaches the total, then is undone
        }
        services_->incrementAchievement("kills", 1);
        ASSERT_TRUE(outer.commit());
    }
    services_->incrementAchievement("kills", 1);
    EXPECT_EQ(services_->progress("kills").steps, 5);
    EXPECT_FALSE(services_->progress("kills").unlocked);

    ASSERT_TRUE(db_.open(folder_.file("other.db")));
    services_->incrementAchievement("kills", 1);
    EXPECT_EQ(services_->progress("kills").steps, 1);
}

TEST_F(LocalAchievements, AStoredCountNoGameWritesIsReadAsZeroWithALine) {
    // Written with SQL because incrementAchievement takes an unsigned count and cannot be asked
    // for a negative one.
    Statement(db_, "INSERT INTO achievements (id, steps, unlocked) VALUES ('odd', -4, 0)").run();
    LogCapture log;
    EXPECT_EQ(services_->progress("odd").steps, 0);
    EXPECT_TRUE(log.contains("game services: achievement odd has -4 steps stored; read as 0"));
}

// What the file holds in the unlocked column is read as the stepping reads it: any number but 0 is
// unlocked (a huge one too, whose low 32 bits are 0), so an achievement is never told twice.
TEST_F(LocalAchievements, AnyUnlockedMarkButZeroIsUnlockedAndToldAtMostOnce) {
    Statement(
        db_,
        "INSERT INTO achievements (id, steps, unlocked) VALUES ('huge', 3, -6.4e298), ('half', 3, 0.5), "
        "('text', 3, 'yes')")
        .run();
    for (const char* id : {"huge", "half", "text"}) {
        services_->defineAchievement(id, 10);
        services_->unlockAchievement(id);
        services_->unlockAchievement(id);
        services_->incrementAchievement(id, 1);
    }
    EXPECT_TRUE(services_->progress("huge").unlocked);
    EXPECT_EQ(services_->progress("huge").steps, 3) << "an unlocked row is left as it is";
    EXPECT_TRUE(services_->progress("half").unlocked);  // 0.5 is 0 as a whole number: it was locked
    EXPECT_EQ(services_->progress("half").steps, 10);
    EXPECT_TRUE(services_->progress("text").unlocked);
    // "huge" was unlocked before this game ran: nothing to tell. The others are told once each.
    EXPECT_EQ(unlocks_, (std::vector<std::string>{"half", "text"}));
}

TEST_F(LocalAchievements, TheListOpensTheInstalledViewOrSaysThereIsNone) {
    LogCapture log;
    services_->showAchievements();
    EXPECT_TRUE(log.contains("game services: no view of the achievements on this platform"));
    int opened = 0;
    services_->setView([&] { ++opened; });
    services_->showAchievements();
    EXPECT_EQ(opened, 1);
}

}  // namespace
