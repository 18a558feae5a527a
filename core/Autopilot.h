#pragma once

namespace engine {
class Node;
}

// What plays the game when it plays itself (--autoplay; selfplay/SelfPlayer installs one). The
// game tells it when a battle is armed, when a battle's HUD is made and when a menu scene has come
// in, and it plays from there as a person would, by touches. None is installed while a person
// plays.
class Autopilot {
public:
    // The battle layer, armed; the HUD over a battle, made; a menu scene's layer, in.
    virtual void battleArmed(engine::Node& battle) = 0;
    virtual void hudMade(engine::Node& hud) = 0;
    virtual void sceneEntered(engine::Node& scene) = 0;

protected:
    ~Autopilot() = default;
};
