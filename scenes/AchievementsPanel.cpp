/*
 * Fills a menu panel with one line per achievement, in two columns, and a count of the unlocked
 * ones. The game services' view request finds the running menu scene and opens a new panel over
 * it. In init the layout is loaded first, as the lines need its nodes to hang from, and then
 * addLine reads each achievement's progress and builds its sprites and texts. Progress is read
 * once per line, so a panel shows the state at the time it was made.
 */
#include "scenes/AchievementsPanel.h"

#include "core/Game.h"
#include "engine/base/Log.h"
#include "engine/node/Sprite.h"
#include "engine/platform/GameServices.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/text/StringFormat.h"
#include "engine/ui/Helper.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "online/Achievements.h"
#include "scenes/DrelkoScene.h"

using namespace engine;

namespace {
constexpr const char* kFont = "defenderfont.fnt";
// Two columns of lines in the panel's space, from the top down.
constexpr float kColumnX[2] = {505, 1335};
constexpr float kTopY = 820;
constexpr float kStepY = 132;
// Inside a line (820 x 118): the round seat of the picture on the left, the words, the progress.
constexpr Vec2 kSeat{59, 59};
constexpr Vec2 kBadge{98, 26};
constexpr float kTextX = 132;
constexpr float kProgressX = 700;
const Color3B kTitleUnlocked{122, 38, 18};
const Color3B kTitleLocked{58, 50, 44};
const Color3B kInk{74, 26, 12};
const Color3B kGrey{128, 128, 128};

// Makes a text, adds it to the parent and returns it for further changes; the parent keeps it
// alive. The anchor decides which way it grows: {0, 0.5f} runs right from the point, {0.5f, 0.5f}
// stays centred on it.
ui::Text* text(Node* parent, const std::string& s, Vec2 at, float scale, Color3B colour, Vec2 anchor) {
    auto* t = ui::TextBMFont::create(s, kFont);
    t->setAnchorPoint(anchor);
    t->setPosition(at);
    t->setScale(scale);
    t->setColor(colour);
    parent->addChild(t);
    return t;
}
}  // namespace

void AchievementsPanel::attachToGameServices(Game& game) {
    // The callback keeps a reference to the game, which must therefore outlive it. The scene is
    // looked up at each call, since the one running now may be gone by then.
    game.gameServices().setView([&game] {
        Scene* running = Director::getInstance()->getRunningScene();
        DrelkoScene* menu = nullptr;
        if (running)
            for (Node* child : running->getChildren())
                if ((menu = dynamic_cast<DrelkoScene*>(child))) break;
        // Also reached when children were searched in vain, as the cast leaves null after each one
        // that is not the menu.
        if (!menu) {
            log("achievements: no menu scene to show them over");
            return;
        }
        if (auto* panel = AchievementsPanel::create(game)) panel->openOver(menu);
    });
}

bool AchievementsPanel::init() {
    if (!MenuPanel::init() || !loadLayout(kLayout)) return false;
    summary_ = ui::Helper::seekByName<ui::Text>(getRoot(), "achievements_summary");
    Node* rows = ui::Helper::seekNodeByName(getRoot(), "rows");
    // A layout without a "rows" node still shows the list, hung directly from the root.
    if (!rows) rows = getRoot();
    int unlocked = 0;
    for (int i = 0; i < Achievements::kCount; ++i) {
        lines_.push_back(addLine(Achievements::kRows[i], i, rows));
        // The flag counts as 0 or 1, so the summary's number comes from the same lines the player
        // sees.
        unlocked += lines_.back().unlocked;
    }
    if (summary_) summary_->setString(formatString("%d of %d unlocked", unlocked, Achievements::kCount));
    return true;
}

AchievementsPanel::Line AchievementsPanel::addLine(const AchievementRow& row, int index, Node* rows) {
    // The catalogue row holds no progress; the id for this game's configuration links it to what
    // the services have recorded.
    const std::string& id = Achievements::idOf(row, game_.config());
    const LocalGameServices::Progress p = game_.gameServices().progress(id);

    Line line;
    line.unlocked = p.unlocked;
    Sprite* back = Sprite::create(p.unlocked ? "achievementrow.png" : "achievementrowlocked.png");
    if (!back) back = Sprite::create();
    back->setName("achievement_row");
    // Fills the left column first: index 7 gives column 1, row 1, so x = 1335 and y = 820 - 132 =
    // 688. With two columns of six, an index of 12 or more would read past kColumnX.
    back->setPosition(kColumnX[index / kRowsPerColumn],
                      kTopY - kStepY * static_cast<float>(index % kRowsPerColumn));
    rows->addChild(back);
    line.node = back;

    if (Sprite* icon = Sprite::create(row.icon)) {
        icon->setPosition(kSeat);
        // Fits the longer side to 90 and keeps the proportions: a 180 x 120 picture is scaled by
        // 0.5 to 90 x 60.
        icon->setScale(90 / std::max(icon->getContentSize().width, icon->getContentSize().height));
        if (!p.unlocked) icon->setColor(kGrey);
        back->addChild(icon);
    }
    if (Sprite* badge = Sprite::create(p.unlocked ? "good.png" : "lock.png")) {
        badge->setPosition(kBadge);
        badge->setScale(p.unlocked ? 0.5f : 0.36f);
        back->addChild(badge);
    }
    line.title =
        text(back, row.title, {kTextX, 80}, 0.62f, p.unlocked ? kTitleUnlocked : kTitleLocked, {0, 0.5f});
    line.title->setName("achievement_title");
    text(back, row.description, {kTextX, 40}, 0.42f, kInk, {0, 0.5f});

    // Only achievements counted in steps get a bar, which also keeps the division below from
    // meeting a zero total. The others show a word in its place, and line.bar stays null.
    if (row.totalSteps > 0) {
        auto* frame = Sprite::create("slotbarframe.png");
        if (frame) {
            frame->setPosition(kProgressX, 74);
            back->addChild(frame);
        }
        // The bar takes a percentage: 3 of 10 steps give 30. Starting from 100.0f keeps the whole
        // sum in floating point, so fractions are not cut off.
        line.bar = ui::LoadingBar::create("slotbar.png", 100.0f * p.steps / row.totalSteps);
        line.bar->setPosition({kProgressX, 74});
        back->addChild(line.bar);
        line.progress = text(back, formatString("%d/%d", p.steps, row.totalSteps), {kProgressX, 36}, 0.42f,
                             kInk, {0.5f, 0.5f});
    } else {
        line.progress = text(back, p.unlocked ? "UNLOCKED" : "LOCKED", {kProgressX, 59}, 0.5f,
                             p.unlocked ? kTitleUnlocked : kTitleLocked, {0.5f, 0.5f});
    }
    // Both branches have set line.progress by now, so the name can be given once for either kind
    // of line.
    line.progress->setName("achievement_progress");
    return line;
}
