#pragma once

#include <optional>
#include <vector>

#include "economy/UpgradeLadder.h"
#include "engine/platform/LineChannel.h"

class Game;

// Where a player who buys by need learns what a loss asks for: it tells the level at hand, its
// purses, its upgrades and what it could buy, and is told the one thing to buy, found by playing
// the level with each (the balance tool answers, over a descriptor it started the game with).
//
// Question: {"ask":"buy","world":1,"level":4,"coins":4120,"gold":9,"upgrades":{"arrow":10,...},
//            "affordable":["arrow","wall"]}
// Answer:   {"buy":"arrow"}, or {"buy":""} for nothing.
class PurchaseAdvisor {
public:
    explicit PurchaseAdvisor(int fd) : channel_(fd) {}

    // The thing to buy, one of `affordable`; nothing for none, or when no usable answer comes (a
    // log line says which).
    std::optional<UpgradeLadder::ThingId> ask(Game& game,
                                              const std::vector<UpgradeLadder::ThingId>& affordable);

    static constexpr std::size_t kMaxAnswerBytes = 256;

private:
    engine::LineChannel channel_;
};
