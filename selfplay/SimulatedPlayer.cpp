/*
 * Plays one battle with a single finger, one frame at a time. step() first deals with whatever
 * stops the battle (tutorial panel, end dialog, pause), then carries on a drag under way, starts a
 * new one or, failing both, shoots. Since these share finger_, a drag and a tap never fall in the
 * same frame. Waits are counted against frame_, which only step() advances, so it must run exactly
 * once a frame. Chance enters through dice_ alone, so the order of its draws is part of what a
 * seed reproduces.
 */
#include "selfplay/SimulatedPlayer.h"

#include <algorithm>
#include <cmath>

#include "battle/DefenderMain.h"
#include "battle/Enemy.h"
#include "battle/Weapon.h"
#include "common/Util.h"
#include "core/Game.h"
#include "engine/base/Clock.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/ui/Helper.h"
#include "hud/GameHUD.h"
#include "selfplay/AutoPlayer.h"
#include "selfplay/HudAutoPlayer.h"

using namespace engine;

namespace {
// An enemy still off the right edge is not on the screen yet.
constexpr float kOnScreenX = 1900;
constexpr double kFramesPerSecond = Clock::kFramesPerSecond;

DefenderMain* battle() {
    return dynamic_cast<DefenderMain*>(Util::gameLayer());
}
}  // namespace

SimulatedPlayer::SimulatedPlayer(GameHUD& hud, const PlayerSkill& skill, std::uint64_t seed, bool campaign)
    : hud_(hud), skill_(skill), dice_(seed), campaign_(campaign) {
    reactionFrames_ = static_cast<int>(std::lround(skill_.reactionSeconds * kFramesPerSecond));
}

// `since` is -1 while the thing is not showing; the first call stamps the frame and later calls
// measure from it. Stamped at frame 100 with 120 frames to wait, it turns true at frame 220 and
// stays true until the caller sets `since` back to -1.
bool SimulatedPlayer::waited(int& since, int frames) const {
    if (since < 0) since = frame_;
    return frame_ - since >= frames;
}

// The normal draw has no lower bound, hence the floor. With a mean gap of 10 frames and a jitter
// of 0.3, a draw of -3 gives a factor of 0.1, which is raised to 0.2: a gap of 2 frames rather
// than 1.
double SimulatedPlayer::tapGap() {
    const double mean = kFramesPerSecond / skill_.tapsPerSecond;
    return mean * std::max(kShortestGap, 1.0 + skill_.tapJitter * dice_.normal());
}

void SimulatedPlayer::step() {
    ++frame_;
    DefenderMain* b = battle();
    Node* tutorial = hud_.getTutorialLayer();
    const bool held = !b || b->isGameOver() || hud_.isPaused() || (tutorial && tutorial->isVisible());
    // This has to come before the early returns below, or the finger would stay down through a
    // panel or dialog and the drag would resume afterwards.
    if (slot_ >= 0 && held) {
        // The battle ended or stopped under the finger: it lifts where it is.
        finger_.up(finger_.location());
        slot_ = -1;
    }
    // The tutorial's panels hold the battle until they are read and answered.
    if (tutorial && tutorial->isVisible()) {
        if (waited(panelSince_, kReadingFrames)) {
            // Cleared before the tap, so the next panel, or this one if it stays up, gets its full
            // reading time again.
            panelSince_ = -1;
            finger_.tap(ui::Helper::seekWidgetByName(tutorial, "gotit_button"));
        }
        return;
    }
    panelSince_ = -1;

    // dialogSince_ is not cleared after the wait, so a tap that reports false is tried again on
    // the next frame. Outside a campaign the dialog is left standing.
    if (Node* dialog = hud_.getEndDialog()) {
        // One tap: the scene is on its way out after it.
        if (campaign_ && !dialogAnswered_ && dialog->isVisible() && waited(dialogSince_, kReadingFrames))
            dialogAnswered_ = finger_.tap(hud_.getEndDialogNext());
        return;
    }

    if (!b || !b->isArmed() || b->isGameOver()) return;
    if (hud_.isPaused()) {
        // A stray tap hit the pause button: the player sees the veil and resumes.
        if (waited(pausedSince_, reactionFrames_)) {
            pausedSince_ = -1;
            finger_.tap(hud_.getResumeButton());
        }
        return;
    }
    pausedSince_ = -1;

    if (slot_ >= 0) return moveDrag();
    if (skill_.usesPowerUps && startDrag()) return;
    shoot(*b);
}

// The wall is on the left, so the nearest enemy has the smallest x; on a tie the first one
// considered stays. The state test relies on the order of the Enemy states from MOVING to
// BEWITCHED.
Enemy* SimulatedPlayer::nearestEnemy(DefenderMain& b) const {
    Enemy* best = nullptr;
    auto consider = [&](Enemy* e) {
        if (!e) return;
        const int state = e->getState();
        if (state < Enemy::MOVING || state > Enemy::BEWITCHED) return;
        if (e->getPositionX() > kOnScreenX || e->getPositionY() < 0) return;
        if (!best || e->getPositionX() < best->getPositionX()) best = e;
    };
    for (Enemy* e : b.getEnemies()) consider(e);
    if (b.isBossOut()) consider(b.getBoss());
    return best;
}

Vec2 SimulatedPlayer::aimAt(const Enemy& enemy) const {
    const Vec2 bow = Weapon::bowPoint();
    if (skill_.leads) return AutoPlayer::leadPoint(bow, enemy);
    // Without leading, the aim is the enemy's present place, kept at least 1 right of the bow so
    // that the shot never points straight up or backwards.
    return {std::max(enemy.getPositionX(), bow.x + 1), enemy.getRect().getMidY()};
}

void SimulatedPlayer::shoot(DefenderMain& b) {
    Enemy* target = nearestEnemy(b);
    // Each change of target costs the reaction time anew. target_ is only compared, never read
    // through, so it may outlast its enemy.
    if (target != target_) {
        target_ = target;
        targetReadyAt_ = frame_ + reactionFrames_;
    }
    if (!target || frame_ < targetReadyAt_) {
        // The finger rests; its rhythm starts again with the next tap.
        nextTapAt_ = std::max(nextTapAt_, static_cast<double>(frame_ + 1));
        return;
    }
    const double now = frame_;
    if (now < nextTapAt_) return;
    // The rhythm keeps its fraction of a frame; after a drag or a pause it starts again from now.
    if (now - nextTapAt_ >= 1) nextTapAt_ = now;
    // Adding to the planned time instead of to `now` keeps the average rate. With gaps of 7.5
    // frames, a tap planned for 100.4 falls on frame 101, the next (107.9) on 108 and the one
    // after (115.4) on 116.
    nextTapAt_ += tapGap();

    const Vec2 aim = aimAt(*target);
    const Size screen = Util::screenSize();
    const float x = static_cast<float>(aim.x + skill_.aimNoise * dice_.normal());
    const float y = static_cast<float>(aim.y + skill_.aimNoise * dice_.normal());
    finger_.tap(Vec2{std::clamp(x, 0.0f, screen.width), std::clamp(y, 0.0f, screen.height)});
    ++taps_;
}

bool SimulatedPlayer::startDrag() {
    const int notice =
        reactionFrames_ + static_cast<int>(std::lround((1.0 - skill_.powerUpSkill) * kNoticeSpreadFrames));
    // A skilled player notices a lit slot sooner but holds it longer for a group. At skill 0.5 the
    // notice is the reaction time plus 150 frames, and a lone enemy is accepted only after half of
    // kPatienceFrames more.
    const int groupWait = static_cast<int>(std::lround(skill_.powerUpSkill * HudAutoPlayer::kPatienceFrames));
    // The strongest lit slot first.
    for (int i = GameHUD::kSlotCount - 1; i >= 0; --i) {
        int& since = chargedSince_[static_cast<std::size_t>(i)];
        if (!hud_.isCharged(i)) {
            since = -1;
            continue;
        }
        if (!waited(since, notice)) continue;
        const HudAutoPlayer::Group group =
            HudAutoPlayer::densestGroup(HudAutoPlayer::rangeOf(hud_.game(), i));
        if (!group.centre) continue;
        if (group.size < 2 && frame_ - since < notice + groupWait) continue;

        const Rect box = hud_.slotBox(i);
        dragFrom_ = Vec2{box.getMidX(), box.getMidY()};
        finger_.down(dragFrom_);
        // The HUD decides whether the touch took hold of the slot. If not, the finger lifts and
        // the next slot is tried; `since` is kept, so this slot needs no new notice time.
        if (!hud_.isDragging()) {
            finger_.up(dragFrom_);
            continue;
        }
        slot_ = i;
        dragFrame_ = 0;
        dragTarget_ = group.centre;
        // Drawn once per drag, so the finger heads for one steadily misjudged point instead of
        // trembling every frame.
        dropNoise_ = Vec2{static_cast<float>(skill_.aimNoise * dice_.normal()),
                          static_cast<float>(skill_.aimNoise * dice_.normal())};
        since = -1;
        return true;
    }
    return false;
}

void SimulatedPlayer::moveDrag() {
    ++dragFrame_;
    if (!HudAutoPlayer::reachable(dragTarget_))
        dragTarget_ = HudAutoPlayer::densestGroup(HudAutoPlayer::rangeOf(hud_.game(), slot_)).centre;
    Vec2 to = finger_.location();
    if (dragTarget_) {
        const int landing = GameHUD::kSlots[slot_].powerUp == FIREBALL ? HudAutoPlayer::kFireballFrames : 0;
        // The lead covers the frames left in the drag plus the fireball's fall: at drag frame 10,
        // 14 frames and the fall. It shrinks as the drag nears its end.
        to = skill_.leads ? HudAutoPlayer::dropPointFor(*dragTarget_, landing + (kDragFrames - dragFrame_))
                          : dragTarget_->getPosition();
        to = to + dropNoise_;
    }
    // The finger is placed afresh on the line from the slot to the current drop point, so it
    // follows a moving target and, at frame 24, where t is 1, stands exactly on it.
    const float t = std::min(1.0f, static_cast<float>(dragFrame_) / kDragFrames);
    const Vec2 at{dragFrom_.x + (to.x - dragFrom_.x) * t, dragFrom_.y + (to.y - dragFrom_.y) * t};
    finger_.move(at);
    if (dragFrame_ >= kDragFrames) {
        finger_.up(at);
        slot_ = -1;
        dragTarget_ = nullptr;
    }
}
