/*
 * Passes payouts to recordHighScore one after another on a single settings store, so each is
 * judged against the best so far.
 */
#include <gtest/gtest.h>

#include "common/HighScore.h"
#include "engine/storage/Database.h"
#include "engine/storage/SettingsStore.h"
#include "engine/testing/Harness.h"

TEST(HighScore, IsTheBestVictoryPayout) {
    engine::Harness h;
    engine::SettingsStore settings(engine::Database::getInstance());
    EXPECT_EQ(settings.getIntegerForKey("HScore", 0), 0);
    struct Step {
        int coins;
        bool raised;
        int after;
    };
    // The order matters: 250 and the second 275 must not count as raises, because 275 is already
    // stored.
    for (const Step& s : {Step{275, true, 275}, Step{250, false, 275}, Step{275, false, 275},
                          Step{1300, true, 1300}, Step{-5, false, 1300}}) {
        EXPECT_EQ(recordHighScore(s.coins, settings), s.raised) << s.coins;
        EXPECT_EQ(settings.getIntegerForKey("HScore", 0), s.after) << s.coins;
    }
}
