#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "battle/DefenderMain.h"
#include "common/PlayerOptions.h"
#include "common/Util.h"
#include "economy/Currency.h"
#include "economy/StoreEngine.h"
#include "engine/storage/SettingsStore.h"
#include "engine/testing/TextContrast.h"
#include "engine/text/Label.h"
#include "hud/GameHUD.h"
#include "hud/PausePanel.h"
#include "progression/LevelStars.h"
#include "scenes/DrelkoScene.h"
#include "scenes/LandingPage.h"
#include "scenes/Market.h"
#include "scenes/MenuFixture.h"
#include "scenes/MenuPanel.h"

// Every text of every screen against what is behind it, measured on pictures of the screen: none
// may fall under the 4.5 : 1 that small text needs to be read comfortably. KOBAR_CONTRAST_REPORT
// names a file to write every figure to (scripts/contrast does).
namespace {

constexpr float kLeast = 4.5f;

struct Row {
    std::string screen;
    engine::TextContrastReading reading;
};

class Contrast : public MenuTest {
protected:
    void TearDown() override {
        if (const char* path = std::getenv("KOBAR_CONTRAST_REPORT")) write(path);
        MenuTest::TearDown();
    }

    // Measures every text now on the screen; with `within`, the texts of that dialog, over the veil
    // that puts the rest of the screen out of play (those are measured on their own screens).
    void measure(const std::string& screen, const engine::Node* within = nullptr) {
        // KOBAR_SHOTS names a folder for a picture of each screen measured, to look at.
        if (const char* dir = std::getenv("KOBAR_SHOTS")) {
            std::string file = screen;
            std::replace(file.begin(), file.end(), ' ', '_');
            file.erase(std::remove_if(file.begin(), file.end(), [](char c) { return c == ',' || c == '?'; }),
                       file.end());
            h_.screenshot(std::string(dir) + "/" + file + ".png");
        }
        const std::vector<engine::TextContrastReading> readings = engine::measureSceneTexts(within);
        EXPECT_FALSE(readings.empty()) << screen << " shows no text";
        for (const engine::TextContrastReading& r : readings) {
            rows_.push_back({screen, r});
            EXPECT_GE(r.ratio, kLeast) << screen << ": \"" << r.text << "\" (" << r.where << ") fill "
                                       << r.fill << " outline " << r.outline << " behind " << r.background;
        }
    }

    void battle(int world, int level, bool newPlayer = false) {
        director()->reset();
        h_.game().store().setDecision(StoreEngine::kNotNewUser, !newPlayer);
        completeLevels((world - 1) * 10 + level - 1);
        director()->runWithScene(DefenderMain::createScene(h_.game()));
        h_.frames(8);
        battle_ = dynamic_cast<DefenderMain*>(Util::gameLayer());
        hud_ = dynamic_cast<GameHUD*>(Util::hudLayer());
        ASSERT_NE(battle_, nullptr);
        ASSERT_NE(hud_, nullptr);
        battle_->unschedule(GameWave::kWavesTimer);
    }

    void write(const char* path) const {
        std::ofstream out(path, std::ios::app);
        for (const Row& r : rows_) {
            std::string text = r.reading.text;
            std::replace(text.begin(), text.end(), '\n', ' ');
            char ratio[16];
            std::snprintf(ratio, sizeof ratio, "%.2f", static_cast<double>(r.reading.ratio));
            out << r.screen << '\t' << text << '\t' << r.reading.where << '\t' << ratio << '\n';
        }
    }

    std::vector<Row> rows_;
    DefenderMain* battle_ = nullptr;
    GameHUD* hud_ = nullptr;
};

TEST_F(Contrast, TheMenus) {
    h_.game().store().giveItem(currency::kCoins, 12345);
    h_.game().store().giveItem(currency::kGold, 67);
    start("menu");
    h_.seconds(1.0f);
    measure("main menu");
    auto* menu = top<DrelkoScene>();
    tap("InfoBtn");
    h_.seconds(4.0f);
    measure("credits", menu->getCreditsOverlay());
    back();
    tap("SettingsBtn");
    h_.seconds(0.5f);
    measure("settings", MenuPanel::openOn(menu));
    back();
    tap("LeaderBoardBtn");
    h_.seconds(0.5f);
    measure("achievements", MenuPanel::openOn(menu));
    back();
    top<DrelkoScene>()->showNotification("A message for the player");
    h_.seconds(1.5f);
    measure("notification");
}

TEST_F(Contrast, TheWayToTheBattle) {
    start("menu");
    h_.seconds(0.5f);
    tap("StartBtn");
    h_.seconds(0.8f);
    measure("map");
    h_.seconds(2.0f);
    measure("intro");
    tap("Playbtn");
    h_.seconds(1.5f);
    measure("level story");
    tap("Playbtn");
    h_.seconds(1.0f);
    measure("level page");
}

// Well into the campaign: the map's counts and stars, a level page with stars and a level chosen to
// be played again, and a beaten kingdom's page.
TEST_F(Contrast, ThePagesOfAPlayerWellOn) {
    completeLevels(26);
    h_.game().store().setDecision(StoreEngine::kNotNewUser, true);
    LevelStars stars(h_.game().settings());
    for (int level = 1; level <= 10; ++level) stars.record(1, level, 1 + level % 3);
    for (int level = 1; level <= 6; ++level) stars.record(3, level, 1 + (level + 1) % 3);
    h_.game().store().giveItem(currency::kCoins, 4321);
    h_.game().store().giveItem(currency::kGold, 18);
    start("menu");
    h_.seconds(0.5f);
    tap("StartBtn");
    h_.seconds(1.0f);
    measure("map, well on");
    tap("playbtn");
    h_.seconds(1.0f);
    tap("Playbtn");
    h_.seconds(1.5f);
    measure("level page, well on");
    top<LandingPage>()->pickLevel(4);
    h_.frames(2);
    measure("level page, a level again");
    back();  // to the map, which the level story's page took the place of
    h_.seconds(1.0f);
    tap("kingdom1_replay");
    h_.seconds(1.0f);
    measure("a beaten kingdom's page");
}

// Text drawn half as large again, for a player who asked for it, on the screens with the most text.
TEST_F(Contrast, LargerText) {
    h_.game().settings().setIntegerForKey(PlayerOptions::kTextSizeKey, 150);
    h_.game().store().setDecision(StoreEngine::kNotNewUser, true);
    engine::Label::setTextScale(1.5f);  // as the game does at launch
    completeLevels(13);
    start("menu");
    h_.seconds(0.5f);
    auto* menu = top<DrelkoScene>();
    tap("SettingsBtn");
    h_.seconds(0.5f);
    measure("larger text, settings", MenuPanel::openOn(menu));
    back();
    director()->reset();
    start("landing");
    h_.seconds(1.0f);
    measure("larger text, level page");
    director()->reset();
    start("market");
    h_.seconds(0.5f);
    measure("larger text, armoury");
    battle(2, 4);
    h_.seconds(4.0f);
    measure("larger text, battle");
    hud_->pauseToggle(nullptr, GameHUD::TouchEventType::ENDED);
    h_.frames(2);
    measure("larger text, paused", hud_->getPausePanel()->getNode());
    hud_->pauseToggle(nullptr, GameHUD::TouchEventType::ENDED);
    battle_->gameOver(true);
    h_.seconds(1.0f);
    measure("larger text, victory", hud_->getEndDialog());
}

TEST_F(Contrast, TheCongratulations) {
    for (int completed : {10, 40}) {
        director()->reset();
        completeLevels(completed);
        start("landing");
        h_.seconds(2.5f);
        measure(completed == 10 ? "congratulations" : "end of the campaign",
                top<LandingPage>()->getCongratulations());
    }
}

TEST_F(Contrast, TheArmoury) {
    h_.game().store().giveItem(currency::kGold, 60);
    start("market");
    h_.seconds(0.5f);
    measure("armoury, weapons");
    tap("magic_btn");
    h_.seconds(0.5f);
    measure("armoury, magic");
    tap("WALL");
    h_.seconds(0.5f);
    measure("armoury, wall");
    tapAt(buttonIn("wallbg"));
    h_.seconds(1.5f);
    measure("armoury, a purchase");
    h_.seconds(6.0f);
    tap("WEAPONSBTN");
    h_.seconds(0.5f);
    tapAt(buttonIn("arrowbg"));
    h_.seconds(1.5f);
    measure("armoury, too few coins");
}

TEST_F(Contrast, TheBattle) {
    battle(2, 4, true);
    measure("battle, loading");
    h_.seconds(4.0f);
    measure("battle");
    hud_->pauseToggle(nullptr, GameHUD::TouchEventType::ENDED);
    h_.frames(2);
    measure("battle, paused", hud_->getPausePanel()->getNode());
    battle_->fireWeapon(0);  // a battle under way asks before it is left
    hud_->getPausePanel()->ask(PausePanel::Leave::ToMap);
    measure("battle, leave it?", hud_->getPausePanel()->getQuestion());
    hud_->getPausePanel()->back();
    hud_->pauseToggle(nullptr, GameHUD::TouchEventType::ENDED);
    h_.seconds(3.5f);
    measure("battle, first lesson", hud_->getTutorialLayer());
    hud_->tutorialGotIt(nullptr, GameHUD::TouchEventType::ENDED);
    h_.seconds(7.5f);
    measure("battle, second lesson", hud_->getTutorialLayer());
    hud_->tutorialGotIt(nullptr, GameHUD::TouchEventType::ENDED);
    hud_->incoming();
    h_.seconds(1.0f);
    measure("battle, the boss is coming");
}

TEST_F(Contrast, TheEndsOfABattle) {
    for (bool won : {true, false}) {
        battle(1, 3);
        h_.seconds(4.0f);
        battle_->gameOver(won);
        h_.seconds(1.0f);
        measure(won ? "victory" : "breach", hud_->getEndDialog());
    }
    battle(1, 3);
    h_.seconds(4.0f);
    hud_->showAdDialog();
    h_.seconds(1.0f);
    measure("the offer to play on", hud_->getChildByName("ads"));
}

}  // namespace
