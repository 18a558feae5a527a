#pragma once

#include <array>

#include "engine/base/Geometry.h"
#include "selfplay/Finger.h"
#include "selfplay/PlayerSkill.h"
#include "selfplay/SkillDice.h"

class DefenderMain;
class Enemy;
class GameHUD;

// A person of a given skill playing the battle with one finger. It sees what the screen shows (the
// enemies, which slots are lit, the panels and dialogs) and acts only by touches sent through the
// engine's event dispatcher, as the window's input is: taps at the enemy nearest the wall at its own
// rhythm and with its own aim, drags of lit power-ups onto groups, taps on the buttons of panels and
// dialogs. Everything random comes from its seed.
class SimulatedPlayer {
public:
    // Frames a tutorial panel or an end dialog is read before its button is tapped.
    static constexpr int kReadingFrames = 120;
    // Frames a drag takes from the slot to the target.
    static constexpr int kDragFrames = 24;
    // How much later a charged slot is noticed by a player of no power-up skill.
    static constexpr int kNoticeSpreadFrames = 300;
    // A gap between two taps is never shorter than this share of the mean gap.
    static constexpr double kShortestGap = 0.2;

    // `campaign`: it goes on from the end dialog to the next battle.
    SimulatedPlayer(GameHUD& hud, const PlayerSkill& skill, std::uint64_t seed, bool campaign);
    // Once a frame.
    void step();

    const PlayerSkill& skill() const { return skill_; }
    int reactionFrames() const { return reactionFrames_; }
    int taps() const { return taps_; }

private:
    void shoot(DefenderMain& battle);
    Enemy* nearestEnemy(DefenderMain& battle) const;
    engine::Vec2 aimAt(const Enemy& enemy) const;
    bool startDrag();
    void moveDrag();
    double tapGap();
    // True once something has been on screen for `frames` since `since` was first set.
    bool waited(int& since, int frames) const;

    GameHUD& hud_;
    PlayerSkill skill_;
    SkillDice dice_;
    bool campaign_;
    Finger finger_;
    int frame_ = 0;
    int reactionFrames_ = 0;
    int taps_ = 0;

    const Enemy* target_ = nullptr;
    int targetReadyAt_ = 0;
    double nextTapAt_ = 0;

    int slot_ = -1;  // the slot being dragged, -1 when none
    int dragFrame_ = 0;
    engine::Vec2 dragFrom_;
    engine::Vec2 dropNoise_;
    Enemy* dragTarget_ = nullptr;
    std::array<int, 4> chargedSince_{-1, -1, -1, -1};

    int panelSince_ = -1;
    int dialogSince_ = -1;
    bool dialogAnswered_ = false;
    int pausedSince_ = -1;
};
