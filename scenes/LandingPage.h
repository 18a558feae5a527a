#pragma once

#include <string>

#include "scenes/DrelkoScene.h"

// The last scene before a battle: the ten levels of the present kingdom (finished ones marked,
// later ones darkened), the arrow's and the wall's upgrade levels, the way into the battle and the
// way into the armoury. At level 1 of a new kingdom it congratulates the player once; after the
// last kingdom it announces the end of the campaign and starts it over.
//
// Beside that, for a player who wants them: a won level shows its best stars and can be touched
// to fight it again (it pays as any won level does), the page shows both purses and has the home
// button, and it can show a kingdom already beaten, from the map, for its levels to be played again.
class LandingPage : public DrelkoScene {
public:
    static engine::Scene* createScene(Game& game);
    // The page of a kingdom before the present one (1 to 4), its levels to be played again.
    static engine::Scene* createScene(Game& game, int kingdom);
    ENGINE_CREATE_FUNC_WITH(LandingPage, Game)
    explicit LandingPage(Game& game) : DrelkoScene(game) {}
    bool init() override;
    static engine::Node* createNode();

    // Opens the congratulations layer for a present world number.
    void showCongratulations(int world);
    std::string getWorldAchievementId(int world) const;

    // Picks the level the play button fights: a won level again, or the present one. False for a
    // level not won yet and not the present one.
    bool pickLevel(int level);
    // The level the play button fights on this page, 1 to 10, and the kingdom the page shows.
    int getPickedLevel() const { return picked_; }
    int getShownWorld() const { return world_; }

    void playCallBack(engine::Ref* sender, TouchEventType type);
    void upgradeCallback(engine::Ref* sender, TouchEventType type);
    // Every time the page shows, back from the armoury too: its labels show the upgrades as they are.
    void onEnter() override;

    // The congratulations layer, once shown.
    engine::Node* getCongratulations() const { return congratulations_; }

    static constexpr const char* kMusic = "sound/deep_forest.aac";
    static constexpr int kLevels = 10;
    static constexpr int kKingdoms = 4;
    static constexpr int kCongratulationsZ = 10;
    static constexpr const char* kRingPicture = "levelring.png";
    static constexpr const char* kStarPicture = "star.png";
    static constexpr const char* kNoStarPicture = "staroff.png";
    static constexpr const char* kPlayTitle = "PLAY";
    static constexpr const char* kKingdomNames[4] = {"NRI", "BENIN", "SOKOTO", "OYO"};
    static constexpr float kStarScale = 0.42f;
    static constexpr float kCongratulationsSpeed = 0.5f;

    struct Conquest {
        const char* defeated;
        const char* powerUp;
        const char* icon;
    };
    // By present world 2, 3 and 4: the kingdom just beaten and the power-up it opens.
    static constexpr Conquest kConquests[3] = {
        {"Nri has been defeated", "send enemies running", "idolicon.png"},
        {"Benin has been defeated", "destruction from above", "fireballicon.png"},
        {"Sokoto has been defeated", "strike from the gods", "lightningicon.png"},
    };
    static constexpr const char* kCampaignCompleted =
        "You saved the kingdom.\nYour exploits are now the stuff\nlegends and your enemies now\n"
        "pay tribute to the Kobar kingdom.\n\nyou can start over!!!";

protected:
    // Back puts the congratulations away before it leaves the page.
    bool closeTopmost() override;

private:
    void showUpgradeLevels();
    void showPurses();
    // Marks, shades and stars of the ten levels.
    void showLevels(engine::Node* root);

    int kingdom_ = 0;  // 0: the present kingdom's page
    int world_ = 0;    // the kingdom shown
    int present_ = 0;  // its present level, 0 on the page of a kingdom beaten
    int picked_ = 0;
    engine::Node* root_ = nullptr;
    engine::Node* ring_ = nullptr;

    engine::Node* congratulations_ = nullptr;
};
