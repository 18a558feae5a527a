#include "selfplay/SelfPlayer.h"

#include <utility>

#include "battle/DefenderMain.h"
#include "common/BattleJournal.h"
#include "common/PlayerOptions.h"
#include "core/Game.h"
#include "economy/GameManager.h"
#include "economy/StoreEngine.h"
#include "engine/storage/SettingsStore.h"
#include "engine/text/StringFormat.h"
#include "engine/ui/Helper.h"
#include "hud/GameHUD.h"
#include "progression/LevelManager.h"
#include "scenes/IntroPopup.h"
#include "scenes/LandingPage.h"
#include "scenes/LevelInfo.h"
#include "scenes/Market.h"
#include "scenes/MenuScene.h"
#include "scenes/WorldSelect.h"
#include "selfplay/AutoPlayer.h"
#include "selfplay/Finger.h"
#include "selfplay/HudAutoPlayer.h"
#include "selfplay/SimulatedPlayer.h"
#include "selfplay/SkillDice.h"

using namespace engine;

namespace {
// What it buys, most useful first: the things the battle uses.
constexpr Market::ThingId kBuyingOrder[] = {Market::kArrow, Market::kWall, Market::kFireball, Market::kIce,
                                            Market::kIdol};
// What the card's button does when it is pressed.
void pressCard(Market& m, Market::ThingId id) {
    constexpr auto kPressed = Market::TouchEventType::ENDED;
    switch (id) {
        case Market::kSpear: m.upgradeSpear(&m, kPressed); break;
        case Market::kArrow: m.upgradeArrow(&m, kPressed); break;
        case Market::kSling: m.upgradeSling(&m, kPressed); break;
        case Market::kFireball: m.upgradeFire(&m, kPressed); break;
        case Market::kIce: m.upgradeIce(&m, kPressed); break;
        case Market::kIdol: m.upgradeIdol(&m, kPressed); break;
        case Market::kWall: m.upgradeWall(&m, kPressed); break;
        case Market::kThingCount: break;
    }
}

bool affordable(Game& game, Market::ThingId id) {
    return game.ledger().canAfford(Market::kThings[id].ladder);
}

bool anyAffordable(Game& game) {
    for (Market::ThingId id : kBuyingOrder)
        if (affordable(game, id)) return true;
    return false;
}

bool tapButton(Node& scene, const char* name) {
    Finger finger;
    return finger.tap(ui::Helper::seekWidgetByName(&scene, name));
}
}  // namespace

SelfPlayer::SelfPlayer(Game& game, SelfPlayOptions options) : game_(game), options_(std::move(options)) {
    game_.setAutopilot(this);
    // A player who plays with the assist mode turns it on in the settings, as anyone would.
    if (options_.player.assistPercent < 100)
        game_.settings().setIntegerForKey(PlayerOptions::kAssistKey, options_.player.assistPercent);
    if (options_.player.buysByNeed && options_.adviceFd >= 0)
        advisor_ = std::make_unique<PurchaseAdvisor>(options_.adviceFd);
}

SelfPlayer::~SelfPlayer() {
    if (game_.autopilot() == this) game_.setAutopilot(nullptr);
}

void SelfPlayer::battleArmed(Node& battle) {
    auto* b = dynamic_cast<DefenderMain*>(&battle);
    // A simulated person plays from the HUD; the perfect self-player shoots from here.
    if (!b || !options_.player.perfect) return;
    auto player = std::make_shared<AutoPlayer>(*b);
    battle.schedule([player](float) { player->step(); }, "autoplay");
}

void SelfPlayer::hudMade(Node& hud) {
    auto* h = dynamic_cast<GameHUD*>(&hud);
    if (!h) return;
    if (options_.player.perfect) {
        auto player = std::make_shared<HudAutoPlayer>(*h, options_.campaign);
        hud.schedule([player](float) { player->step(); }, "autoplay");
        return;
    }
    // Each battle of a run has its own stream, all of them from the run's seed.
    const auto battle = static_cast<std::uint64_t>(game_.journal().battles());
    auto player = std::make_shared<SimulatedPlayer>(
        *h, options_.player, SkillDice::mix(options_.playerSeed, battle), options_.campaign);
    simulated_ = player;
    hud.schedule([player](float) { player->step(); }, "autoplay");
}

void SelfPlayer::sceneEntered(Node& scene) {
    scene.scheduleOnce([this, &scene](float) { playScene(scene); }, kScenePause, "autoplay");
}

void SelfPlayer::playScene(Node& scene) {
    if (dynamic_cast<MenuScene*>(&scene)) {
        tapButton(scene, "StartBtn");
    } else if (dynamic_cast<WorldSelect*>(&scene)) {
        // A new player is taken on by the intro; anyone else goes on with the present kingdom.
        if (game_.store().getDecision(StoreEngine::kNotNewUser)) tapButton(scene, "playbtn");
    } else if (dynamic_cast<LevelInfo*>(&scene) || dynamic_cast<IntroPopup*>(&scene)) {
        tapButton(scene, "Playbtn");
    } else if (dynamic_cast<LandingPage*>(&scene)) {
        // Into the armoury while an upgrade is affordable (for a player who buys), then into the
        // battle: the first one always, the ones after it only for a whole campaign.
        if (options_.player.buysByNeed) {
            if (goShoppingForNeed(scene)) return;
        } else if (options_.player.buysUpgrades && anyAffordable(game_)) {
            tapButton(scene, "upgrade_button");
            return;
        }
        if (startedABattle_ && !options_.campaign) return;
        startedABattle_ = true;
        pickReplay(scene);
        tapButton(scene, "play_button");
    } else if (dynamic_cast<Market*>(&scene)) {
        playArmoury(scene);
    }
}

void SelfPlayer::pickReplay(Node& landing) {
    if (options_.player.replays <= 0) return;
    if (game_.journal().lastBattleLost() && replaysLeft_ == 0 && !replaying_) {
        replayLevel_ = levelToReplay(landing);
        replaysLeft_ = replayLevel_ > 0 ? options_.player.replays : 0;
    }
    replaying_ = false;
    if (replaysLeft_ <= 0) return;
    --replaysLeft_;
    replaying_ = true;
    tapButton(landing, formatString("battle%d", replayLevel_).c_str());
}

int SelfPlayer::levelToReplay(Node& landing) const {
    const auto* page = static_cast<LandingPage*>(&landing);
    const BattleJournal& journal = game_.journal();
    const BattleJournal::Entry* last = journal.lastBattle();
    const int world = page->getShownWorld(), present = page->getPickedLevel();
    if (!last) return 0;
    auto pay = [](const BattleJournal::Entry& e) {
        return (e.coinsAfter - e.coinsBefore) / (std::max(1, e.frames) / 60.0);
    };
    int best = 0;
    bool seen = false;
    double bestPay = pay(*last);
    for (int n = 1; n < present; ++n) {
        const BattleJournal::Entry* won = journal.lastVictoryAt(world, n);
        if (!won || !game_.levels().isCompleted(world, n)) continue;
        seen = true;
        if (pay(*won) > bestPay) {
            best = n;
            bestPay = pay(*won);
        }
    }
    if (seen) return best;
    return present > 1 && game_.levels().isCompleted(world, present - 1) ? present - 1 : 0;
}

bool SelfPlayer::goShoppingForNeed(Node& landing) {
    // What a win asks for is the next level: only a loss sends this player to the armoury.
    if (!advisor_ || !game_.journal().lastBattleLost()) return false;
    std::vector<UpgradeLadder::ThingId> next, paid;
    for (Market::ThingId id : kBuyingOrder) {
        const UpgradeLadder::ThingId thing = Market::kThings[id].ladder;
        if (UpgradeLadder::goodAt(thing, game_.upgrades().getUpgradeIndex(UpgradeLadder::thing(thing).key)))
            next.push_back(thing);
        if (affordable(game_, id)) paid.push_back(thing);
    }
    // Nothing the purse pays: nothing to decide until it does.
    if (paid.empty()) return false;
    wanted_ = advisor_->ask(game_, next, paid);
    if (!wanted_) return false;
    tapButton(landing, "upgrade_button");
    return true;
}

void SelfPlayer::playArmoury(Node& scene) {
    auto& market = static_cast<Market&>(scene);
    if (options_.player.buysByNeed) {
        // The one thing the loss asked for; back at the landing page it asks again.
        for (Market::ThingId id : kBuyingOrder)
            if (wanted_ && Market::kThings[id].ladder == *wanted_ && affordable(game_, id))
                pressCard(market, id);
        wanted_.reset();
        scene.scheduleOnce([&scene](float) { tapButton(scene, "backbtn"); }, kArmouryStay, "autoplayBack");
        return;
    }
    // Round after round, each affordable thing one level up, until nothing more is affordable.
    for (bool bought = true; bought;) {
        bought = false;
        for (Market::ThingId id : kBuyingOrder) {
            if (!affordable(game_, id)) continue;
            pressCard(market, id);
            bought = true;
        }
    }
    scene.scheduleOnce([&scene](float) { tapButton(scene, "backbtn"); }, kArmouryStay, "autoplayBack");
}
