#pragma once

#include <string>

#include "economy/UpgradeLadder.h"
#include "scenes/DrelkoScene.h"

namespace engine {
class EventListenerCustom;
namespace ui {
class Button;
class PageView;
class Text;
}  // namespace ui
}  // namespace engine

// Which scene opened the armoury, and so where its back button leads.
enum PARENT_SCENE { MENU_SCENE = 0, LANDING_SCENE = 1, GAME_SCENE = 2 };

// The armoury: three pages (weapons, magic, wall) of upgradable things, each with its present
// level, the price of its next level and a button that buys it; and both balances, kept up to date.
class Market : public DrelkoScene {
public:
    // One card: where its widgets are in "store.csb" and the thing of the ladder it sells.
    struct Thing {
        const char* page;
        const char* panel;
        const char* levelLabel;
        const char* costLabel;
        UpgradeLadder::ThingId ladder;
    };
    enum ThingId { kSpear, kArrow, kSling, kFireball, kIce, kIdol, kWall, kThingCount };
    static const Thing kThings[kThingCount];

    static engine::Scene* createScene(Game& game, int parent);
    ENGINE_CREATE_FUNC_WITH(Market, Game)
    explicit Market(Game& game) : DrelkoScene(game) {}
    ~Market() override;
    bool init() override;
    static engine::Node* createNode();

    void weapon(engine::Ref* sender, TouchEventType type);
    void magic(engine::Ref* sender, TouchEventType type);
    void wall(engine::Ref* sender, TouchEventType type);
    void highlightButton();

    void upgradeSpear(engine::Ref*, TouchEventType type) { upgrade(kSpear, type); }
    void upgradeArrow(engine::Ref*, TouchEventType type) { upgrade(kArrow, type); }
    void upgradeSling(engine::Ref*, TouchEventType type) { upgrade(kSling, type); }
    void upgradeFire(engine::Ref*, TouchEventType type) { upgrade(kFireball, type); }
    void upgradeIce(engine::Ref*, TouchEventType type) { upgrade(kIce, type); }
    void upgradeIdol(engine::Ref*, TouchEventType type) { upgrade(kIdol, type); }
    void upgradeWall(engine::Ref*, TouchEventType type) { upgrade(kWall, type); }
    void upgradeSpearCB(float) { showUpgraded(kSpear); }
    void upgradeArrowCB(float) { showUpgraded(kArrow); }
    void upgradeSlingCB(float) { showUpgraded(kSling); }
    void upgradeFireCB(float) { showUpgraded(kFireball); }
    void upgradeIceCB(float) { showUpgraded(kIce); }
    void upgradeIdolCB(float) { showUpgraded(kIdol); }
    void upgradeWallCB(float) { showUpgraded(kWall); }

    void notifySuccess();
    void notifyFail();
    void updateCurrencies(float dt);
    virtual void onCurrencyBalanceChanged(engine::EventCustom* event);

    void backCallback(engine::Ref* sender, TouchEventType type);
    void playCallback(engine::Ref* sender, TouchEventType type);

    // The armoury takes no touches of its own (it registers no listener for these).
    bool onTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onTouchMoved(engine::Touch*, engine::Event*) override {}
    void onTouchEnded(engine::Touch*, engine::Event*) override {}
    void onTouchCancelled(engine::Touch*, engine::Event*) override {}

    void onEnter() override;
    void onExit() override;

    int getParentScene() const { return parent_; }
    void setParentScene(int parent) { parent_ = parent; }
    engine::ui::PageView* getPages() const { return menus_; }
    engine::ui::Text* getLevelLabel(ThingId id) const { return labels_[id].level; }
    engine::ui::Text* getCostLabel(ThingId id) const { return labels_[id].cost; }
    engine::ui::Button* getUpgradeButton(ThingId id) const { return labels_[id].button; }

    // How a card's button stands: it buys, the purse cannot pay (it says so before the tap, and
    // the tap still tells why), or the thing is at its last level (MAX: nothing to press).
    enum class Offer { Affordable, TooDear, AtTheTop };
    Offer offerOf(ThingId id);
    static constexpr const char* kUpgradeTitle = "UPGRADE";
    static constexpr const char* kTooDearTitle = "NEED MORE";
    static constexpr const char* kMaxText = "MAX";
    static constexpr engine::Color3B kTooDearTint{150, 150, 150};
    static constexpr engine::Color3B kTooDearPrice{150, 24, 20};
    static constexpr engine::Color3B kPriceInk{74, 26, 12};
    bool isListeningForBalances() const { return balanceListener_ != nullptr; }

    // The text the card's price shows at an index ("4000"); empty where the card keeps its text.
    std::string costTextAt(ThingId id, int index);

    static constexpr float kContinuationDelay = 0.25f;
    static constexpr const char* kPurchased = "Item purchased";
    static constexpr float kNotificationRestY = 96;
    static constexpr float kNotificationSize = 0.75f;
    static constexpr engine::Color3B kTabTitle{74, 26, 12};
    static constexpr engine::Color3B kSelectedTabTitle{255, 244, 224};
    static constexpr const char* kPurchaseSound = "sound/purchase.aac";
    static constexpr const char* kNoFunds = "You do not have \n sufficient funds \n to buy this item";

private:
    void upgrade(ThingId id, TouchEventType type);
    void showUpgraded(ThingId id);
    void showLevel(ThingId id);
    // Every card's button and price as the purses stand.
    void showOffers();
    void selectTab(int page, engine::Ref* sender);
    void markSelected(engine::ui::Button* tab);
    void listenForBalances();
    void stopListeningForBalances();

    engine::ui::Button* weaponTab_ = nullptr;
    engine::ui::Button* magicTab_ = nullptr;
    engine::ui::Button* wallTab_ = nullptr;
    engine::ui::PageView* menus_ = nullptr;
    struct Labels {
        engine::ui::Text* level = nullptr;
        engine::ui::Text* cost = nullptr;
        engine::ui::Button* button = nullptr;
        engine::Node* currency = nullptr;  // the coin beside the price
    };
    Labels labels_[kThingCount];
    engine::ui::Text* cowrieScore_ = nullptr;
    engine::ui::Text* goldScore_ = nullptr;
    int parent_ = MENU_SCENE;
    engine::EventListenerCustom* balanceListener_ = nullptr;
    unsigned purchases_ = 0;
};
