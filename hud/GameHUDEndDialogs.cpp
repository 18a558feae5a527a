/*
 * Closes a battle on screen and acts on what the player picks next. victory and breach both
 * journal the battle first, then load a dialog through openDialog, attach its buttons with wire
 * and keep it in endDialog_, with the button that goes on in endDialogNext_. The ad offer runs
 * apart from these: showAdDialog toggles the pause and opens a named dialog, and an answer that
 * closes it, from the no button or from the Java bridge, counts only while that dialog is visible.
 * The bridge callbacks carry this HUD as their target, so removeBridgeCallbacks has to undo
 * registerBridgeCallbacks.
 */
#include "hud/GameHUD.h"

#include <algorithm>

#include "battle/DefenderMain.h"
#include "common/SceneFactory.h"
#include "core/Game.h"
#include "economy/Currency.h"
#include "economy/GameManager.h"
#include "economy/StoreEngine.h"
#include "economy/UpgradeLadder.h"
#include "engine/base/Log.h"
#include "engine/node/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/text/StringFormat.h"
#include "engine/ui/Helper.h"
#include "engine/ui/LayoutLoader.h"

using namespace engine;
using engine::ui::Helper;
using engine::ui::LayoutLoader;
using engine::ui::Widget;

// The end of the battle: the victory and breach dialogs, and the offer to watch an ad to go on.

namespace {
// The child name by which openAdDialog finds what showAdDialog added.
constexpr const char* kAdsName = "ads";
constexpr float kResumeAfterAd = 1.0f;
constexpr int kDialogOpenFrames = 15;
}  // namespace

// --- end of the battle -----------------------------------------------------------------------------

void GameHUD::wire(Node* root, const char* widgetName, void (GameHUD::*handler)(Ref*, TouchEventType)) {
    // A missing widget is logged and passed over, so a layout that lacks one button still opens
    // with the others working.
    Widget* w = Helper::seekWidgetByName(root, widgetName);
    if (!w) {
        log("GameHUD: %s has no %s", root->getName().c_str(), widgetName);
        return;
    }
    // Each touch phase is passed on; the handlers in this file wait for ENDED themselves, so a
    // press alone does nothing.
    w->addTouchEventListener(
        [this, handler](Ref* sender, TouchEventType type) { (this->*handler)(sender, type); });
}

// Loads a layout, adds it at kDialogZ and plays its opening once, from frame 0 to 15. Null means
// the layout could not be loaded and nothing was added; the callers stop there.
Node* GameHUD::openDialog(const std::string& file, const std::string& name) {
    ui::LoadedLayout dialog = LayoutLoader::load(file);
    if (!dialog) {
        log("%s", "couldnt load csb");
        return nullptr;
    }
    // Only the ad offer passes a name, because it is looked up again among the children; the end
    // dialogs are kept in endDialog_ instead.
    if (name.empty())
        addChild(dialog.root, kDialogZ);
    else
        addChild(dialog.root, kDialogZ, name);
    dialog.root->runAction(dialog.timeline);
    dialog.timeline->play(0, kDialogOpenFrames, false);
    return dialog.root;
}

// The journal comes before the dialog, so the battle is recorded even when Victory.csb cannot be
// loaded.
void GameHUD::victory(const VictoryPayout& paid) {
    log("GameHUD: victory pays %d coins and %d gold", paid.coins, paid.gold);
    journalBattle(true);

    Node* dialog = openDialog("Victory.csb", "");
    if (!dialog) return;
    endDialog_ = dialog;
    wire(dialog, "ContinueBtn", &GameHUD::next);
    wire(dialog, "FreeBtn", &GameHUD::store);
    // Looked up a second time because wire returns nothing; null when the layout has no such
    // button.
    endDialogNext_ = Helper::seekWidgetByName(dialog, "ContinueBtn");
    auto setText = [dialog](const char* label, int value) {
        if (auto* t = Helper::seekByName<ui::Text>(dialog, label))
            t->setString(formatString("+%d", value));
        else
            log("GameHUD: Victory.csb has no %s", label);
    };
    setText("level_score", paid.levelCoins);
    setText("wall_score", paid.wallBonus);
    setText("gold_score", paid.gold);
    sumUp(dialog, paid);
}

// Earnings are the balance now less the balance at the start, so the payout must already be
// credited when this runs. A label missing here is passed over without the log line that victory
// writes.
void GameHUD::sumUp(Node* dialog, const VictoryPayout& paid) {
    // The battle in a few numbers: its stars, kills and wall left, and everything it earned, the
    // kills' coins with the payout.
    auto show = [dialog](const char* label, const std::string& text) {
        if (auto* t = Helper::seekByName<ui::Text>(dialog, label)) t->setString(text);
    };
    DefenderMain* b = battle();
    const float wallLeft =
        b && b->getWall() ? std::clamp(b->getWall()->getLifePercentage(), 0.0f, 100.0f) : 0;
    show("kills_score", formatString("%d", b ? b->getKills() : 0));
    // Adding a half before the cast rounds to the nearest whole percent: 66.5 shows as 67%, 66.4
    // as 66%.
    show("wall_left", formatString("%d%%", static_cast<int>(wallLeft + 0.5f)));
    StoreEngine* store = &game_.store();
    // A balance below the starting one shows as +0, not as a negative number.
    show("coins_earned", formatString("+%d", std::max(0, store->getItem(currency::kCoins) - coinsAtStart_)));
    show("gold_earned", formatString("+%d", std::max(0, store->getItem(currency::kGold) - goldAtStart_)));
    // With 2 stars, star1 and star2 get kStarPicture and star3 gets kNoStarPicture.
    for (int star = 1; star <= 3; ++star)
        if (auto* s = Helper::seekByName<Sprite>(dialog, formatString("star%d", star)))
            s->setTexture(star <= paid.stars ? kStarPicture : kNoStarPicture);
    if (Node* best = Helper::seekNodeByName(dialog, "best_stars")) best->setVisible(paid.bestStars);
}

void GameHUD::breach() {
    log("GameHUD: breach");
    journalBattle(false);
    Node* dialog = openDialog("Breach.csb", "");
    if (!dialog) return;
    endDialog_ = dialog;
    wire(dialog, "continueBtn", &GameHUD::next);
    wire(dialog, "amouryBtn", &GameHUD::store);
    wire(dialog, "retryBtn", &GameHUD::tryAgain);
    endDialogNext_ = Helper::seekWidgetByName(dialog, "continueBtn");
}

void GameHUD::tryAgain(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    // The level the battle fought: a replay stays chosen until the level page is built again.
    replaceWith(scene_names::kBattle);
}

// Records one entry, under autopilot only. It reads the live battle, so it must run before the
// scene is replaced; with no battle, the fields that need one stay at zero or at the entry's
// defaults.
void GameHUD::journalBattle(bool won) {
    if (!game_.autopilot()) return;
    DefenderMain* b = battle();
    StoreEngine* store = &game_.store();
    GameManager::Entities* entities = &game_.upgrades();
    BattleJournal::Entry e;
    // The code is world x 10 + level, so 2-10 reads 30.
    e.world = (levelCode - 1) / 10;
    // Taking off 1 first keeps level 10 in its own world: code 30 gives world 29 / 10 = 2 and
    // level 29 % 10 + 1 = 10, where dividing 30 itself would give world 3.
    e.level = (levelCode - 1) % 10 + 1;
    e.won = won;
    e.frames = battleFrames_;
    e.wallPercent = b && b->getWall() ? std::max(0.0f, b->getWall()->getLifePercentage()) : 0;
    if (b && b->getLevelData()) {
        const float weight = b->getLevelData()->getLevelDifficulty();
        // The share of the level's weight already gone, held to 0..1: weight 200 with 50 remaining
        // gives 0.75. A level without weight counts as cleared.
        const float killed = weight > 0 ? std::clamp(1 - b->getWeightRemaining() / weight, 0.0f, 1.0f) : 1;
        e.progress = 100 * killed;
        if (b->getLevelData()->isBigGuy()) {
            const Enemy* boss = b->isBossOut() ? b->getBoss() : nullptr;
            // A boss that is not out counts as unhurt. Otherwise 300 left of a full life of 400
            // gives 0.25, and a boss with no full life to divide by counts as 1.
            const float hurt = !boss ? 0
                               : boss->getFullLife() > 0
                                   ? std::clamp(1 - boss->getLifeMeter() / boss->getFullLife(), 0.0f, 1.0f)
                                   : 1;
            // Half the points come from the weight and half from the boss: 0.8 killed and 0.5 hurt
            // give 40 + 25 = 65. A win grants the boss's half in full, whatever its meter reads.
            e.progress = 50 * killed + 50 * (won ? 1 : hurt);
        }
    }
    e.coinsBefore = coinsAtStart_;
    e.coinsAfter = store->getItem(currency::kCoins);
    e.goldBefore = goldAtStart_;
    e.goldAfter = store->getItem(currency::kGold);
    e.powerUps = powerUpsUsed_;
    e.shots = b ? b->getShotsFired() : 0;
    for (const UpgradeLadder::Thing& thing : UpgradeLadder::kThings)
        if (thing.inBattle) e.addUpgrade(thing.name, entities->getUpgradeIndex(thing.key));
    // Measured in the director's frames, not in clock time.
    e.at = static_cast<long long>(Director::getInstance()->getTotalFrames());
    if (b) {
        e.wave = b->getWavesSent();
        e.bossOut = b->isBossOut();
        // Enemy types count from 1 and the array from 0, hence the t - 1.
        if (const Wall* wall = b->getWall())
            for (int t = 1; t <= BattleJournal::kEnemyTypes; ++t)
                e.wallTakenBy[static_cast<std::size_t>(t - 1)] = wall->lifeTakenBy(t);
    }
    game_.journal().record(e);
}

// When the landing page cannot be made the dialog stays up, and the button can be pressed again.
void GameHUD::next(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    // The landing page sits a storey above the HUD: it is reached by name.
    Scene* landing = game_.scenes().create(scene_names::kLanding);
    if (!landing) {
        log("GameHUD: there is no landing page to go on to");
        return;
    }
    Director::getInstance()->replaceScene(landing);
}

void GameHUD::store(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    // Opened from the battle, the armoury goes on to a new landing page when it is left.
    Scene* armoury = game_.scenes().create(scene_names::kMarketAfterBattle);
    if (!armoury) {
        log("GameHUD: there is no armoury to go to");
        return;
    }
    Director::getInstance()->replaceScene(armoury);
}

// --- the continue offer ----------------------------------------------------------------------------

Node* GameHUD::openAdDialog() const {
    // Hidden is closed: an answer that comes after the offer was declined or answered changes nothing.
    Node* ads = getChildByName(kAdsName);
    return ads && ads->isVisible() ? ads : nullptr;
}

void GameHUD::showAdDialog() {
    // A second call while the offer is up would toggle the pause once more.
    if (openAdDialog()) return;
    // An answered offer is only hidden and still holds the name, so it is removed before a new one
    // takes that name.
    removeChildByName(kAdsName);
    pauseToggle(this, TouchEventType::ENDED);
    Node* dialog = openDialog("ShowAds.csb", kAdsName);
    if (!dialog) return;
    wire(dialog, "yes_button", &GameHUD::adsCallbackYes);
    wire(dialog, "no_button", &GameHUD::adsCallbackNo);
}

// The offer stays open while the ad runs; awardPointsForAdView or noAwards closes it when the
// bridge answers.
void GameHUD::adsCallbackYes(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    launchAd();
}

void GameHUD::launchAd() {
    log("Show interstitial button pressed");
    JavaBridge::getInstance()->sendMessage("showInterstitial", {});
}

void GameHUD::adsCallbackNo(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    Node* ads = openAdDialog();
    if (!ads) return;
    // Hidden before the game ends, so a second tap or a late bridge answer finds no open offer.
    ads->setVisible(false);
    if (DefenderMain* b = battle()) b->gameOver(false);
}

void GameHUD::awardPointsForAdView(Node*, const BridgeParams*) {
    Node* ads = openAdDialog();
    if (!ads) return;
    ads->setVisible(false);
    // The battle comes back one second after the offer closes.
    scheduleOnce([this](float) { resumeFromGameOver(); }, kResumeAfterAd, "resumeFromGameOver");
}

// An ad that earns nothing ends the battle just as declining the offer does.
void GameHUD::noAwards(Node*, const BridgeParams*) {
    Node* ads = openAdDialog();
    if (!ads) return;
    ads->setVisible(false);
    if (DefenderMain* b = battle()) b->gameOver(false);
}

// The toggle here is the counterpart of the one in showAdDialog, and comes after the battle has
// been set going again.
void GameHUD::resumeFromGameOver() {
    if (DefenderMain* b = battle()) b->replayGame();
    pauseToggle(this, TouchEventType::ENDED);
}

void GameHUD::registerBridgeCallbacks() {
    JavaBridge* bridge = JavaBridge::getInstance();
    bridge->addCallback(
        kAwardGroup, kAwardCallback,
        [](Node* target, const BridgeParams* data) {
            // The bridge hands back a plain Node, so the cast finds the HUD again and a target of
            // another type is ignored.
            if (auto* hud = dynamic_cast<GameHUD*>(target)) hud->awardPointsForAdView(target, data);
        },
        this);
    bridge->addCallback(
        kNoAwardGroup, kNoAwardCallback,
        [](Node* target, const BridgeParams* data) {
            if (auto* hud = dynamic_cast<GameHUD*>(target)) hud->noAwards(target, data);
        },
        this);
    // Lets removeBridgeCallbacks do its work once per registration and nothing without one.
    bridgeRegistered_ = true;
}

void GameHUD::removeBridgeCallbacks() {
    if (!bridgeRegistered_) return;
    JavaBridge* bridge = JavaBridge::getInstance();
    bridge->removeGroup(kAwardGroup);
    bridge->removeGroup(kNoAwardGroup);
    bridgeRegistered_ = false;
}
