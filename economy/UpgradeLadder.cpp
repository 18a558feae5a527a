#include "economy/UpgradeLadder.h"

const UpgradeLadder::Thing* UpgradeLadder::byKey(std::string_view key) {
    for (const Thing& t : kThings)
        if (key == t.key) return &t;
    return nullptr;
}

int UpgradeLadder::levelAt(int index) {
    if (index < kFirstIndex || index > kLastIndex || (index - kFirstIndex) % kIndexStep != 0) return 0;
    return (index - kFirstIndex) / kIndexStep + 1;
}

int UpgradeLadder::price(ThingId id, int level) const {
    if (level < 1 || level > thing(id).levels) return 0;
    return prices_[static_cast<std::size_t>(id)][static_cast<std::size_t>(level - 1)];
}

const UpgradeLadder::Good* UpgradeLadder::goodAt(ThingId id, int index) {
    const int level = levelAt(index);
    if (level < 1 || level >= thing(id).levels) return nullptr;
    return &thing(id).goods[static_cast<std::size_t>(level)];
}

std::optional<int> UpgradeLadder::priceAt(ThingId id, int index) const {
    if (!goodAt(id, index)) return std::nullopt;
    return price(id, levelAt(index) + 1);
}

std::optional<int> UpgradeLadder::shownPriceAt(ThingId id, int index) const {
    if (std::optional<int> next = priceAt(id, index)) return next;
    const int levels = thing(id).levels;
    if (levels > 0 && levelAt(index) == levels) return price(id, levels);
    return std::nullopt;
}
