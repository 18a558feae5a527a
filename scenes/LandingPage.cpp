/*
 * Shows one kingdom's page: its levels with the stars won, the purses, the upgrade levels and the
 * way into battle or the market. init settles whether the page is the present kingdom's or a
 * beaten one's, and world_ and present_ then steer how levels are drawn and picked. pickLevel
 * leaves the choice with the level manager, and the play button starts the battle without passing
 * it a level. Reaching a new kingdom or finishing the campaign also lays a congratulations layer
 * on top, which the Back key closes first.
 */
#include "scenes/LandingPage.h"

#include <algorithm>
#include <new>

#include "common/SceneFactory.h"
#include "core/Game.h"
#include "economy/Currency.h"
#include "economy/GameManager.h"
#include "economy/Ledger.h"
#include "economy/StoreEngine.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/node/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/text/StringFormat.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Text.h"
#include "progression/LevelManager.h"
#include "progression/LevelStars.h"
#include "scenes/Market.h"

using namespace engine;

Scene* LandingPage::createScene(Game& game) {
    return sceneWith(LandingPage::create(game));
}

Scene* LandingPage::createScene(Game& game, int kingdom) {
    auto* page = new (std::nothrow) LandingPage(game);
    // The kingdom has to be set before init, which reads it to decide what the page shows; that is
    // why the layer is built by hand here and deleted if init fails.
    if (page) page->kingdom_ = kingdom;
    if (page && page->init()) {
        page->autorelease();
        return sceneWith(page);
    }
    delete page;
    return nullptr;
}

Node* LandingPage::createNode() {
    return loadLayout("LandingPage2.csb");
}

bool LandingPage::init() {
    if (!DrelkoScene::init()) return false;
    Node* root = createNode();
    if (!root) return false;
    root_ = root;
    addChild(root, 0);

    auto* audio = AudioEngine::getInstance();
    audio->stopBackgroundMusic(false);
    audio->playBackgroundMusic(kMusic, true);

    auto* levels = &game().levels();
    levels->getPresentLevel();
    // Level and world are copied before the congratulations below, which may restart the campaign
    // and so change what the manager holds.
    const int level = levels->getPresentLevelID();
    const int world = levels->getPresentWorldID();
    // The page of a kingdom beaten shows its levels to be fought again; any other is the present's.
    const bool beaten = kingdom_ >= 1 && kingdom_ <= kKingdoms && kingdom_ < world;
    // With the present world at 3, kingdom 2 gives world_ 2 and present_ 0, while kingdom 3 or 0
    // gives world_ 3 and the present level. Levels count from 1, so a present_ of 0 matches none
    // of them, and the methods below read it as a beaten kingdom.
    world_ = beaten ? kingdom_ : world;
    present_ = beaten ? 0 : level;
    if (!beaten) kingdom_ = 0;
    // What the last page chose to play again is forgotten: the play button fights what this one shows.
    levels->clearChosenLevel();

    if (!beaten) {
        if (world == LevelManager::kAllCompletedWorld) {
            // The campaign starts over every time it is finished: a player who stayed in world 5
            // would have no kingdom left to fight for.
            showCongratulations(world);
        } else if (world > 1 && level == 1 &&
                   !game().store().getDecision(StoreEngine::worldCompletedShown(world))) {
            // Shown only on the first level of a new kingdom and while the store has no record of
            // it: standing at 3-1 celebrates with world 3, at 3-2 nothing comes up.
            showCongratulations(world);
            game().ledger().celebrateConquest(world);
        }
    }

    installTouchBlocker();
    wireButton(root, "play_button", [this](Ref* sender, TouchEventType type) { playCallBack(sender, type); });
    wireButton(root, "upgrade_button",
               [this](Ref* sender, TouchEventType type) { upgradeCallback(sender, type); });
    // Each handler keeps its own copy of n, as the loop's variable is gone by the time a button is
    // touched.
    for (int n = 1; n <= kLevels; ++n)
        wireButton(root, formatString("battle%d", n), [this, n](Ref*, TouchEventType type) {
            if (type == TouchEventType::ENDED) pickLevel(n);
        });
    // The name index is one less than the world, so world 4 reads entry 3; a world outside 1 to 4
    // gets an empty label rather than a read past the names.
    if (auto* name = ui::Helper::seekByName<ui::Text>(root, "kingdom_label"))
        name->setString(world_ >= 1 && world_ <= 4 ? kKingdomNames[world_ - 1] : "");

    showLevels(root);
    if (present_ > 0) {
        pickLevel(present_);
    } else {
        // A kingdom beaten: the first level with a star still to win, else its first.
        int first = 1;
        // Counting down lets the lowest match win: if levels 2 and 4 still lack a star, first
        // becomes 4 and then 2. Levels not won are passed over, since their buttons are disabled.
        for (int n = kLevels; n >= 1; --n)
            if (levels->isCompleted(world_, n) &&
                LevelStars(game().settings()).best(world_, n) < LevelStars::kMost)
                first = n;
        pickLevel(first);
    }
    showUpgradeLevels();
    showPurses();
    return true;
}

// Marks each level as finished, present or ahead, and hangs the stars on the won ones. It adds new
// star sprites each time without removing earlier ones, so it is meant to run once per page, from
// init.
void LandingPage::showLevels(Node* root) {
    const LevelStars stars(game().settings());
    auto* levels = &game().levels();
    for (int n = 1; n <= kLevels; ++n) {
        Node* node = ui::Helper::seekNodeByName(root, formatString("battle%d", n));
        if (!node) continue;
        const bool won = levels->isCompleted(world_, n);
        // On the present kingdom's page the levels before the present one are finished, those after
        // it still ahead; on a beaten kingdom's, each level is as it was won.
        const bool finished = present_ > 0 ? n < present_ : won;
        const bool ahead = present_ > 0 ? n > present_ : !won;
        if (finished) {
            if (Node* good = ui::Helper::seekNodeByName(node, "good")) good->setOpacity(255);
        } else if (ahead) {
            node->setColor(Color3B(50, 50, 50));
        }
        auto* button = dynamic_cast<ui::Button*>(node);
        // The button goes by the record of wins, not by the marks above: a won level can be fought
        // again, the present one can be fought, and the rest stay disabled.
        if (button) button->setEnabled(won || n == present_);
        if (!won) continue;
        // A won level shows its best stars under its drum; one before stars were kept shows one.
        const int best = std::max(1, stars.best(world_, n));
        const Size size = node->getContentSize();
        for (int i = 0; i < LevelStars::kMost; ++i) {
            Sprite* star = Sprite::create(i < best ? kStarPicture : kNoStarPicture);
            if (!star) continue;
            star->setName(formatString("star%d", i + 1));
            star->setScale(kStarScale);
            // For i of 0, 1 and 2 the stars stand at 0.18, 0.5 and 0.82 of the width. The middle
            // one hangs ten units lower than its neighbours, and the negative heights put them all
            // below the node's bottom edge.
            star->setPosition(size.width * (0.5f + 0.32f * static_cast<float>(i - 1)),
                              i == 1 ? -16.0f : -6.0f);
            node->addChild(star, 2);
        }
    }
}

// Makes a level the one the play button fights, and moves the ring and the button's title to it. A
// level out of range, or one the manager refuses, returns false before anything on the page has
// changed.
bool LandingPage::pickLevel(int level) {
    if (level < 1 || level > kLevels) return false;
    auto* levels = &game().levels();
    const bool present = level == present_;
    if (!present && !levels->chooseLevel(world_, level)) return false;
    // The present level is fought when nothing is chosen, so picking it means clearing an earlier
    // choice; otherwise the battle would still replay that one.
    if (present) levels->clearChosenLevel();
    picked_ = level;
    Node* node = root_ ? ui::Helper::seekNodeByName(root_, formatString("battle%d", level)) : nullptr;
    if (node) {
        // One ring serves all levels: it is made on the first pick and only moved afterwards. At
        // z-order -1 it is drawn behind the level buttons.
        if (!ring_) {
            ring_ = Sprite::create(kRingPicture);
            if (ring_) {
                ring_->setName("level_ring");
                root_->addChild(ring_, -1);
            }
        }
        if (ring_) {
            // Position and scale are copied as they are, which lines up because the ring shares
            // root_ as parent with level nodes placed directly under it.
            ring_->setPosition(node->getPosition());
            ring_->setScale(node->getScale());
        }
    }
    if (auto* play = root_ ? ui::Helper::seekByName<ui::Button>(root_, "play_button") : nullptr) {
        // Level 3 of kingdom 2 reads "REPLAY 2-3"; the present level keeps the plain title.
        play->setTitleText(present ? kPlayTitle : formatString("REPLAY %d-%d", world_, level));
        play->setFocusedFirst(true);  // the keys' Enter goes on to the battle, as the screen's main button
    }
    return true;
}

void LandingPage::onEnter() {
    DrelkoScene::onEnter();
    // Read again on every entry, so purchases and upgrades made while another scene was up are
    // shown on return; init's own calls fill the labels the first time.
    showUpgradeLevels();
    showPurses();
}

void LandingPage::showPurses() {
    StoreEngine* store = &game().store();
    if (auto* coins = ui::Helper::seekByName<ui::Text>(this, "purse_coins"))
        coins->setString(formatString("%d", store->getItem(currency::kCoins)));
    if (auto* gold = ui::Helper::seekByName<ui::Text>(this, "purse_gold"))
        gold->setString(formatString("%d", store->getItem(currency::kGold)));
}

void LandingPage::showUpgradeLevels() {
    auto* entities = &game().upgrades();
    if (auto* arrow = ui::Helper::seekByName<ui::Text>(this, "arrow_upgrade_label"))
        arrow->setString(formatString("+%d", entities->getUpgradeIndex("arrow")));
    if (auto* wall = ui::Helper::seekByName<ui::Text>(this, "wall_upgrade_label"))
        wall->setString(formatString("+%d", entities->getUpgradeIndex("wall")));
}

std::string LandingPage::getWorldAchievementId(int world) const {
    return game().ledger().conquestAchievementId(world);
}

// Worlds 2 to 4 mean the kingdom before has just fallen; any other value is taken as the end of
// the campaign and restarts it, so callers must not pass world 1.
void LandingPage::showCongratulations(int world) {
    const bool conquest = world >= 2 && world <= 4;
    if (!conquest) {
        // The campaign starts over whatever becomes of the layer below, and every scene that reads
        // the present level from now on (the map and the story under this page) finds 1-1.
        game().ledger().restartCampaign();
        game().levels().getPresentLevel();
    }
    ui::LoadedLayout layer = ui::LayoutLoader::load("WorldCompletedLayer.csb");
    if (!layer) {
        log("%s", "couldnt load csb");
        return;
    }
    congratulations_ = layer.root;
    addChild(congratulations_, kCongratulationsZ);

    Node* bg = ui::Helper::seekNodeByName(congratulations_, "world_completed_bg");
    // Without the named background the labels are looked for under the whole layer instead, and
    // every one that is missing is simply left out.
    if (!bg) bg = congratulations_;
    auto* defeated = ui::Helper::seekByName<ui::Text>(bg, "defeated_label");
    auto* description = ui::Helper::seekByName<ui::Text>(bg, "powerup_description_label");
    Node* unlocked = ui::Helper::seekNodeByName(bg, "unlocked_label");
    auto* icon = ui::Helper::seekByName<Sprite>(bg, "powerup_sprite");
    auto* completed = ui::Helper::seekByName<ui::Text>(bg, "game_completed_label");
    Node* shown[] = {defeated, description, icon, unlocked};
    for (Node* n : shown)
        if (n) n->setVisible(true);
    if (completed) completed->setVisible(false);

    if (conquest) {
        // The table starts with the conquest that opens world 2, so world 2 reads entry 0 and
        // world 4 entry 2; the range check on conquest keeps the index inside.
        const Conquest& c = kConquests[world - 2];
        if (defeated) defeated->setString(c.defeated);
        if (description) description->setString(c.powerUp);
        if (icon) icon->setTexture(c.icon);
    } else {
        // The end of the campaign has no defeated kingdom or power-up to name, so those parts give
        // way to the single completion text.
        for (Node* n : shown)
            if (n) n->setVisible(false);
        if (completed) {
            completed->setVisible(true);
            completed->setString(kCampaignCompleted);
        }
    }

    // Plays from the first frame to the last once, without looping, so the layer stays as the last
    // frame leaves it until Back hides it.
    layer.timeline->gotoFrameAndPlay(0, layer.timeline->getDuration(), false);
    layer.timeline->setTimeSpeed(kCongratulationsSpeed);
    congratulations_->runAction(layer.timeline);
}

// The layer is hidden, not removed, and visibility is what counts as open: the first Back hides it
// and returns true, the next finds it hidden, returns false and lets the base class leave the
// scene.
bool LandingPage::closeTopmost() {
    if (!congratulations_ || !congratulations_->isVisible()) return false;
    congratulations_->setVisible(false);
    return true;
}

void LandingPage::playCallBack(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    // The battle sits a storey below, with the HUD beside this page: it is reached by name.
    Scene* battle = game().scenes().create(scene_names::kBattle);
    if (!battle) {
        log("No battle scene to start");
        return;
    }
    // The battle takes this page's place instead of lying over it, so leaving the battle does not
    // come back to this same page.
    Director::getInstance()->replaceScene(battle);
}

void LandingPage::upgradeCallback(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    // The market is pushed over the page, which stays beneath it, and LANDING_SCENE tells the
    // market where it was opened from.
    if (Scene* market = Market::createScene(game(), LANDING_SCENE))
        Director::getInstance()->pushScene(market);
}
