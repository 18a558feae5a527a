#include "hud/GameHUD.h"

#include <algorithm>

#include "battle/DefenderMain.h"
#include "battle/HitFlash.h"
#include "battle/Shake.h"
#include "common/BattleJournal.h"
#include "common/GameConfig.h"
#include "common/SceneFactory.h"
#include "common/Sound.h"
#include "common/Tuning.h"
#include "common/Util.h"
#include "core/Game.h"
#include "economy/Currency.h"
#include "economy/Ledger.h"
#include "economy/StoreEngine.h"
#include "engine/action/ActionReplay.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "engine/text/StringFormat.h"
#include "engine/ui/Helper.h"
#include "engine/ui/LayoutLoader.h"
#include "hud/FlyingCoins.h"
#include "hud/LightningStrike.h"
#include "progression/LevelManager.h"
#include "services/store/StoreService.h"

using namespace engine;
using engine::ui::Helper;
using engine::ui::LayoutLoader;
using engine::ui::LoadingBar;
using engine::ui::Widget;

const GameHUD::Slot GameHUD::kSlots[kSlotCount] = {
    {ICE, &GameConfig::iceAchievementId},
    {IDOL, &GameConfig::idolAchievementId},
    {FIREBALL, &GameConfig::fireballAchievementId},
    {LIGHTNING, nullptr},
};
static_assert(GameHUD::kSlotCount == Tuning::kPowerUpSlots);

int GameHUD::rechargeFrames(int slot) {
    return Tuning::current().powerUps.slots[static_cast<std::size_t>(slot)].rechargeFrames;
}

int GameHUD::opensAboveLevelCode(int slot) {
    return Tuning::current().powerUps.slots[static_cast<std::size_t>(slot)].opensAboveLevelCode;
}

namespace {
constexpr const char* kLayoutFile = "GameHUD.csb";
constexpr const char* kTick = "tick";
constexpr const char* kPurse = "purse";
constexpr int kFlyingCoinsZ = 5;   // over the HUD's widgets, under its dialogs
constexpr int kCountInFrames = 8;  // the counter closes this share of the gap each frame
constexpr float kPulseSeconds = 0.2f;
constexpr float kPulseGrowth = 0.3f;
const Color3B kUncharged{128, 128, 128};
const Color3B kCharged{255, 255, 255};
const Color3B kBossAhead{120, 120, 120};

constexpr float kIndicatorScale = 4.0f;
constexpr float kExplosionScale = 2.0f;
constexpr int kEffectsZ = -5;
constexpr int kSightZ = 4;  // over the field and its effects, under the flying cowries and dialogs
constexpr const char* kSightPicture = "sight.png";
constexpr float kFireballFall = 0.25f;  // from above the screen to the drop point
// Equal to kFireballFall, so the explosion begins as the fireball arrives; change the two
// together.
constexpr float kExplosionAt = 0.25f;
constexpr float kStrikeAt = 0.75f;
constexpr float kFireballStartDx = -500;
constexpr float kFireballStartAbove = 50;
constexpr float kShakeStrength = 30;
constexpr float kExplosionShake = 0.45f;
constexpr float kLightningShake = 0.65f;
constexpr float kAlertSpeed = 0.5f;
constexpr float kTopBand = 0.9f;

// Sound names made once, before the fight: a name built when the slot charges would allocate
// in the middle of it.
const std::string& soundName(int which) {
    static const std::string kNames[] = {"sound/powerupsoundfull.aac", "sound/explosion.aac",
                                         "sound/coin.aac"};
    return kNames[which];
}
// The values index kNames in soundName(), so both lists must keep the same order.
enum Sound { kChargedSound, kExplosionSound, kCoinSound };
void playEffect(int which) {
    AudioEngine::getInstance()->playEffect(soundName(which), false, 1.0f, 0.0f, 1.0f);
}
}  // namespace

void GameHUD::attachToBattles() {
    BattleHud::setMaker([](Game& game) -> engine::Node* { return GameHUD::create(game); });
}

GameHUD::GameHUD(Game& game) : game_(game) {}

GameHUD::~GameHUD() {
    // A HUD that never left the stage through onExit must not leave the bridge pointing at it.
    removeBridgeCallbacks();
    // The listener's callback captures this, so it has to be removed before the HUD is gone.
    if (balanceListener_)
        Director::getInstance()->getEventDispatcher()->removeEventListener(balanceListener_.get());
}

Node* GameHUD::createGameScene() {
    Node* node = LayoutLoader::createNode(kLayoutFile);
    if (!node) log("%s", "couldnt load csb");
    return node;
}

bool GameHUD::init() {
    if (!Layer::init()) return false;

    // What the player asked for in the settings: larger text, no shaking or flashes, cues beyond
    // colour, captions.
    options_ = PlayerOptions::read(game_.settings());
    Label::setTextScale(options_.textScale());
    Shake::setShare(options_.reducedMotion ? 0.0f : 1.0f);
    HitFlash::setEnabled(!options_.reducedMotion);

    touchListener_ = EventListenerTouchOneByOne::createFor(this, true);
    // Only the charged slots take touches: the buttons under the HUD stay within the focus's reach.
    touchListener_->wouldClaim = [this](Vec2 world) { return slotTakingTouchAt(world) >= 0; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        touchListener_.get(), this);
    setKeyboardEnabled(true);

    fieldTop_ = Util::screenSize().height;
    ui::LoadedLayout layout = LayoutLoader::load(kLayoutFile);
    if (!layout) {
        // Nothing of the HUD can work without its widgets; the battle still plays under an empty layer.
        log("%s", "couldnt load csb");
        return true;
    }
    hudNode = layout.root;
    hudTimeline_ = layout.timeline;
    addChild(hudNode.get(), -1);
    hudNode->runAction(hudTimeline_.get());
    // The band of bars and counters along the top: whatever reaches the top tenth of the screen.
    const float bandFrom = fieldTop_ * kTopBand;
    for (Node* n : hudNode->getChildren()) {
        const Rect box = n->getBoundingBox();
        if (n->isVisible() && box.getMaxY() >= bandFrom) fieldTop_ = std::min(fieldTop_, box.getMinY());
    }

    LevelManager* levels = &game_.levels();
    levelCode = levels->getPresentWorldID() * 10 + levels->getPresentLevelID();

    wallBar = Helper::seekByName<LoadingBar>(hudNode.get(), "wall_loadingbar");
    for (int i = 0; i < kSlotCount; ++i) {
        const std::size_t s = static_cast<std::size_t>(i);
        char name[32];
        std::snprintf(name, sizeof name, "slot%d_bar", i + 1);
        slotBars[s] = Helper::seekByName<LoadingBar>(hudNode.get(), name);
        if (slotBars[s])
            slotBars[s]->setEnabled(levelCode > opensAboveLevelCode(i));
        else
            log("GameHUD: %s is missing from %s", name, kLayoutFile);
    }

    levelLabel = Helper::seekByName<ui::Text>(hudNode.get(), "level_label");
    cowriesLabel = Helper::seekByName<ui::Text>(hudNode.get(), "cowries_label");
    goldLabel = Helper::seekByName<ui::Text>(hudNode.get(), "gold_label");
    if (levelLabel)
        levelLabel->setString(
            formatString("%d-%d", levels->getPresentWorldID(), levels->getPresentLevelID()));
    // The widest number first, so a counter that gains a digit in the fight has its room already.
    for (ui::Text* t : {cowriesLabel, goldLabel})
        if (t) t->setString("-2147483648");
    readBalances();
    balanceListener_ = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        store::StoreService::EVENT_CURRENCY_BALANCE_CHANGED, [this](EventCustom* e) {
            const auto* change = static_cast<const store::StoreService::BalanceChange*>(e->getUserData());
            if (!change) return readBalances();
            if (change->itemId == currency::kCoins) coins_ = change->balance;
            if (change->itemId == currency::kGold) gold_ = change->balance;
        });
    shownCoins_ = coins_;
    refreshCurrencies();
    coinsAtStart_ = coins_;
    goldAtStart_ = gold_;

    pauseButton = Helper::seekByName<ui::Button>(hudNode.get(), "pause_button");
    resumeButton = Helper::seekByName<ui::Button>(hudNode.get(), "resume_button");
    for (ui::Button* b : {pauseButton, resumeButton})
        if (b)
            b->addTouchEventListener([this](Ref* sender, TouchEventType type) { pauseToggle(sender, type); });
    progressBar_ = Helper::seekByName<LoadingBar>(hudNode.get(), "progress_bar");
    progressBoss_ = Helper::seekNodeByName(hudNode.get(), "progress_boss");
    pausePanel_ = std::make_unique<PausePanel>(
        hudNode.get(), game_, [this](PausePanel::Leave how) { leaveBattle(how); },
        [this] {
            DefenderMain* b = battle();
            return b && b->hasProgress();
        });
    showPausePanel(false);
    // In the fight the keys and the controller aim the sight; Escape, or the controller's Start or
    // B, pauses. Only the pause panel's buttons take the focus, while paused.
    if (pauseButton) pauseButton->setFocusable(false);

    for (int i = 0; i < kSlotCount; ++i) {
        const std::size_t s = static_cast<std::size_t>(i);
        char name[32];
        std::snprintf(name, sizeof name, "powerup_slot%d", i + 1);
        slots[s] = Helper::seekWidgetByName(hudNode.get(), name);
        if (!slots[s]) {
            log("GameHUD: %s is missing from %s", name, kLayoutFile);
            continue;
        }
        slots[s]->setColor(kUncharged);
        slots[s]->setFocusable(false);  // picked by number or shoulder button, dragged to the sight
        if (i > 0) {
            // A locked slot says so plainly.
            if (Node* lock = slots[s]->getChildByName("lock"))
                lock->setVisible(!(slotBars[s] && slotBars[s]->isEnabled()));
        }
    }

    scheduleTick();

    dragIndicator = Sprite::create("circle.png");
    if (!dragIndicator) dragIndicator = Sprite::create();
    dragIndicator->setScale(kIndicatorScale);
    dragIndicator->setVisible(false);
    addChild(dragIndicator.get());
    fireballParticles = ParticleSystem::create("Fireballeffect.plist");
    if (fireballParticles) {
        fireballParticles->setScale(1.0f);
        fireballParticles->stopSystem();
        addChild(fireballParticles.get(), kEffectsZ);
    }
    explosionParticles = ParticleSystem::create("Explosioneffect.plist");
    if (explosionParticles) {
        explosionParticles->setScale(kExplosionScale);
        explosionParticles->stopSystem();
        addChild(explosionParticles.get(), kEffectsZ);
    }
    lightning_ = LightningStrike::create();
    if (lightning_) {
        lightning_->setFlashes(!options_.reducedMotion);
        addChild(lightning_.get(), kEffectsZ);
    }
    setUpCues();
    flyingCoins_ = FlyingCoins::create();
    if (flyingCoins_) {
        if ((purseIcon_ = hudNode->getChildByName("cowries_icon"))) {
            purseIconScale_ = purseIcon_->getScale();
            flyingCoins_->setPurse(
                convertToNodeSpace(purseIcon_->getParent()->convertToWorldSpace(purseIcon_->getPosition())));
        } else if (cowriesLabel) {
            flyingCoins_->setPurse(cowriesLabel->getPosition());
        }
        flyingCoins_->setOnLanding([this] {
            pursePulse_ = 1;
            playEffect(kCoinSound);
        });
        addChild(flyingCoins_.get(), kFlyingCoinsZ);
    }
    schedulePurse();
    soundName(kChargedSound);

    // The keyboard's and the controller's finger on the field: it shoots where it aims, and drags a
    // charged power-up from its slot to where it aims.
    sight_ = ui::StickPointer::create();
    sight_->setPicture(kSightPicture);
    sight_->setArea(Rect{0, 0, Util::screenSize().width, fieldTop_});
    sight_->dragSource = [this](int n) -> std::optional<Vec2> {
        const int slot = n - 1;
        if (slot < 0 || slot >= kSlotCount || !isCharged(slot) || !hudNode) return std::nullopt;
        const Rect box = slotBox(slot);
        return hudNode->convertToWorldSpace(Vec2{box.getMidX(), box.getMidY()});
    };
    addChild(sight_.get(), kSightZ);
    // Made once: the drop of a power-up is in the middle of the fight.
    fireballFall_ = MoveTo::create(kFireballFall, Vec2{});
    explosionShake_ = Shake::actionWithDuration(kExplosionShake, kShakeStrength);
    lightningShake_ = Shake::actionWithDuration(kLightningShake, kShakeStrength);

    if (!game_.store().getDecision(StoreEngine::kNotNewUser)) setUpTutorial();
    registerBridgeCallbacks();

    srand48(static_cast<long>(Clock::nowSeconds()));

    if (Autopilot* autopilot = game_.autopilot()) autopilot->hudMade(*this);
    return true;
}

// The destructor makes the same call again, so removing the callbacks has to be harmless the
// second time.
void GameHUD::onExit() {
    removeBridgeCallbacks();
    Layer::onExit();
}

// The cast gives null when there is no game layer or it is of another type, so callers must test
// the result.
DefenderMain* GameHUD::battle() const {
    return dynamic_cast<DefenderMain*>(Util::gameLayer());
}

// The check matters on resume: a battle paused by something other than the HUD comes back through
// pauseToggle() with this schedule still running.
void GameHUD::scheduleTick() {
    if (!isScheduled(kTick)) schedule([this](float dt) { tick(dt); }, kTick);
}

void GameHUD::schedulePurse() {
    if (!isScheduled(kPurse)) schedule([this](float dt) { updatePurse(dt); }, kPurse);
}

void GameHUD::updatePurse(float dt) {
    if (captionLeft_ > 0 && (captionLeft_ -= dt) <= 0 && captionNode_) captionNode_->setVisible(false);
    if (flyingCoins_) flyingCoins_->step(dt);
    const int target = coins_ - (flyingCoins_ ? flyingCoins_->owed() : 0);
    if (shownCoins_ < target)
        shownCoins_ += std::max(1, (target - shownCoins_) / kCountInFrames);
    else
        shownCoins_ = target;  // spent: no counting down
    if (purseIcon_) {
        pursePulse_ = std::max(0.0f, pursePulse_ - dt / kPulseSeconds);
        purseIcon_->setScale(purseIconScale_ * (1 + kPulseGrowth * pursePulse_));
    }
    refreshCurrencies();
}

// Only starts the flight; coins_ itself changes when the store announces the new balance. The
// point is converted from world space to this layer's, the parent space launch() works in.
void GameHUD::coinsPaid(Vec2 from, int coins) {
    if (flyingCoins_) flyingCoins_->launch(convertToNodeSpace(from), coins);
}

void GameHUD::readBalances() {
    StoreEngine* store = &game_.store();
    coins_ = store->getItem(currency::kCoins);
    gold_ = store->getItem(currency::kGold);
}

void GameHUD::refreshCurrencies() {
    // It runs every frame: a purse is written out only when it has moved since it last was.
    auto show = [](ui::Text* label, int value, std::optional<int>& shown) {
        if (!label || shown == value) return;
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        label->setString(text);
        shown = value;
    };
    show(cowriesLabel, shownCoins_, labelledCoins_);
    show(goldLabel, gold_, labelledGold_);
}

bool GameHUD::isCharged(int slot) const {
    const std::size_t s = static_cast<std::size_t>(slot);
    return slotBars[s] && slotBars[s]->isEnabled() && counters[s] > static_cast<float>(rechargeFrames(slot));
}

Rect GameHUD::slotBox(int slot) const {
    Widget* w = slots[static_cast<std::size_t>(slot)];
    if (!w || !hudNode) return {};
    Rect box = w->getBoundingBox();
    Node* parent = w->getParent();
    if (parent == hudNode.get()) return box;
    // A slot nested deeper in the layout: its box through the world into the HUD node.
    Vec2 lo = hudNode->convertToNodeSpace(parent->convertToWorldSpace(box.origin));
    // Converting two opposite corners carries any scale of the parents into the size; this holds
    // as long as no parent is rotated or mirrored.
    Vec2 hi = hudNode->convertToNodeSpace(
        parent->convertToWorldSpace(Vec2{box.origin.x + box.size.width, box.origin.y + box.size.height}));
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void GameHUD::tick(float) {
    for (float& c : counters) c += 1;
    for (int i = 0; i < kSlotCount; ++i) {
        const std::size_t s = static_cast<std::size_t>(i);
        if (!slotBars[s] || !slotBars[s]->isEnabled()) continue;
        const float threshold = static_cast<float>(rechargeFrames(i));
        if (counters[s] < threshold) {
            if (slots[s]) slots[s]->setColor(kUncharged);
            slotBars[s]->setPercent(counters[s] / threshold * 100);
            if (counters[s] == threshold - 1) {
                playEffect(kChargedSound);
                caption(kReadyCaption);
            }
        } else if (slots[s]) {
            slots[s]->setColor(kCharged);
        }
    }
    refreshCurrencies();
    if (options_.cues)
        for (int i = 0; i < kSlotCount; ++i)
            if (Node* badge = readyBadges_[static_cast<std::size_t>(i)]) badge->setVisible(isCharged(i));
    DefenderMain* b = battle();
    showProgress(b);
    if (b && b->isArmed() && !b->isGameOver() && !b->isPaused()) ++battleFrames_;
    if (b && b->isGameOver()) {
        if (pauseButton) pauseButton->setVisible(false);
        showPausePanel(false);
        unschedule(kTick);
    }
}

void GameHUD::showProgress(const DefenderMain* b) {
    const LevelData* level = b ? b->getLevelData() : nullptr;
    if (!level) return;
    const float weight = level->getLevelDifficulty();
    const float done = weight > 0 ? std::clamp(1 - b->getWeightRemaining() / weight, 0.0f, 1.0f) : 1;
    if (progressBar_) progressBar_->setPercent(done * 100);
    if (!progressBoss_) return;
    // A level a boss closes shows it where the waves end, lit once it is on its way.
    progressBoss_->setVisible(level->isBigGuy());
    const bool coming = b->isBossCalled() || b->isBossOut();
    const Color3B shade = coming ? kCharged : kBossAhead;
    if (progressBoss_->getColor() != shade) progressBoss_->setColor(shade);
}

int GameHUD::slotTakingTouchAt(Vec2 world) const {
    DefenderMain* b = battle();
    if (paused || (b && b->isGameOver()) || !hudNode) return -1;
    const Vec2 at = hudNode->convertToNodeSpace(world);
    for (int i = 0; i < kSlotCount; ++i)
        if (isCharged(i) && slotBox(i).containsPoint(at)) return i;
    return -1;
}

bool GameHUD::onTouchBegan(Touch* touch, Event*) {
    const int i = slotTakingTouchAt(touch->getLocation());
    if (i >= 0) {
        const std::size_t s = static_cast<std::size_t>(i);
        dragging = true;
        // Recharging restarts at the pick, not at the release; a drop that cannot act gives the
        // charge back.
        pickedSlot_ = i;
        chargeAtPick_ = counters[s];
        counters[s] = 0;
        selectedPowerUp = kSlots[s].powerUp;
        dragIndicator->setPosition(touch->getLocation());
        dragIndicator->setVisible(true);
        return true;
    }
    return false;
}

void GameHUD::onTouchMoved(Touch* touch, Event*) {
    log("Touch Moved called");
    if (dragging) dragIndicator->setPosition(touch->getLocation());
}

void GameHUD::onTouchEnded(Touch* touch, Event*) {
    log("Touch Ended called");
    if (!dragging) return;
    log("Touch Ended called");
    dragging = false;
    dragIndicator->setVisible(false);

    const Vec2 point = touch->getLocation();
    const std::size_t picked = static_cast<std::size_t>(pickedSlot_);
    if (!canActAt(point)) {
        // Off the field or on the top bar it would strike nothing: the power-up goes back to its
        // slot, still charged.
        log("GameHUD: the power-up was dropped where it cannot act; back in its slot");
        counters[picked] += chargeAtPick_;
        return;
    }
    ++powerUpsUsed_;
    if (kSlots[picked].achievement)
        game_.ledger().bookPowerUpPick((game_.config().*kSlots[picked].achievement)());
    DefenderMain* b = battle();
    switch (selectedPowerUp) {
        case FIREBALL:
            dropPoint = point;
            if (fireballParticles) {
                fireballParticles->resetSystem();
                fireballParticles->setPosition(point.x + kFireballStartDx,
                                               Util::screenSize().height + kFireballStartAbove);
                fireballFall_->init(kFireballFall, dropPoint);
                replayAction(fireballParticles.get(), fireballFall_.get());
            }
            scheduleOnce([this](float dt) { callExplosion(dt); }, kExplosionAt, "callExplosion");
            scheduleOnce([this](float dt) { callFirePowerUp(dt); }, kStrikeAt, "callFirePowerUp");
            break;
        case LIGHTNING:
            if (lightning_) lightning_->strike(point);
            shakeBattle(lightningShake_.get());
            if (b) b->firePowerUp(point, LIGHTNING);
            break;
        case ICE:
        case IDOL:
            if (b) b->firePowerUp(point, selectedPowerUp);
            break;
    }
}

bool GameHUD::canActAt(Vec2 point) const {
    const Size screen = Util::screenSize();
    return point.x >= 0 && point.x <= screen.width && point.y >= 0 && point.y < fieldTop_;
}

void GameHUD::onTouchCancelled(Touch* touch, Event* event) {
    // A touch the system takes away still drops the power-up where the finger was.
    onTouchEnded(touch, event);
}

void GameHUD::shakeBattle(Shake* shake) {
    // Shakes that overlap on the layer (the other power-up's, a boss's strike) share its rest place.
    replayAction(Util::gameLayer(), shake);
}

void GameHUD::callExplosion(float) {
    if (fireballParticles) fireballParticles->stopSystem();
    if (explosionParticles) {
        explosionParticles->resetSystem();
        explosionParticles->setPosition(dropPoint);
    }
    playEffect(kExplosionSound);
    shakeBattle(explosionShake_.get());
}

void GameHUD::callFirePowerUp(float) {
    // The explosion stops emitting in the same call that delivers the strike. The battle is looked
    // up now, not at the drop, as it may have gone in between.
    if (explosionParticles) explosionParticles->stopSystem();
    // The strike lands where this fireball was dropped.
    if (DefenderMain* b = battle()) b->firePowerUp(dropPoint, FIREBALL);
}

void GameHUD::setWallPercentage(float percent) {
    log("GameHUD: wall at %f%%", static_cast<double>(percent));
    if (wallBar) wallBar->setPercent(percent);
    if (percent < wallShown_) caption(kWallCaption);
    wallShown_ = percent;
    if (wallPercent_ && options_.cues) {
        char text[16];
        std::snprintf(text, sizeof text, "%d%%", static_cast<int>(std::max(0.0f, percent) + 0.5f));
        if (wallPercent_->getString() != text) wallPercent_->setString(text);
    }
}

void GameHUD::setUpCues() {
    if (!hudNode) return;
    captionNode_ = Helper::seekNodeByName(hudNode.get(), "caption");
    captionLabel_ = Helper::seekByName<ui::Text>(hudNode.get(), "caption_label");
    wallPercent_ = Helper::seekByName<ui::Text>(hudNode.get(), "wall_percent");
    if (wallPercent_) wallPercent_->setVisible(options_.cues);
    if (!options_.cues) return;
    // A charged slot says so with a tick as well as by turning from grey to white.
    for (int i = 0; i < kSlotCount; ++i) {
        ui::Widget* slot = slots[static_cast<std::size_t>(i)];
        Sprite* tick = slot ? Sprite::create(kReadyPicture) : nullptr;
        if (!tick) continue;
        const Size size = slot->getContentSize();
        tick->setName("ready");
        tick->setScale(kReadyScale);
        tick->setPosition(size.width * 0.85f, size.height * 0.85f);
        tick->setVisible(false);
        slot->addChild(tick, 2);
        readyBadges_[static_cast<std::size_t>(i)] = tick;
    }
}

void GameHUD::caption(const char* text) {
    if (!options_.captions || !captionNode_ || !captionLabel_) return;
    if (captionLabel_->getString() != text) captionLabel_->setString(text);
    captionNode_->setVisible(true);
    captionLeft_ = kCaptionSeconds;
}

void GameHUD::incoming() {
    log("GameHUD: incoming");
    caption(kBossCaption);
    if (!hudTimeline_) return;
    hudTimeline_->setTimeSpeed(kAlertSpeed);
    hudTimeline_->gotoFrameAndPlay(0, false);
}

void GameHUD::pauseToggle(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    DefenderMain* b = battle();
    const bool battlePaused = b ? b->isPaused() : paused;
    if (battlePaused) {
        log("Unpause the game...");
        scheduleTick();
        schedulePurse();
        if (lightning_) lightning_->resume();
        if (flyingCoins_) flyingCoins_->setVisible(true);
        if (sight_) sight_->setVisible(sight_->isShowing());
        paused = false;
    } else {
        log("Pause the game...");
        unschedule(kTick);
        unschedule(kPurse);
        if (lightning_) lightning_->pause();
        // Cowries stopped in the air would hang over the pause veil.
        if (flyingCoins_) flyingCoins_->setVisible(false);
        // So would the sight over the panel's buttons; it comes back where it was.
        if (sight_) sight_->setVisible(false);
        paused = true;
    }
    showPausePanel(paused);
    if (b) b->pause(paused);
}

void GameHUD::showPausePanel(bool shown) {
    if (resumeButton) resumeButton->setVisible(shown);
    if (pausePanel_) pausePanel_->show(shown);
}

void GameHUD::holdBattle() {
    DefenderMain* b = battle();
    // pauseToggle() would resume a battle that is already paused, so that case has to be ruled out
    // first.
    if (paused || (b && (b->isPaused() || b->isGameOver()))) return;
    pauseToggle(this, TouchEventType::ENDED);
}

void GameHUD::onKeyReleased(EventKeyboard::KeyCode code, Event*) {
    if (code != EventKeyboard::KeyCode::KEY_ESCAPE && code != EventKeyboard::KeyCode::KEY_BACKSPACE) return;
    DefenderMain* b = battle();
    if (!hudNode || (b && b->wasLeft())) return;
    // Once the battle is over, Back is the main button of what is open: the offer's no, or the
    // end dialog's way on to the level page.
    if (b && b->isGameOver()) {
        if (openAdDialog()) return adsCallbackNo(this, TouchEventType::ENDED);
        if (endDialog_) next(this, TouchEventType::ENDED);
        return;
    }
    if (tutorialShowing()) return tutorialGotIt(this, TouchEventType::ENDED);
    if (pausePanel_ && pausePanel_->back()) return;
    pauseToggle(this, TouchEventType::ENDED);
}

void GameHUD::leaveBattle(PausePanel::Leave how) {
    DefenderMain* b = battle();
    if (b) b->leaveBattle();
    if (how == PausePanel::Leave::Restart) return replaceWith(scene_names::kBattle);
    goToMap();
}

void GameHUD::goToMap() {
    // The menus' music again, as on the map's own way in.
    auto* audio = AudioEngine::getInstance();
    audio->stopBackgroundMusic(false);
    audio->playBackgroundMusic(kMenuMusic, true);
    // The map the battle was reached from, with the menu under it; or a map in the battle's place.
    auto* director = Director::getInstance();
    const auto& stack = director->getSceneStack();
    for (std::size_t i = stack.size(); i-- > 0;)
        if (stack.at(i)->getName() == scene_names::kWorldSelect) return director->popToSceneStackLevel(i + 1);
    replaceWith(scene_names::kWorldSelect);
}

void GameHUD::replaceWith(const char* sceneName) {
    // The scenes that follow a battle sit a storey above the HUD, or beside it: reached by name.
    Scene* next = game_.scenes().create(sceneName);
    if (!next) {
        log("GameHUD: there is no %s scene to go to", sceneName);
        return;
    }
    Director::getInstance()->replaceScene(next);
}
