/*
 * Drives the HUD by touches, one small action a frame. A visible tutorial panel comes first, then
 * the end dialog, then a drag already under way, and only an idle finger looks for a charged slot.
 * A drag spans many steps, held in slot_, dragFrame_, from_ and target_, and slot_ returning to -1
 * is what lets the next one begin.
 */
#include "selfplay/HudAutoPlayer.h"

#include <algorithm>

#include "battle/DefenderMain.h"
#include "battle/Enemy.h"
#include "common/Util.h"
#include "core/Game.h"
#include "economy/GameManager.h"
#include "engine/ui/Helper.h"
#include "hud/GameHUD.h"

using namespace engine;

namespace {
// Enemies still off the right edge are not worth a power-up yet.
constexpr float kReachableX = 1850;

// Null when the game layer is not a battle, which callers check before use.
DefenderMain* battle() {
    return dynamic_cast<DefenderMain*>(Util::gameLayer());
}

}  // namespace

bool HudAutoPlayer::reachable(const Enemy* e) {
    if (!e) return false;
    const int state = e->getState();
    return (state == Enemy::MOVING || state == Enemy::ATTACKING) && e->getPositionX() < kReachableX &&
           e->getPositionY() >= 0;
}

int HudAutoPlayer::rangeOf(Game& game, int slot) {
    GameManager::Entities* entities = &game.upgrades();
    const PowerUpType type = GameHUD::kSlots[slot].powerUp;
    return DefenderMain::getPowerUpgradeRange(entities->getUpgradeIndex(entities->getPowerUpString(type)));
}

int HudAutoPlayer::cachedRange(int slot) {
    // A negative entry means not read yet.
    if (range_[slot] < 0) range_[slot] = rangeOf(hud_.game(), slot);
    return range_[slot];
}

HudAutoPlayer::HudAutoPlayer(GameHUD& hud, bool campaign) : hud_(hud), campaign_(campaign) {}

HudAutoPlayer::Group HudAutoPlayer::densestGroup(int range) {
    Group best;
    DefenderMain* b = battle();
    if (!b) return best;
    const float reach = static_cast<float>(range);
    auto consider = [&](Enemy* centre) {
        if (!reachable(centre)) return;
        int size = 0;
        auto count = [&](const Enemy* e) {
            // The centre counts itself at distance 0, so a lone enemy makes a group of one.
            if (reachable(e) && e->getPosition().distance(centre->getPosition()) <= reach) ++size;
        };
        for (Enemy* e : b->getEnemies()) count(e);
        if (b->isBossOut()) count(b->getBoss());
        if (size > best.size ||
            (size == best.size && best.centre && centre->getPositionX() < best.centre->getPositionX()))
            best = Group{centre, size};
    };
    for (Enemy* e : b->getEnemies()) consider(e);
    if (b->isBossOut()) consider(b->getBoss());
    return best;
}

Vec2 HudAutoPlayer::dropPointFor(const Enemy& enemy, int framesToLanding) {
    Vec2 p = enemy.getPosition();
    // Speed is per frame here, so no frame rate enters: speed 2 over 62 frames moves the point 124
    // to the left.
    if (enemy.getState() == Enemy::MOVING) p.x -= enemy.getSpeed() * static_cast<float>(framesToLanding);
    return p;
}

void HudAutoPlayer::step() {
    // The tutorial's panels first: they hold the battle until they are answered.
    Node* tutorial = hud_.getTutorialLayer();
    if (tutorial && tutorial->isVisible()) {
        // The count restarts after each tap, so a following panel gets its full wait too, and a
        // tap that found no button is tried again later.
        if (++panelShown_ >= kPanelFrames) {
            panelShown_ = 0;
            finger_.tap(ui::Helper::seekWidgetByName(tutorial, "gotit_button"));
        }
        return;
    }
    panelShown_ = 0;

    if (Node* dialog = hud_.getEndDialog()) {
        // Equality, not >=, presses the button once: the counter goes on past kDialogFrames and is
        // not reset here.
        if (campaign_ && dialog->isVisible() && ++dialogShown_ == kDialogFrames)
            finger_.tap(hud_.getEndDialogNext());
        return;
    }

    DefenderMain* b = battle();
    if (slot_ >= 0 && b && b->isGameOver()) {
        // The battle ended under the finger: let go where it is.
        finger_.up(finger_.location());
        slot_ = -1;
        target_ = nullptr;
    }
    if (!b || !b->isArmed() || b->isGameOver() || hud_.isPaused()) return;
    if (slot_ >= 0) {
        moveDrag();
        return;
    }
    pickSlot();
}

bool HudAutoPlayer::pickSlot() {
    // The strongest charged power-up first.
    for (int i = GameHUD::kSlotCount - 1; i >= 0; --i) {
        if (!hud_.isCharged(i)) {
            // Patience starts over whenever the slot is not charged.
            chargedFor_[i] = 0;
            continue;
        }
        ++chargedFor_[i];
        const Group group = densestGroup(cachedRange(i));
        if (!group.centre) continue;
        // Two or more enemies are struck at once; a single one only when the count reaches
        // kPatienceFrames.
        if (group.size < 2 && chargedFor_[i] < kPatienceFrames) continue;

        const Rect box = hud_.slotBox(i);
        from_ = Vec2{box.getMidX(), box.getMidY()};
        finger_.down(from_);
        // The HUD may refuse the drag. The finger must then lift before another slot is tried, and
        // the patience count is kept for the next frame.
        if (!hud_.isDragging()) {
            finger_.up(from_);
            continue;
        }
        slot_ = i;
        dragFrame_ = 0;
        target_ = group.centre;
        chargedFor_[i] = 0;
        return true;
    }
    return false;
}

void HudAutoPlayer::moveDrag() {
    ++dragFrame_;
    if (!reachable(target_)) {
        // The target fell or froze on the way: drop on whatever group is densest now.
        target_ = densestGroup(cachedRange(slot_)).centre;
    }
    const int landing = GameHUD::kSlots[slot_].powerUp == FIREBALL ? kFireballFrames : 0;
    // The lead covers the rest of the drag plus the fireball's delay: on frame 1 that is 45 + 17 =
    // 62 frames, on the last one 45.
    const Vec2 to =
        target_ ? dropPointFor(*target_, landing + (kDragFrames - dragFrame_)) : finger_.location();
    // The path is a share of the line from the slot to the newest drop point, so frame 9 of 18 is
    // halfway and the last frame lands exactly on it, even though the point moves.
    const float t = std::min(1.0f, static_cast<float>(dragFrame_) / kDragFrames);
    const Vec2 at{from_.x + (to.x - from_.x) * t, from_.y + (to.y - from_.y) * t};
    finger_.move(at);
    if (dragFrame_ >= kDragFrames) {
        finger_.up(at);
        slot_ = -1;
        target_ = nullptr;
    }
}
