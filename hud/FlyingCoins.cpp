#include "hud/FlyingCoins.h"

#include <algorithm>

using namespace engine;

namespace {
// How far each cowrie of a kill swings out of the straight line, so a handful of them fans out
// instead of flying as one; fixed, so that the fight's random draws are not touched.
constexpr float kSwing[FlyingCoins::kMostPerKill] = {0, 140, -110, 240, -200};
constexpr float kLift = 180;  // every path bows upwards a little
}  // namespace

bool FlyingCoins::init() {
    if (!Node::init()) return false;
    for (Flight& f : flights_) {
        f.sprite = Sprite::create("cowries.png");
        if (!f.sprite) f.sprite = Sprite::create();
        f.sprite->setScale(kScale);
        f.sprite->setVisible(false);
        addChild(f.sprite.get());
    }
    return true;
}

int FlyingCoins::inFlight() const {
    int n = 0;
    for (const Flight& f : flights_) n += f.coins > 0;
    return n;
}

void FlyingCoins::launch(Vec2 from, int coins) {
    if (coins <= 0) return;
    const int cowries = std::min(coins, kMostPerKill);
    int left = coins;
    int sent = 0;
    for (Flight& f : flights_) {
        if (sent == cowries) break;
        if (f.coins > 0) continue;
        // The coins shared out, the last cowrie carrying what does not divide.
        f.coins = sent == cowries - 1 ? left : coins / cowries;
        left -= f.coins;
        const Vec2 mid{(from.x + purse_.x) * 0.5f, (from.y + purse_.y) * 0.5f};
        const Vec2 along{purse_.x - from.x, purse_.y - from.y};
        const float length = std::max(1.0f, along.length());
        const Vec2 across{-along.y / length, along.x / length};
        f.from = from;
        f.bend = {mid.x + across.x * kSwing[sent], mid.y + across.y * kSwing[sent] + kLift};
        f.elapsed = -kStagger * static_cast<float>(sent);
        f.sprite->setPosition(from);
        f.sprite->setVisible(false);
        owed_ += f.coins;
        ++sent;
    }
    // With no cowrie free for the rest, they are not owed: the counter takes them straight away.
}

void FlyingCoins::step(float dt) {
    bool landed = false;
    for (Flight& f : flights_) {
        if (f.coins == 0) continue;
        f.elapsed += dt;
        if (f.elapsed < 0) continue;
        const float t = std::min(1.0f, f.elapsed / kFlightSeconds);
        if (t >= 1) {
            owed_ -= f.coins;
            f.coins = 0;
            f.sprite->setVisible(false);
            landed = true;
            continue;
        }
        // Slow out of the fall, quick into the purse.
        const float e = t * t;
        const float u = 1 - e;
        const Vec2 p{u * u * f.from.x + 2 * u * e * f.bend.x + e * e * purse_.x,
                     u * u * f.from.y + 2 * u * e * f.bend.y + e * e * purse_.y};
        f.sprite->setPosition(p);
        // Pops up as it leaves, shrinks a little into the purse.
        const float pop = t < 0.15f ? 0.6f + t / 0.15f * 0.5f : 1.1f - (t - 0.15f) / 0.85f * 0.35f;
        f.sprite->setScale(kScale * pop);
        f.sprite->setVisible(true);
    }
    if (landed && onLanding_) onLanding_();
}
