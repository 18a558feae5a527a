#pragma once

#include <array>
#include <functional>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/node/Node.h"
#include "engine/node/Sprite.h"

// The cowries a kill has paid, flying from where the enemy fell to the purse on the HUD. Until a
// cowrie lands, the purse's counter owes its share of the coins, so the counter counts up as they
// arrive. The cowries are made once and reused: a fight flies them without allocating.
class FlyingCoins : public engine::Node {
public:
    static constexpr int kPoolSize = 24;
    static constexpr int kMostPerKill = 5;  // a kill of many coins sends this many cowries
    static constexpr float kFlightSeconds = 0.65f;
    static constexpr float kStagger = 0.07f;  // between the cowries of one kill
    static constexpr float kScale = 0.45f;

    ENGINE_CREATE_FUNC(FlyingCoins)
    bool init() override;
    const char* getTypeName() const override { return "FlyingCoins"; }

    // Where the cowries land, in this node's parent's space.
    void setPurse(engine::Vec2 purse) { purse_ = purse; }
    engine::Vec2 getPurse() const { return purse_; }
    // Sends `coins` coins from `from` (in the parent's space). With no cowrie free, they are paid
    // in at once.
    void launch(engine::Vec2 from, int coins);
    // Coins paid whose cowries are still in the air.
    int owed() const { return owed_; }
    int inFlight() const;

    // Once a frame from the HUD, while the battle is not paused.
    void step(float dt);
    // Called once for every frame on which at least one cowrie landed.
    void setOnLanding(std::function<void()> landed) { onLanding_ = std::move(landed); }

    // The cowrie sprites, for tests and the screenshot.
    engine::Sprite* cowrie(int i) const { return flights_[static_cast<std::size_t>(i)].sprite.get(); }

private:
    struct Flight {
        engine::RefPtr<engine::Sprite> sprite;
        engine::Vec2 from, bend;
        float elapsed = 0;  // negative while waiting for its turn
        int coins = 0;      // 0: free
    };

    std::array<Flight, kPoolSize> flights_{};
    engine::Vec2 purse_;
    int owed_ = 0;
    std::function<void()> onLanding_;
};
