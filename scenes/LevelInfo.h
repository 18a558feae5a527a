#pragma once

#include "scenes/DrelkoScene.h"

// The level story: the chapter title and the story of the present kingdom, leading on to the
// landing page.
class LevelInfo : public DrelkoScene {
public:
    static engine::Scene* createScene(Game& game);
    ENGINE_CREATE_FUNC_WITH(LevelInfo, Game)
    explicit LevelInfo(Game& game) : DrelkoScene(game) {}
    bool init() override;
    static engine::Node* createNode();

    void playButtonCall(engine::Ref* sender, TouchEventType type);
    void backButtonCall(engine::Ref* sender, TouchEventType type);

    static constexpr float kStoryLineX = 421;
    static constexpr float kStoryLineY = 672;
    static constexpr float kTransitionSeconds = 0.5f;

    // Sets the two texts and starts the layout's opening animation; shared with the intro.
    static bool fillStory(engine::Node* root, const std::string& title, const std::string& story,
                          bool moveStoryLine);
};
