/*
 * A base-layer scene that carries its own story text and two touch handlers, one going on to the
 * level information and one going back; its layout comes from createNode, which init needs to
 * succeed.
 */
#pragma once

#include "scenes/DrelkoScene.h"

// The game's opening story, shown to a new player over the world selection.
class IntroPopup : public DrelkoScene {
public:
    static engine::Scene* createScene(Game& game);
    ENGINE_CREATE_FUNC_WITH(IntroPopup, Game)
    explicit IntroPopup(Game& game) : DrelkoScene(game) {}
    bool init() override;
    static engine::Node* createNode();

    void playButtonCall(engine::Ref* sender, TouchEventType type);
    void backButtonCall(engine::Ref* sender, TouchEventType type);

    static constexpr const char* kIntroStory =
        "In medieval Niger area, the\nVivirorav have become the most\nprosperous in the land, but with\n"
        "prosperity comes envy. Enemies\nhave decided to conquer your\nkingdom. Can you defend it?";
};
