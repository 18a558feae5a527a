/*
 * Carries one enemy through its lives: it walks to the wall, strikes it, takes damage, dies and is
 * parked until it is used again. The state steers this: update acts on moving, attacking and
 * bewitched enemies, while timers and the battle layer's calls switch between the states.
 * initializeEnemy must come first, as it builds the skeleton, the popup and the life bar that the
 * other methods use. recycle then begins a new life with the same nodes and the actions made in
 * init, so what the last life left on them has to be undone.
 */
#include "battle/Enemy.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "battle/BattleHud.h"
#include "battle/HitFlash.h"
#include "battle/Shake.h"
#include "battle/Wall.h"
#include "common/Tuning.h"
#include "common/Util.h"
#include "engine/action/ActionReplay.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/text/Label.h"
#include "engine/ui/ProgressTimer.h"

using namespace engine;

namespace {
// Made once: a name built at each growl would allocate in the middle of the fight.
const std::string& growlSound(Enemy::Growl growl) {
    // Indexed by the Growl value, so the order must follow that enum; update asks for a name only
    // when the growl is not None.
    static const std::string kSounds[] = {"", "sound/zombiesound.mp3", "sound/pigsound.mp3"};
    return kSounds[static_cast<int>(growl)];
}
const std::string& deathSound() {
    static const std::string s = Enemy::kDeathSound;
    return s;
}
// Counted in frames spent moving, about 5 s at 60 frames a second.
constexpr int kGrowlFrames = 300;
// Both the body's fade and the timer that parks it use this, so the body is out of sight before it
// jumps away.
constexpr float kTimeToHide = 2.5f;
constexpr std::uint8_t kBackingOpacity = 190;
constexpr float kLifeBarMargin = 6;  // between a life bar and the HUD above it
// A bewitched enemy runs back this many times as fast as it came, and its legs keep up.
constexpr float kBewitchedPace = 3;
// Timers that are both set and looked for or cancelled.
constexpr const char* kUnfreezeTimer = "unfreeze";
constexpr const char* kResetBewitchedTimer = "resetBewitched";
const Color3B kIceTint{128, 128, 255};
}  // namespace

Enemy::Enemy() = default;
Enemy::~Enemy() = default;

// Makes the actions once, to be replayed in each life. It fails if one is missing, so the other
// methods use them without a check.
bool Enemy::init() {
    if (!Node::init()) return false;
    bodyFade_ = FadeOut::create(kTimeToHide);
    barFade_ = FadeOut::create(2.5f);
    // Lasts 1.3 s, the longer of its two parts, and so ends before breakingIce hides the shell 1.5
    // s after the death. The jump is relative, which is why hit puts the shell back in place
    // first.
    cowriePopup_ = Spawn::create({JumpBy::create(1.0f, Vec2{100, 120}, 150, 1), FadeOut::create(1.3f)});
    knockBack_ = MoveTo::create(0.5f, Vec2{});
    strikeShake_ = Shake::actionWithDuration(0.25f, 20);
    hitFlash_ = HitFlash::create(kHitFlashSeconds);
    return bodyFade_ && barFade_ && cowriePopup_ && knockBack_ && strikeShake_ && hitFlash_;
}

// generator must run before the nodes are made: it supplies the skeleton's name and scale, and the
// weight printed on the popup. The enemy starts DEAD and stays out of the fight until it is
// recycled.
void Enemy::initializeEnemy(int type) {
    setType(type);
    generator(type);
    state_ = DEAD;

    skeleton_ = SkeletonAnimation::createWithFiles(skeletonName_ + ".json", skeletonName_ + ".atlas", 1);
    if (skeleton_) {
        if (hasSkin_) skeleton_->setSkin(skinName_);
        skeleton_->setScale(scale_);
        skeleton_->setContentSize(size_);
        addChild(skeleton_.get());
    } else {
        log("Enemy: no skeleton %s for type %d", skeletonName_.c_str(), type);
    }

    // An empty sprite replaces a missing picture, since later code uses the shell without a null
    // check.
    cowrie_ = Sprite::create("cowries.png");
    if (!cowrie_) cowrie_ = Sprite::create();
    cowrie_->setVisible(false);
    cowrie_->setScale(0.5f);
    cowrie_->setAnchorPoint({1, 0.5f});
    cowrie_->setCascadeOpacityEnabled(true);  // the label fades with the shell
    char text[16];
    // Shows twice the weight: 5 gives "+10". The text is made once and serves all later lives.
    std::snprintf(text, sizeof text, "+%d", static_cast<int>(weight_ + weight_));
    auto* label = Label::createWithBMFont("defenderfont.fnt", text);
    label->setAnchorPoint({0, 0});
    label->setColor(Color3B{255, 255, 0});
    // With its anchor at the lower left, the text starts where the shell's picture ends.
    label->setPosition(cowrie_->getContentSize().width, 0);
    cowrie_->addChild(label, 1, "label");
    cowrie_->setPosition(getEnemyPosition());
    addChild(cowrie_.get());

    Sprite* barPicture = Sprite::create("lifefull.png");
    lifeBar_ = ProgressTimer::create(barPicture ? barPicture : Sprite::create());
    lifeBar_->setType(ProgressTimer::Type::BAR);
    // Filled from the left end: less life shortens the bar from the right.
    lifeBar_->setMidpoint({0, 0});
    lifeBar_->setBarChangeRate({1, 0});
    lifeBar_->setPercentage(100);
    lifeBar_->setVisible(true);
    lifeBar_->setScaleY(0.35f);
    lifeBar_->setPosition(-10, getRect().size.height + 5);
    addChild(lifeBar_.get());
}

// Types count from 1, so type 1 reads row 0 of both tables, which must keep the same order: kTypes
// gives the looks, Tuning the numbers. An unknown type is logged and leaves the parameters as they
// were.
void Enemy::generator(int type) {
    if (type < 1 || type > kTypeCount) {
        log("Enemy: it should not get here...");
        return;
    }
    const TypeRow& r = kTypes[type - 1];
    const Tuning::EnemyType& n = Tuning::current().enemies[static_cast<std::size_t>(type - 1)];
    setEnemyParameters(n.breakInterval, n.weight, n.damage, n.life, n.speed, r.hasSkin, r.skeleton, r.skin,
                       r.scale, r.size);
    boss_ = r.boss;
    growl_ = r.growl;
}

void Enemy::setEnemyParameters(float breakInterval, float weight, float damage, float life, float speed,
                               bool hasSkin, const std::string& skeletonName, const std::string& skinName,
                               float scale, Size size) {
    breakInterval_ = breakInterval;
    weight_ = weight;
    damage_ = damage;
    speed_ = speed;
    hasSkin_ = hasSkin;
    skeletonName_ = skeletonName;
    skinName_ = skinName;
    scale_ = scale;
    size_ = size;
    lifeMeter_ = life;
    log("Enemy Created with lifemeter: %f", static_cast<double>(lifeMeter_));
    // Only the whole part is kept, and recycle refills the meter from it.
    fullLife_ = static_cast<int>(life);
}

// The frame time is not used: speed is in units per frame and the strike interval in frames. A
// speed of 2 moves an enemy 120 units in 60 frames.
void Enemy::update(float) {
    if (state_ == MOVING) {
        soundCounter_ += 1;
        setPositionX(getPositionX() - speed_);
        if (growl_ != Growl::None && soundCounter_ > kGrowlFrames) {
            soundCounter_ = 0;
            AudioEngine::getInstance()->playEffect(growlSound(growl_), false, 1.0f, 0.0f, 1.0f);
        }
    }
    // The reach is tested again because a boss thrown back keeps its ATTACKING state while it
    // flies, and must not strike from afar.
    if (state_ == ATTACKING && wall_ && wall_->withinReach(getPositionX())) {
        strikeCounter_ += 1;
        if (strikeCounter_ >= breakInterval_) {
            strikeCounter_ = 0;
            wall_->takeStrike(damage_, type_);
            wall_->shudder();
            if (boss_) replayAction(Util::gameLayer(), strikeShake_.get());
        }
    }
    // At speed 2 it runs 6 units to the right per frame. It goes on past the edge for half a
    // second, so the timer is looked for first, or each of those frames would schedule it again.
    if (state_ == BEWITCHED) {
        setPositionX(getPositionX() + speed_ * kBewitchedPace);
        if (getPositionX() >= kOffFieldRight && !isScheduled(kResetBewitchedTimer))
            scheduleOnce([this](float dt) { resetBewitched(dt); }, 0.5f, kResetBewitchedTimer);
    }
}

// The life bar's place depends on the enemy's height, so the enemy must stand at its new position
// before this call. The old fades are stopped before the opacity is set, or they would go on
// darkening it.
void Enemy::recycle() {
    lifeMeter_ = static_cast<float>(fullLife_);
    if (skeleton_) {
        // A fade from the last death that has not quite finished must not darken the new life.
        if (bodyFade_->getTarget()) skeleton_->stopAction(bodyFade_.get());
        skeleton_->setOpacity(255);
    }
    lifeBar_->stopAllActions();
    lifeBar_->setPercentage(100);
    lifeBar_->setOpacity(255);
    placeLifeBar();
    move();
}

void Enemy::move() {
    state_ = MOVING;
    if (!skeleton_) return;
    skeleton_->setOpacity(255);
    skeleton_->setAnimation(0, "walk", true);
    // Clears what the attack or fall animation left in the pose before the walk takes over.
    skeleton_->setToSetupPose();
}

void Enemy::callMove(float) {
    placeLifeBar();  // a knock-back lands at a new height
    move();
}

// Starts the count from zero, so the first strike comes a full interval after arrival. The wall is
// remembered for update.
void Enemy::attack(Wall* wall) {
    wall_ = wall;
    strikeCounter_ = 0;
    state_ = ATTACKING;
    if (skeleton_) skeleton_->setAnimation(0, "attack", true);
}

// Callers must check the state first, as a hit on a dying enemy would run its death again. The bar
// and the flash show for the last hit too, and a meter exactly at kDyingLife is already a death.
void Enemy::hit(int damage) {
    log("Enemy Lifemeter: %f", static_cast<double>(lifeMeter_));
    lifeMeter_ -= static_cast<float>(damage);
    showLifeMeter();
    if (skeleton_) replayAction(skeleton_.get(), hitFlash_.get());
    if (lifeMeter_ > kDyingLife) return;
    AudioEngine::getInstance()->playEffect(deathSound(), false, 1.0f, 0.0f, 1.0f);
    if (state_ == FREEZE) {
        // The thaw happens now, so the 15 s one must not come later and bring a dead enemy back
        // to its old state.
        unschedule(kUnfreezeTimer);
        // Also sets the animation's speed back to 1, without which the fall would play at a
        // hundredth of its pace. die then replaces the state restored here.
        unfreeze(0);
    }
    // A strike or a boss's death pays nothing, so the popup waits for the battle's booking.
    cowrie_->setPosition(getEnemyPosition());
    scheduleOnce([this](float dt) { breakingIce(dt); }, 1.5f, "breakingIce");
    die();
}

void Enemy::showReward() {
    cowrie_->setVisible(true);
    replayAction(cowrie_.get(), cowriePopup_.get());
}

// LIFELESS lasts while the body falls and fades; after 2.5 s hide makes it DEAD, and the battle
// stops counting it.
void Enemy::die() {
    if (skeleton_) skeleton_->setAnimation(0, "fall", false);
    state_ = LIFELESS;
    if (skeleton_) replayAction(skeleton_.get(), bodyFade_.get());
    scheduleOnce([this](float dt) { hide(dt); }, kTimeToHide, "hide");
}

void Enemy::hide(float) {
    state_ = DEAD;
    setPosition(kParkedRight);
}

// Ends the popup, frozen or not, and gives back the opacity that its fade took, ready for the next
// death.
void Enemy::breakingIce(float) {
    cowrie_->setVisible(false);
    cowrie_->setOpacity(255);
}

// update does nothing in this state, so the enemy neither walks nor strikes. It must not be frozen
// already, or the state to return to would be lost.
void Enemy::freeze() {
    savedState_ = state_;
    state_ = FREEZE;
    if (skeleton_) {
        skeleton_->setTimeScale(skeleton_->getTimeScale() * 0.01f);
        skeleton_->setColor(kIceTint);
    }
    scheduleOnce([this](float dt) { unfreeze(dt); }, Tuning::current().powerUps.freezeSeconds,
                 kUnfreezeTimer);
}

void Enemy::unfreeze(float) {
    state_ = savedState_;
    if (skeleton_) {
        skeleton_->setTimeScale(1);
        skeleton_->setColor(Color3B::white());
    }
}

// The animation's speed is raised by the same factor as the movement in update, so that the steps
// match the ground covered.
void Enemy::bewitched() {
    log("Bewitched State called...");
    lifeBar_->setOpacity(0);
    state_ = BEWITCHED;
    if (!skeleton_) return;
    skeleton_->setAnimation(0, "walk", true);
    skeleton_->setRotationSkewY(180);  // mirrored: it runs back the way it came
    skeleton_->setTimeScale(skeleton_->getTimeScale() * kBewitchedPace);
}

// Undoes the mirroring and the speed for the next life, then dies without passing through hit or
// showReward, so no popup appears.
void Enemy::resetBewitched(float) {
    if (skeleton_) {
        skeleton_->setRotationSkewY(0);
        skeleton_->setTimeScale(1);
    }
    die();
}

// The flight takes 0.5 s and the walk resumes at 0.6 s, after the landing, so that callMove places
// the life bar for the final height.
void Enemy::flyBack() {
    scheduleOnce([this](float dt) { callMove(dt); }, 0.6f, "callMove");
    knockBack_->init(0.5f, Vec2{kOffFieldRight, getRandomHeight()});
    replayAction(this, knockBack_.get());
}

// The band is made the first time it is wanted and afterwards only shown or hidden. Order -1 puts
// it behind the bar; for a bar of 100 by 10 it measures 108 by 16, which leaves a rim of 4 at the
// sides and 3 above and below.
void Enemy::showLifeBarBacking(bool shown) {
    if (!lifeBar_) return;
    Node* back = lifeBar_->getChildByName("backing");
    if (!back && shown) {
        Sprite* band = Sprite::create("lifefull.png");
        if (!band) return;
        const Size bar = lifeBar_->getContentSize();
        band->setName("backing");
        band->setColor(Color3B::black());
        band->setOpacity(kBackingOpacity);
        band->setPosition(bar.width * 0.5f, bar.height * 0.5f);
        band->setScale(1.08f, 1.6f);
        lifeBar_->addChild(band, -1);
        lifeBar_->setCascadeOpacityEnabled(true);  // it fades with the bar
        back = band;
    }
    if (back) back->setVisible(shown);
}

// The bar sits 5 above the body unless that would reach into the HUD. With the field's top at
// 1000, the enemy at height 800 and half the bar 3.5, the limit is 1000 - 6 - 3.5 - 800 = 190.5,
// so a body 250 tall gets its bar at 190.5 and not 255.
void Enemy::placeLifeBar() {
    float y = getRect().size.height + 5;
    if (const BattleHud* hud = BattleHud::running()) {
        const float halfBar = lifeBar_->getContentSize().height * lifeBar_->getScaleY() * 0.5f;
        y = std::min(y, hud->fieldTop() - kLifeBarMargin - halfBar - getPositionY());
    }
    lifeBar_->setPositionY(y);
}

// Each hit starts the fade over from full opacity. A life of 30 out of 120 shows 25 percent, and a
// full life of 0 shows an empty bar instead of dividing by zero.
void Enemy::showLifeMeter() {
    placeLifeBar();
    lifeBar_->stopAllActions();
    lifeBar_->setOpacity(255);
    lifeBar_->setPercentage(fullLife_ != 0 ? lifeMeter_ / static_cast<float>(fullLife_) * 100 : 0);
    replayAction(lifeBar_.get(), barFade_.get());
}

// The position is the middle of the body's lower edge. At x 1000, with scale 0.5 and width 200,
// the box runs from 950 to 1050.
Rect Enemy::getRect() const {
    float s = skeleton_ ? skeleton_->getScale() : scale_;
    Size c = skeleton_ ? skeleton_->getContentSize() : size_;
    Vec2 p = getPosition();
    return {p.x - s * c.width * 0.5f, p.y, s * c.width, s * c.height};
}

// The seed is the clock in whole seconds, so calls within the same second give the same height. n
// runs from 1 to 7, and both 1 and 2 give 0.2: on a screen 1000 high the result lies between 200
// and 700.
float Enemy::getRandomHeight() const {
    srand48(static_cast<long>(Clock::nowSeconds()));
    long n = lrand48() % 7 + 1;
    double h = static_cast<double>(Util::screenSize().height);
    return static_cast<float>(n <= 1 ? h * 0.2 : h * (static_cast<double>(n) * 0.1));
}

// Holds only the skeleton; the enemy's own timers and movement are not touched here.
void Enemy::pauseActions() {
    if (skeleton_) skeleton_->pause();
}

void Enemy::resumeActions() {
    if (skeleton_) skeleton_->resume();
}

const char* Enemy::stateName(int state) {
    // The order must follow the state enum, whose values index this table.
    static const char* const kNames[] = {"lifeless", "moving", "attacking", "freeze", "bewitched", "dead"};
    return state >= 0 && state <= 5 ? kNames[state] : "unknown";
}

std::string Enemy::printState() const {
    return stateName(state_);
}

// The format must hold one integer placeholder, filled from 1 up to count. Pictures that do not
// load are skipped, so the animation may be shorter. 20 frames a second give 0.05 s per frame; a
// rate of zero or less falls back to 0.1 s.
Animation* Enemy::createAnimation(const std::string& format, int count, float framesPerSecond) {
    std::vector<SpriteFrame*> frames;
    char name[256];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(name, sizeof name, format.c_str(), i);
        if (Texture2D* t = TextureCache::getInstance().addImage(name))
            if (SpriteFrame* f = SpriteFrame::create(t, Rect(0, 0, 200, 200))) frames.push_back(f);
    }
    return Animation::create(frames, framesPerSecond > 0 ? 1.0f / framesPerSecond : 0.1f);
}
