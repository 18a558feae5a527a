/*
 * Shows one page of story before the landing page, filled from the level manager's present world.
 * init() loads the layout, wires the two buttons and hands the texts to fillStory(), whose result
 * is also the result of init(). fillStory() is static and keeps no state, so another scene can use
 * it on its own root. The story page leaves the scene stack either way: play puts the landing page
 * in its place, and back pops it.
 */
#include "scenes/LevelInfo.h"

#include "core/Game.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionScene.h"
#include "engine/text/StringFormat.h"
#include "engine/ui/Helper.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Text.h"
#include "progression/LevelManager.h"
#include "scenes/LandingPage.h"

using namespace engine;

Scene* LevelInfo::createScene(Game& game) {
    return sceneWith(LevelInfo::create(game));
}

Node* LevelInfo::createNode() {
    return loadLayout("LevelInfo.csb");
}

// Text widgets the root lacks are skipped, but a timeline that cannot be created makes the call
// fail, after the texts have been set. The timeline comes from "LevelInfo.csb" whatever the root
// is, so the root should hold that layout's nodes.
bool LevelInfo::fillStory(Node* root, const std::string& title, const std::string& story,
                          bool moveStoryLine) {
    if (auto* t = ui::Helper::seekByName<ui::Text>(root, "StoryTitle")) t->setString(title);
    if (auto* line = ui::Helper::seekByName<ui::Text>(root, "StoryLine")) {
        if (moveStoryLine) line->setPosition(kStoryLineX, kStoryLineY);
        line->setString(story);
    }
    ui::Timeline* timeline = ui::LayoutLoader::createTimeline("LevelInfo.csb");
    if (!timeline) return false;
    // From frame 0 to the end, once, without looping.
    timeline->gotoFrameAndPlay(0, timeline->getDuration(), false);
    root->runAction(timeline);
    return true;
}

bool LevelInfo::init() {
    if (!DrelkoScene::init()) return false;
    Node* root = createNode();
    if (!root) return false;
    addChild(root, 0);

    auto* levels = &game().levels();
    const int world = levels->getPresentWorldID();
    const std::string story = levels->getWorldStory(world);
    log("World ID:: %d", world);
    log("STORY:: %s", story.c_str());
    installTouchBlocker();

    wireButton(root, "Playbtn", [this](Ref* sender, TouchEventType type) { playButtonCall(sender, type); });
    wireButton(root, "BackBtn", [this](Ref* sender, TouchEventType type) { backButtonCall(sender, type); });
    return fillStory(root, formatString("Chapter %d", world), story, true);
}

void LevelInfo::playButtonCall(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    // Replaced, not pushed: a later pop from the landing page leads to the scene below the story,
    // not back to it.
    if (Scene* landing = LandingPage::createScene(game()))
        Director::getInstance()->replaceScene(TransitionPageTurn::create(kTransitionSeconds, landing, false));
}

void LevelInfo::backButtonCall(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    Director::getInstance()->popScene();
}
