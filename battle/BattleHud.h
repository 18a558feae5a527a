#pragma once

#include "economy/Ledger.h"
#include "engine/base/Geometry.h"

class Game;
namespace engine {
class Node;
}

// What the battle asks of the overlay drawn over it. The HUD sits a storey above the battle and
// implements this; the battle never sees more of it. Every call is a no-op when the running scene
// has no HUD (a test that builds the battle alone).
class BattleHud {
public:
    virtual void incoming() = 0;                        // the boss is on its way
    virtual void setWallPercentage(float percent) = 0;  // the wall's life, 0..100
    // A kill paid coins: they set off from this point of the screen towards the purse.
    virtual void coinsPaid(engine::Vec2 from, int coins) = 0;
    // The battle was won and has paid what it pays (booked by the ledger with the battle's end).
    virtual void victory(const VictoryPayout& paid) = 0;
    virtual void breach() = 0;
    // The lowest edge of what the HUD draws along the top of the field, in scene points: what the
    // battle shows above it is hidden.
    virtual float fieldTop() const = 0;

    // The HUD of the running battle scene, or null.
    static BattleHud* running();

    // Makes the node that the battle scene carries as its HUD (tag 2), for the battle's game. The
    // HUD's storey installs it at launch; with none installed, the battle scene has no HUD.
    using Maker = engine::Node* (*)(Game& game);
    static void setMaker(Maker maker) { maker_ = maker; }
    static Maker maker() { return maker_; }

protected:
    ~BattleHud() = default;

private:
    static inline Maker maker_ = nullptr;
};
