#pragma once

#include <memory>
#include <optional>

#include "core/Autopilot.h"
#include "economy/UpgradeLadder.h"
#include "selfplay/PurchaseAdvisor.h"
#include "selfplay/SelfPlayOptions.h"

class Game;
class SimulatedPlayer;

// The game playing itself (--autoplay): in each menu scene it presses the button that leads on
// towards the next battle (into the armoury first while an upgrade is affordable, for a player
// who buys), and in each battle the player of its options plays: the perfect self-player
// (AutoPlayer with HudAutoPlayer) or a simulated person (SimulatedPlayer). It installs itself as
// the game's autopilot for as long as it lives.
//
// Everything goes by touches, as a finger would, except the armoury's purchases: the cards of the
// other tabs are out of reach of a touch until their page has scrolled in, so the player presses
// their buttons' handlers instead, all in the one moment it decides, as it always has.
class SelfPlayer final : public Autopilot {
public:
    SelfPlayer(Game& game, SelfPlayOptions options);
    ~SelfPlayer();
    SelfPlayer(const SelfPlayer&) = delete;
    SelfPlayer& operator=(const SelfPlayer&) = delete;

    void battleArmed(engine::Node& battle) override;
    void hudMade(engine::Node& hud) override;
    void sceneEntered(engine::Node& scene) override;

    const SelfPlayOptions& options() const { return options_; }
    // The simulated person of the battle under way, or null.
    SimulatedPlayer* simulatedPlayer() const { return simulated_.lock().get(); }

    // How long a menu scene shows before the player acts in it.
    static constexpr float kScenePause = 0.6f;
    // How long the armoury shows after the purchases before the player leaves it.
    static constexpr float kArmouryStay = 1.0f;

private:
    void playScene(engine::Node& scene);
    void playArmoury(engine::Node& market);
    // On the level page after a lost try at the level at hand: the won level to play first, picked
    // by a touch, as often as the player replays, while it pays better than the loss did.
    void pickReplay(engine::Node& landing);
    // Of the won levels of the page whose last victory the journal holds, the one that paid most
    // coins a second of fighting, if more than the last loss; with none held, the latest won,
    // which pays the most of them. 0 for none.
    int levelToReplay(engine::Node& landing) const;
    // After a loss, a player who buys by need asks what to buy; true when it goes to buy it.
    bool goShoppingForNeed(engine::Node& landing);

    Game& game_;
    SelfPlayOptions options_;
    bool startedABattle_ = false;
    int replaysLeft_ = 0;
    bool replaying_ = false;  // the battle under way is a replay
    int replayLevel_ = 0;     // the won level played again
    std::weak_ptr<SimulatedPlayer> simulated_;
    std::unique_ptr<PurchaseAdvisor> advisor_;
    std::optional<UpgradeLadder::ThingId> wanted_;  // what the armoury is entered for
};
