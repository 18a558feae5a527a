/*
 * Builds the armoury from "store.csb" and sells upgrades through the game's ledger. kThings ties
 * each card to its widgets and to its thing of the ladder, and labels_ keeps the widgets found, so
 * the other methods work by card number alone. A tap goes through upgrade() to the ledger, and a
 * purchase is shown a moment later by showUpgraded(). Levels, prices and balances are read again
 * from the game at each refresh, not kept here. The balance listener lives from init() or
 * onEnter() until onExit() or the destructor, and both ends can be called twice without harm.
 */
#include "scenes/Market.h"

#include <optional>

#include "common/Util.h"
#include "core/Game.h"
#include "economy/Currency.h"
#include "economy/GameManager.h"
#include "economy/Ledger.h"
#include "economy/StoreEngine.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/text/StringFormat.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "scenes/LandingPage.h"
#include "services/store/StoreService.h"

using namespace engine;
using engine::ui::Button;
using engine::ui::Helper;
using engine::ui::Text;

// The cards, in the order of ThingId.
const Market::Thing Market::kThings[kThingCount] = {
    {"weaponspage", "spearbg", "SpearUpgradeLvl", "SpearCost", UpgradeLadder::kSpear},
    {"weaponspage", "arrowbg", "ArrowUpgradeLvl", "ArrowCost", UpgradeLadder::kArrow},
    {"weaponspage", "slingbg", "SlingUpgradeLvl", "SlingCost", UpgradeLadder::kSling},
    {"magicpage", "firebg", "UPGRADEN0", "FireScore", UpgradeLadder::kFireball},
    {"magicpage", "icebg", "UPGRADEN0", "IceScore", UpgradeLadder::kIce},
    {"magicpage", "idolbg", "UPGRADEN0", "IdolScore", UpgradeLadder::kIdol},
    {"wallpage", "wallbg", "UPGRADEN0", "WallScore", UpgradeLadder::kWall},
};

namespace {
// Shared by the success and the failure message, since both end in the same refresh.
constexpr const char* kUpdateCurrenciesTimer = "updateCurrencies";

// The card's number is not the ladder's: the two ThingId enums are separate types, and kThings is
// the one bridge between them. The key returned is the one the upgrade index is looked up by.
const char* keyOf(Market::ThingId id) {
    return UpgradeLadder::thing(Market::kThings[id].ladder).key;
}
}  // namespace

// An index without a shown price gives an empty string, while a price of 0 would give "0", so
// empty is a reliable sign for showLevel() to leave the label alone.
std::string Market::costTextAt(ThingId id, int index) {
    const std::optional<int> price = game().ladder().shownPriceAt(kThings[id].ladder, index);
    return price ? formatString("%d", *price) : std::string();
}

Scene* Market::createScene(Game& game, int parent) {
    Market* layer = Market::create(game);
    // Set only after create() has run init(), so init() still sees the default MENU_SCENE and must
    // not depend on the parent.
    if (layer) layer->setParentScene(parent);
    return sceneWith(layer);
}

Node* Market::createNode() {
    return loadLayout("store.csb");
}

// An armoury that was created but never entered gets no onExit(), yet init() has already
// registered a listener that captures this.
Market::~Market() {
    stopListeningForBalances();
}

bool Market::init() {
    if (!DrelkoScene::init()) return false;
    Node* root = createNode();
    if (!root) return false;
    addChild(root, 0);
    // Under the cards, whole on the screen: a purchase's new level and price, the buttons and the
    // balances stay in sight while the message is read.
    setNotificationSize(kNotificationSize);
    setNotificationRest({Util::screenSize().width * 0.5f, kNotificationRestY});

    menus_ = Helper::seekByName<ui::PageView>(root, "menus");
    magicTab_ = wireButton(root, "magic_btn", [this](Ref* s, TouchEventType t) { magic(s, t); });
    weaponTab_ = wireButton(root, "WEAPONSBTN", [this](Ref* s, TouchEventType t) { weapon(s, t); });
    highlightButton();
    markSelected(weaponTab_);
    wallTab_ = wireButton(root, "WALL", [this](Ref* s, TouchEventType t) { wall(s, t); });

    using Upgrade = void (Market::*)(Ref*, TouchEventType);
    // In the order of ThingId, like kThings: the loop below pairs the two by index, so a new thing
    // needs its place in both.
    static constexpr Upgrade kHandlers[kThingCount] = {
        &Market::upgradeSpear, &Market::upgradeArrow, &Market::upgradeSling, &Market::upgradeFire,
        &Market::upgradeIce,   &Market::upgradeIdol,  &Market::upgradeWall};
    for (int i = 0; i < kThingCount; ++i) {
        const Thing& thing = kThings[i];
        // The search narrows from page to panel to level box because names repeat: four cards call
        // their level label "UPGRADEN0", and each has an "UPGRADEBTN". A search from the root
        // could not tell them apart.
        Node* page = menus_ ? Helper::seekNodeByName(menus_, thing.page) : nullptr;
        Node* panel = page ? Helper::seekNodeByName(page, thing.panel) : nullptr;
        if (!panel) {
            log("store.csb has no panel %s", thing.panel);
            // The card's labels stay null, and the methods that refresh the cards skip null
            // widgets.
            continue;
        }
        Node* levelBox = Helper::seekNodeByName(panel, "+1rock");
        labels_[i].level = levelBox ? Helper::seekByName<Text>(levelBox, thing.levelLabel) : nullptr;
        labels_[i].cost = Helper::seekByName<Text>(panel, thing.costLabel);
        // The button and the coin of this card are not known yet, so the showOffers() inside
        // passes it over. The updateCurrencies(0) after the loop brings the cards to their full
        // state.
        showLevel(static_cast<ThingId>(i));
        Upgrade handler = kHandlers[i];
        labels_[i].button = wireButton(panel, "UPGRADEBTN",
                                       [this, handler](Ref* s, TouchEventType t) { (this->*handler)(s, t); });
        labels_[i].currency = Helper::seekNodeByName(panel, "currency");
    }

    cowrieScore_ = Helper::seekByName<Text>(root, "CowrieScore");
    goldScore_ = Helper::seekByName<Text>(root, "GoldScore");
    updateCurrencies(0);

    wireButton(root, "backbtn", [this](Ref* s, TouchEventType t) { backCallback(s, t); });
    if (Button* play = wireButton(root, "playbtn", [this](Ref* s, TouchEventType t) { playCallback(s, t); }))
        play->setVisible(false);
    listenForBalances();
    return true;
}

// --- balances ------------------------------------------------------------------------------------------

void Market::listenForBalances() {
    // init() and onEnter() both come here; without this check the second call would register
    // another listener and lose the pointer to the first.
    if (balanceListener_) return;
    balanceListener_ = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        store::StoreService::EVENT_CURRENCY_BALANCE_CHANGED,
        [this](EventCustom* e) { onCurrencyBalanceChanged(e); });
    // Our own reference keeps the pointer valid until stopListeningForBalances() has removed the
    // listener; the release() there pairs with this.
    balanceListener_->retain();
}

void Market::stopListeningForBalances() {
    if (!balanceListener_) return;
    Director::getInstance()->getEventDispatcher()->removeEventListener(balanceListener_);
    balanceListener_->release();
    balanceListener_ = nullptr;
}

void Market::onEnter() {
    DrelkoScene::onEnter();
    listenForBalances();
    // Changes of balance or upgrades made while the armoury was off the stage were not heard, so
    // the labels are read afresh.
    updateCurrencies(0);
}

// Balance changes keep coming from the battle after the armoury has gone; none may reach it.
void Market::onExit() {
    stopListeningForBalances();
    DrelkoScene::onExit();
}

// The argument is not used; it lets the method serve as a timer callback, and direct callers pass
// 0. The offers are redone as well because one purchase can leave other cards too dear.
void Market::updateCurrencies(float) {
    auto* store = &game().store();
    if (cowrieScore_) cowrieScore_->setString(formatString("%d", store->getItem(currency::kCoins)));
    if (goldScore_) goldScore_->setString(formatString("%d", store->getItem(currency::kGold)));
    showOffers();
}

Market::Offer Market::offerOf(ThingId id) {
    const UpgradeLadder::ThingId thing = kThings[id].ladder;
    // No good at the present index means the last level is reached. This is settled before the
    // ledger is asked, so a full purse never makes a finished thing look affordable.
    if (!UpgradeLadder::goodAt(thing, game().upgrades().getUpgradeIndex(keyOf(id)))) return Offer::AtTheTop;
    return game().ledger().canAfford(thing) ? Offer::Affordable : Offer::TooDear;
}

void Market::showOffers() {
    for (int i = 0; i < kThingCount; ++i) {
        const Labels& card = labels_[i];
        if (!card.button) continue;
        const Offer offer = offerOf(static_cast<ThingId>(i));
        // Grey and worded, not only coloured: the state reads without telling colours apart.
        card.button->setTitleTinted(false);
        // A card that is too dear stays enabled, so its tap still reaches upgrade() and ends in
        // notifyFail().
        card.button->setEnabled(offer != Offer::AtTheTop);
        card.button->setColor(offer == Offer::Affordable ? Color3B(255, 255, 255) : kTooDearTint);
        card.button->setTitleText(offer == Offer::AtTheTop  ? kMaxText
                                  : offer == Offer::TooDear ? kTooDearTitle
                                                            : kUpgradeTitle);
        if (card.cost) {
            card.cost->setColor(offer == Offer::TooDear ? kTooDearPrice : kPriceInk);
            if (offer == Offer::AtTheTop) card.cost->setString(kMaxText);
        }
        if (card.currency) card.currency->setVisible(offer != Offer::AtTheTop);
    }
}

// The event only says that something changed; the amounts are taken from the store.
void Market::onCurrencyBalanceChanged(EventCustom*) {
    updateCurrencies(0);
}

// --- tabs ------------------------------------------------------------------------------------------------

void Market::highlightButton() {
    for (Button* tab : {weaponTab_, magicTab_, wallTab_})
        if (tab) {
            tab->setColor(Color3B(255, 255, 255));
            tab->setTitleTinted(false);
            tab->setTitleColor(kTabTitle);
        }
}

void Market::selectTab(int page, Ref* sender) {
    if (menus_) menus_->scrollToPage(page);
    // All tabs are reset before one is marked, as markSelected() does not clear the tab chosen
    // before. A sender that is not a button casts to null and leaves no tab marked.
    highlightButton();
    markSelected(dynamic_cast<Button*>(sender));
}

void Market::markSelected(Button* tab) {
    if (!tab) return;
    // Red, with a light title that can be read on the red.
    tab->setColor(Color3B::red());
    tab->setTitleColor(kSelectedTabTitle);
}

void Market::weapon(Ref* sender, TouchEventType type) {
    if (type == TouchEventType::ENDED) selectTab(0, sender);
}
void Market::magic(Ref* sender, TouchEventType type) {
    if (type == TouchEventType::ENDED) selectTab(1, sender);
}
void Market::wall(Ref* sender, TouchEventType type) {
    if (type == TouchEventType::ENDED) selectTab(2, sender);
}

// --- upgrades ----------------------------------------------------------------------------------------------

void Market::upgrade(ThingId id, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    const UpgradeLadder::ThingId thing = kThings[id].ladder;
    // Looked up before buying, because a purchase moves the index on and the log should name the
    // good just bought. It is null at the top level, where the switch returns before using it.
    const UpgradeLadder::Good* good =
        UpgradeLadder::goodAt(thing, game().upgrades().getUpgradeIndex(keyOf(id)));
    switch (game().ledger().buyUpgrade(thing)) {
        case Ledger::Purchase::AtTheTop: return;
        case Ledger::Purchase::Refused: notifyFail(); return;
        case Ledger::Purchase::Bought: log("Market: bought %s", good->itemId); break;
        case Ledger::Purchase::NotKept:
            log("Market: the purchase of %s could not be kept", good->itemId);
            break;
    }
    // The counter gives each purchase its own timer name, "upgraded1", then "upgraded2", so two
    // quick purchases within the 0.25 s delay do not share one. The card changes after about 0.25
    // s, and the refresh started by notifySuccess() follows at about 0.5 s.
    scheduleOnce([this, id](float) { showUpgraded(id); }, kContinuationDelay,
                 formatString("upgraded%u", ++purchases_));
}

void Market::showLevel(ThingId id) {
    const int index = game().upgrades().getUpgradeIndex(keyOf(id));
    if (labels_[id].level) labels_[id].level->setString(formatString("+%d", index));
    const std::string cost = costTextAt(id, index);
    if (!cost.empty() && labels_[id].cost) labels_[id].cost->setString(cost);
    // Last, so that at the top level "MAX" overwrites whatever price was set above.
    showOffers();
}

void Market::showUpgraded(ThingId id) {
    showLevel(id);
    notifySuccess();
}

void Market::notifySuccess() {
    showNotification(kPurchased, NotificationLook::Confirmation);
    AudioEngine::getInstance()->playEffect(kPurchaseSound, false, 1.0f, 0.0f, 1.0f);
    scheduleOnce([this](float dt) { updateCurrencies(dt); }, kContinuationDelay, kUpdateCurrenciesTimer);
}

void Market::notifyFail() {
    showNotification(kNoFunds, NotificationLook::Refusal);
    scheduleOnce([this](float dt) { updateCurrencies(dt); }, kContinuationDelay, kUpdateCurrenciesTimer);
}

// --- leaving ---------------------------------------------------------------------------------------------

void Market::backCallback(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    // The menu and the landing page lie below the armoury on the stack, so a pop returns to them.
    // After a battle a new landing page takes the armoury's place, and if it cannot be created the
    // armoury stays. Any other parent number leaves the button without effect.
    switch (parent_) {
        case MENU_SCENE:
        case LANDING_SCENE: Director::getInstance()->popScene(); break;
        case GAME_SCENE:
            if (Scene* landing = LandingPage::createScene(game()))
                Director::getInstance()->replaceScene(landing);
            break;
        default: break;
    }
}

void Market::playCallback(Ref*, TouchEventType) {}
