#pragma once

#include <string>

#include "scenes/DrelkoScene.h"

// The last scene before a battle: the ten levels of the present kingdom (finished ones marked,
// later ones darkened), the arrow's and the wall's upgrade levels, the way into the battle and the
// way into the armoury. At level 1 of a new kingdom it congratulates the player once; after the
// last kingdom it announces the end of the campaign and starts it over.
class LandingPage : public DrelkoScene {
public:
    static engine::Scene* createScene(Game& game);
    ENGINE_CREATE_FUNC_WITH(LandingPage, Game)
    explicit LandingPage(Game& game) : DrelkoScene(game) {}
    bool init() override;
    static engine::Node* createNode();

    // Opens the congratulations layer for a present world number.
    void showCongratulations(int world);
    std::string getWorldAchievementId(int world) const;

    void playCallBack(engine::Ref* sender, TouchEventType type);
    void upgradeCallback(engine::Ref* sender, TouchEventType type);
    // Every time the page shows, back from the armoury too: its labels show the upgrades as they are.
    void onEnter() override;

    // The congratulations layer, once shown.
    engine::Node* getCongratulations() const { return congratulations_; }

    static constexpr const char* kMusic = "sound/deep_forest.aac";
    static constexpr int kLevels = 10;
    static constexpr int kCongratulationsZ = 10;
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

    engine::Node* congratulations_ = nullptr;
};
