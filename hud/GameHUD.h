#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "battle/BattleHud.h"
#include "battle/PowerUpType.h"
#include "common/PlayerOptions.h"
#include "engine/base/RefPtr.h"
#include "engine/event/EventListener.h"
#include "engine/node/Sprite.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/JavaBridge.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Button.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/StickPointer.h"
#include "engine/ui/Text.h"
#include "engine/ui/Timeline.h"
#include "engine/ui/Widget.h"
#include "hud/PausePanel.h"

class DefenderMain;
class FlyingCoins;
class Game;
class GameConfig;
class LightningStrike;
class Shake;

namespace engine {
class MoveTo;
}

// The overlay drawn over the battle: the wall's life, the level, both purses, pause and resume,
// and the four power-up slots. A slot recharges over a number of frames; a charged slot is used by
// touching it, dragging and lifting the finger over the field, which fires its power-up there.
// The HUD also opens the end-of-battle dialogs, holds the continue offer and runs the tutorial of
// the player's first battle.
class GameHUD : public engine::Layer, public BattleHud {
public:
    using TouchEventType = engine::ui::Widget::TouchEventType;

    static constexpr int kSlotCount = 4;
    // Which level code opens a slot and how many frames it takes to recharge are the tuning's.
    struct Slot {
        PowerUpType powerUp;
        const std::string& (GameConfig::*achievement)() const;  // stepped on a pick; null for none
    };
    static const Slot kSlots[kSlotCount];
    static int rechargeFrames(int slot);
    // The slot opens once the level code (world x 10 + level) is above this.
    static int opensAboveLevelCode(int slot);

    // Bridge answers to the continue offer, each in a group of its own.
    static constexpr const char* kAwardGroup = "EarnLifeSelector1";
    static constexpr const char* kNoAwardGroup = "EarnLifeSelector2";
    static constexpr const char* kAwardCallback = "awardPointsForAdView";
    static constexpr const char* kNoAwardCallback = "noAwards";

    static constexpr int kDialogZ = 20;
    // The captions of the sounds that carry meaning, for a player who asked for them.
    static constexpr const char* kBossCaption = "[A boss roars] The boss is coming!";
    static constexpr const char* kWallCaption = "[Thud] The wall is struck";
    static constexpr const char* kReadyCaption = "[Chime] A power-up is ready";
    static constexpr float kCaptionSeconds = 2.5f;
    static constexpr const char* kReadyPicture = "good.png";
    static constexpr float kReadyScale = 0.6f;
    static constexpr const char* kStarPicture = "star.png";
    static constexpr const char* kNoStarPicture = "staroff.png";
    static constexpr int kTutorialZ = 35;
    static constexpr float kTutorialDelay = 7.0f;

    ENGINE_CREATE_FUNC_WITH(GameHUD, Game)
    // Makes every battle scene carry this HUD (DefenderMain::createScene); called at launch.
    static void attachToBattles();
    explicit GameHUD(Game& game);
    ~GameHUD() override;
    bool init() override;
    void onExit() override;
    const char* getTypeName() const override { return "GameHUD"; }

    // "GameHUD.csb"; null (with a log line) when it cannot be loaded.
    static engine::Node* createGameScene();

    void tick(float dt);
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);
    // Whether a power-up released there reaches the field: on the screen and under the top bar.
    bool canActAt(engine::Vec2 point) const;
    void callExplosion(float dt);
    void callFirePowerUp(float dt);
    void setWallPercentage(float percent) override;
    void incoming() override;
    float fieldTop() const override { return fieldTop_; }
    // The paid coins fly from the kill to the purse, whose counter then counts them in.
    void coinsPaid(engine::Vec2 from, int coins) override;
    void pauseToggle(engine::Ref* sender, TouchEventType type);
    // Pauses the battle, with the pause panel, for a player who turned away (the window lost the
    // focus, the app came back from the background). A battle paused already, or over, stays so.
    void holdBattle();
    // The pause panel's ways out of a battle that is not over: the level again, or the map (the
    // one the battle was reached from, the menu under it). The battle's kills are counted.
    void leaveBattle(PausePanel::Leave how);
    void goToMap();
    // The Back key: pauses the battle, resumes it from the pause panel, closes a tutorial panel.
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

    // --- end of the battle, the continue offer, the tutorial -------------------------------------
    void victory(const VictoryPayout& paid) override;
    void breach() override;
    void next(engine::Ref* sender, TouchEventType type);
    // The breach dialog's try again: the same level, a new battle.
    void tryAgain(engine::Ref* sender, TouchEventType type);
    void store(engine::Ref* sender, TouchEventType type);
    void showAdDialog();
    void adsCallbackYes(engine::Ref* sender, TouchEventType type);
    void launchAd();
    void adsCallbackNo(engine::Ref* sender, TouchEventType type);
    void awardPointsForAdView(engine::Node* sender, const engine::BridgeParams* data);
    void noAwards(engine::Node* sender, const engine::BridgeParams* data);
    void resumeFromGameOver();
    void tutorialStart(float dt);
    void tutorialEnd(float dt);
    void tutorialGotIt(engine::Ref* sender, TouchEventType type);

    // --- for the self-player and tests -----------------------------------------------------------
    bool isDragging() const { return dragging; }
    bool isPaused() const { return paused; }
    int getLevelCode() const { return levelCode; }
    int getTutorialStep() const { return tutorialStep; }
    float getRechargeCounter(int slot) const { return counters[static_cast<std::size_t>(slot)]; }
    // A slot that can be picked now.
    bool isCharged(int slot) const;
    // The purses as the counters show them: the coins behind the balance while cowries are in the
    // air or counting in.
    int getShownCoins() const { return shownCoins_; }
    int getShownGold() const { return gold_; }
    engine::ui::Widget* getSlotWidget(int slot) const { return slots[static_cast<std::size_t>(slot)]; }
    engine::ui::LoadingBar* getSlotBar(int slot) const { return slotBars[static_cast<std::size_t>(slot)]; }
    engine::ui::LoadingBar* getWallBar() const { return wallBar; }
    engine::ui::LoadingBar* getProgressBar() const { return progressBar_; }
    engine::Node* getProgressBoss() const { return progressBoss_; }
    engine::ui::Button* getPauseButton() const { return pauseButton; }
    engine::ui::Button* getResumeButton() const { return resumeButton; }
    PausePanel* getPausePanel() const { return pausePanel_.get(); }
    const PlayerOptions& getPlayerOptions() const { return options_; }
    engine::Node* getCaption() const { return captionNode_; }
    engine::ui::Text* getWallPercentLabel() const { return wallPercent_; }
    engine::Node* getReadyBadge(int slot) const { return readyBadges_[static_cast<std::size_t>(slot)]; }
    engine::ui::Text* getLevelLabel() const { return levelLabel; }
    engine::ui::Text* getCowriesLabel() const { return cowriesLabel; }
    engine::ui::Text* getGoldLabel() const { return goldLabel; }
    engine::Node* getHudNode() const { return hudNode.get(); }
    engine::ui::Timeline* getHudTimeline() const { return hudTimeline_.get(); }
    engine::Node* getTutorialLayer() const { return tutorialLayer.get(); }
    engine::ui::Timeline* getTutorialTimeline() const { return tutorialTimeline.get(); }
    engine::Sprite* getDragIndicator() const { return dragIndicator.get(); }
    // The sight the keyboard and a controller aim and shoot with.
    engine::ui::StickPointer* getSight() const { return sight_.get(); }
    engine::ParticleSystem* getFireballParticles() const { return fireballParticles.get(); }
    engine::ParticleSystem* getExplosionParticles() const { return explosionParticles.get(); }
    FlyingCoins* getFlyingCoins() const { return flyingCoins_.get(); }
    LightningStrike* getLightning() const { return lightning_.get(); }
    PowerUpType getSelectedPowerUp() const { return selectedPowerUp; }
    engine::Vec2 getDropPoint() const { return dropPoint; }
    // The victory or breach dialog once it is open, else null.
    engine::Node* getEndDialog() const { return endDialog_.get(); }
    // Its button that leads on to the landing page.
    engine::ui::Widget* getEndDialogNext() const { return endDialogNext_; }
    // The slot's touchable box, in the HUD node's space (which is the layer's and the scene's).
    engine::Rect slotBox(int slot) const;
    // The charged slot a touch beginning there would pick (world space), or -1.
    int slotTakingTouchAt(engine::Vec2 world) const;
    // Power-ups picked from the slots in this battle, and the battle's frames so far, pauses left out.
    int getPowerUpsUsed() const { return powerUpsUsed_; }
    int getBattleFrames() const { return battleFrames_; }
    Game& game() const { return game_; }

private:
    DefenderMain* battle() const;
    void scheduleTick();
    // The pause panel (and its resume button) shown or put away.
    void showPausePanel(bool shown);
    void replaceWith(const char* sceneName);
    // How far through its waves the battle is, and whether its boss is coming.
    void showProgress(const DefenderMain* battle);
    // The ticks on charged slots and the wall's percentage, for a player who asked for cues
    // beyond colour; and the captions' place.
    void setUpCues();
    void caption(const char* text);
    void schedulePurse();
    // Once a frame (also after the battle's end, so a payout counts in): cowries in flight, the
    // counter counting up to the balance, the purse's bump when they land.
    void updatePurse(float dt);
    void readBalances();
    void refreshCurrencies();
    void setUpTutorial();
    void registerBridgeCallbacks();
    void removeBridgeCallbacks();
    // Loads a dialog, adds it on top of the battle and plays its opening; null when it is missing.
    engine::Node* openDialog(const std::string& file, const std::string& name);
    void wire(engine::Node* root, const char* widgetName,
              void (GameHUD::*handler)(engine::Ref*, TouchEventType));
    // The continue offer, while it is on the screen.
    engine::Node* openAdDialog() const;
    void shakeBattle(Shake* shake);
    void closeTutorial();
    bool tutorialShowing() const { return tutorialLayer && tutorialLayer->isVisible(); }
    // A tutorial panel comes up over a paused battle: pausing it unless the player has already.
    void openTutorialPanel();
    // Writes the battle's line to the journal when the game plays itself.
    void journalBattle(bool won);
    // Fills the victory dialog's summary of the battle.
    void sumUp(engine::Node* dialog, const VictoryPayout& paid);

    Game& game_;
    // Fields in the order the HUD keeps them.
    engine::RefPtr<engine::ParticleSystem> fireballParticles;
    engine::RefPtr<engine::ParticleSystem> explosionParticles;
    bool dragging = false;
    bool paused = false;
    engine::ui::LoadingBar* wallBar = nullptr;
    engine::Vec2 dropPoint;
    engine::RefPtr<engine::Node> tutorialLayer;
    engine::RefPtr<engine::ui::Timeline> tutorialTimeline;
    int levelCode = 0;
    int tutorialStep = 0;
    engine::RefPtr<engine::Sprite> dragIndicator;
    engine::RefPtr<engine::Node> hudNode;
    std::array<engine::ui::Widget*, kSlotCount> slots{};
    std::array<engine::ui::LoadingBar*, kSlotCount> slotBars{};
    engine::ui::Text* levelLabel = nullptr;
    engine::ui::Text* cowriesLabel = nullptr;
    engine::ui::Text* goldLabel = nullptr;
    std::array<float, kSlotCount> counters{};
    engine::ui::Button* pauseButton = nullptr;
    engine::ui::Button* resumeButton = nullptr;
    PowerUpType selectedPowerUp = ICE;

    engine::RefPtr<engine::ui::Timeline> hudTimeline_;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
    // The balances as the store last announced them: the counters are refreshed every frame, and a
    // database read every frame would cost far more than the label.
    engine::RefPtr<engine::EventListenerCustom> balanceListener_;
    int coins_ = 0;
    int gold_ = 0;
    int shownCoins_ = 0;
    // What the purses' labels show, once they have been written.
    std::optional<int> labelledCoins_, labelledGold_;
    float pursePulse_ = 0;
    engine::Node* purseIcon_ = nullptr;
    float purseIconScale_ = 1;
    engine::RefPtr<FlyingCoins> flyingCoins_;
    engine::RefPtr<engine::ui::StickPointer> sight_;
    engine::RefPtr<LightningStrike> lightning_;
    engine::RefPtr<engine::MoveTo> fireballFall_;
    engine::RefPtr<Shake> explosionShake_;
    engine::RefPtr<Shake> lightningShake_;
    engine::RefPtr<engine::Node> endDialog_;
    engine::ui::Widget* endDialogNext_ = nullptr;
    bool bridgeRegistered_ = false;
    float fieldTop_ = 0;
    std::unique_ptr<PausePanel> pausePanel_;
    PlayerOptions options_;
    std::array<engine::Node*, kSlotCount> readyBadges_{};
    engine::ui::Text* wallPercent_ = nullptr;
    engine::Node* captionNode_ = nullptr;
    engine::ui::Text* captionLabel_ = nullptr;
    float captionLeft_ = 0;
    float wallShown_ = 100;
    engine::ui::LoadingBar* progressBar_ = nullptr;
    engine::Node* progressBoss_ = nullptr;
    int powerUpsUsed_ = 0;
    int pickedSlot_ = 0;
    float chargeAtPick_ = 0;
    int battleFrames_ = 0;
    int coinsAtStart_ = 0;
    int goldAtStart_ = 0;
};
