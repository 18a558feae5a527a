#pragma once

#include "engine/base/Geometry.h"
#include "selfplay/Finger.h"

class Enemy;
class Game;
class GameHUD;

// The HUD's half of the battle playing itself: it drags each charged power-up onto the densest
// group of enemies, dismisses the tutorial's panels once they have been seen, and, in a campaign
// run, presses the button of the victory or breach dialog that leads on. Without a campaign it
// leaves the dialog up, so a run can be read after one battle. All of it by touches.
class HudAutoPlayer {
public:
    // Frames a tutorial panel or an end dialog stays up before it is answered.
    static constexpr int kPanelFrames = 90;
    static constexpr int kDialogFrames = 120;
    // Frames a drag takes from the slot to its target.
    static constexpr int kDragFrames = 18;
    // A slot charged this long is spent on a single enemy if no group comes.
    static constexpr int kPatienceFrames = 300;
    // Frames from the release of a fireball to its strike.
    static constexpr int kFireballFrames = 45;

    HudAutoPlayer(GameHUD& hud, bool campaign);
    // Once a frame.
    void step();

    struct Group {
        Enemy* centre = nullptr;
        int size = 0;
    };
    // The enemy within `range` of the most enemies that a power-up can reach (the nearest the wall
    // among equals), or none.
    static Group densestGroup(int range);
    // Where to drop a power-up on the enemy so that it is still there when the power-up lands.
    static engine::Vec2 dropPointFor(const Enemy& enemy, int framesToLanding);
    // An enemy on the field that a power-up would strike.
    static bool reachable(const Enemy* e);
    // The reach of the slot's power-up at its present upgrade.
    static int rangeOf(Game& game, int slot);

private:
    bool pickSlot();
    void moveDrag();
    // rangeOf, read from the store once a battle: no upgrade is bought during one.
    int cachedRange(int slot);

    GameHUD& hud_;
    bool campaign_;
    Finger finger_;
    int slot_ = -1;  // the slot being dragged, -1 when none
    int dragFrame_ = 0;
    engine::Vec2 from_;
    Enemy* target_ = nullptr;
    int panelShown_ = 0;
    int dialogShown_ = 0;
    int chargedFor_[4] = {};
    int range_[4] = {-1, -1, -1, -1};
};
