#include <functional>
#include <map>

#include "HudFixture.h"
#include "engine/platform/GameServices.h"
#include "online/Achievements.h"
#include "scenes/LandingPage.h"

using engine::LocalGameServices;

namespace {

using Id = const std::string& (GameConfig::*)() const;

class AchievementsReachTheStore : public HudTest {
protected:
    // What the save holds of every achievement, by title.
    std::map<std::string, LocalGameServices::Progress> saved() {
        std::map<std::string, LocalGameServices::Progress> all;
        for (const AchievementRow& row : Achievements::kRows)
            all[row.title] = h_.game().gameServices().progress(Achievements::idOf(row, h_.game().config()));
        return all;
    }
    void fresh(int world, int level) {
        engine::Director::getInstance()->reset();
        start({world, level});
    }
    // Picks a slot once it has charged and drops its power-up on the field.
    void pick(int slot) {
        chargeTo(slot, GameHUD::rechargeFrames(slot) + 1);
        h_.finger().down(slotCentre(slot));
        h_.finger().move({1200, 500});
        h_.finger().up({1300, 480});
        h_.seconds(1.0f);
    }
    void arrowKill() {
        Enemy* e = bringIn(0, {700, 540});
        for (int i = 0; i < 20 && e->getState() != Enemy::LIFELESS; ++i) {
            h_.tap({700, 560});
            h_.frames(16);
        }
        ASSERT_EQ(e->getState(), Enemy::LIFELESS);
    }
    void arrive(int world) {
        engine::Director::getInstance()->reset();
        makePresent(world, 1);
        engine::Director::getInstance()->runWithScene(LandingPage::createScene(h_.game()));
        h_.frames(2);
    }
};

// Every row of the achievement table, through the event that the game really sees: a slot picked
// by touch, an arrow that kills, the landing page reached. The save must show exactly the steps or
// the unlocks of that row, and nothing else.
TEST_F(AchievementsReachTheStore, EveryRowOfTheTableThroughItsEvent) {
    struct Case {
        const char* event;
        std::function<void()> act;
        std::vector<std::pair<Id, int>> steps;  // achievement, steps added
        std::vector<Id> unlocked;
    };
    const Case cases[] = {
        {"the ice is picked", [&] { fresh(1, 1), pick(0); }, {{&GameConfig::iceAchievementId, 1}}, {}},
        {"the ice is picked twice more", [&] { pick(0), pick(0); }, {{&GameConfig::iceAchievementId, 2}}, {}},
        {"an arrow kills",
         [&] { fresh(1, 2), arrowKill(); },
         {{&GameConfig::killAchievementId1, 1},
          {&GameConfig::killAchievementId2, 1},
          {&GameConfig::killAchievementId3, 1},
          {&GameConfig::killAchievementId4, 1}},
         {}},
        {"the landing page first reached at 2-1",
         [&] { arrive(2); },
         {},
         {&GameConfig::nriDefeatedAchievementId}},
        {"the landing page reached at 2-1 again", [&] { arrive(2); }, {}, {}},
        {"the idol is picked", [&] { fresh(2, 1), pick(1); }, {{&GameConfig::idolAchievementId, 1}}, {}},
        // The fireball's strike kills what it hits, and such kills count for nothing.
        {"the fireball is picked and kills",
         [&] {
             fresh(3, 1);
             bringIn(0, {1300, 480});
             pick(2);
             ASSERT_NE(battle_->getEnemies()[0]->getState(), Enemy::MOVING);
         },
         {{&GameConfig::fireballAchievementId, 1}},
         {}},
        {"the landing page first reached at 3-1",
         [&] { arrive(3); },
         {},
         {&GameConfig::beninDefeatedAchievementId, &GameConfig::beninExtraAchievementId}},
        {"the lightning is picked", [&] { fresh(4, 1), pick(3); }, {}, {}},
        {"the landing page first reached at 4-1",
         [&] { arrive(4); },
         {},
         {&GameConfig::sokotoDefeatedAchievementId}},
    };
    const GameConfig& config = h_.game().config();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        const auto before = saved();
        c.act();
        const auto after = saved();
        for (const AchievementRow& row : Achievements::kRows) {
            int steps = 0;
            for (const auto& [id, n] : c.steps)
                if ((config.*id)() == Achievements::idOf(row, h_.game().config())) steps = n;
            bool unlocks = false;
            for (Id id : c.unlocked) unlocks |= (config.*id)() == Achievements::idOf(row, h_.game().config());
            EXPECT_EQ(after.at(row.title).steps - before.at(row.title).steps, steps) << row.title;
            EXPECT_EQ(after.at(row.title).unlocked, before.at(row.title).unlocked || unlocks) << row.title;
        }
    }
}

}  // namespace
