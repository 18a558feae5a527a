#pragma once

#include <optional>
#include <vector>

#include "economy/UpgradeLadder.h"
#include "engine/platform/LineChannel.h"

class Game;

// Where a player who buys by need learns what a loss asks for: it tells the level at hand, its
// purses, its upgrades and the next level of each thing with its price, and is told the one thing
// to buy, found by playing the level with each (the balance tool answers, over a descriptor it
// started the game with). The answer may be nothing, also to save up for something dearer.
//
// Question: {"ask":"buy","world":1,"level":4,"coins":4120,"gold":9,"upgrades":{"arrow":10,...},
//            "next":[{"thing":"arrow","price":4000,"in":"coins","acts":true},...]}
// where "acts" says whether the thing plays a part at the level at hand (a power-up's slot is open).
// Answer:   {"buy":"arrow"}, or {"buy":""} for nothing.
class PurchaseAdvisor {
public:
    explicit PurchaseAdvisor(int fd) : channel_(fd) {}

    // The thing to buy, one of `affordable`; `next` are the things with a level left to buy, whether
    // the purse pays it or not. Nothing for none, or when no usable answer comes (a log line says which).
    std::optional<UpgradeLadder::ThingId> ask(Game& game, const std::vector<UpgradeLadder::ThingId>& next,
                                              const std::vector<UpgradeLadder::ThingId>& affordable);

    static constexpr std::size_t kMaxAnswerBytes = 256;

private:
    engine::LineChannel channel_;
};
