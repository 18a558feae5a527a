/*
 * Turns a stored upgrade index into a level, and from there into the next level's good and price.
 * The goods are fixed at compile time and the prices come from the tuning; the two are joined by
 * the thing's name, and the build stops if they disagree. An index off the ladder becomes level 0,
 * which the good and price lookups answer with nothing.
 */
#include "economy/UpgradeLadder.h"

#include <string_view>

namespace {

// The tuning prices what the ladder sells, thing for thing, level for level, each in its currency.
constexpr bool tuningPricesTheLadder() {
    if (Tuning::kMostPriceLevels != UpgradeLadder::kMaxLevels) return false;
    std::size_t sold = 0;
    for (const UpgradeLadder::Thing& thing : UpgradeLadder::kThings) {
        if (thing.levels == 0) continue;
        bool priced = false;
        for (const Tuning::PricedThing& p : Tuning::kPricedThings) {
            if (std::string_view(p.name) != thing.name) continue;
            const std::string_view key = p.key;
            const std::string_view unit =
                std::string_view(thing.currency) == currency::kCoins ? "InCoins" : "InGold";
            // The length test comes first: with a key shorter than the unit, the subtraction would
            // wrap round and substr() would be out of range.
            priced = p.levels == thing.levels && key.size() > unit.size() &&
                     key.substr(key.size() - unit.size()) == unit;
        }
        if (!priced) return false;
        ++sold;
    }
    // Each sold thing has found its entry by now, so equal counts leave none over: a duplicate or
    // unknown name in the tuning fails the build.
    return sold == Tuning::kPricedThings.size();
}
static_assert(tuningPricesTheLadder(), "the tuning's prices and the ladder's goods must match");

}  // namespace

// A thing the tuning does not price, such as lightning, keeps the zeros it starts with.
UpgradeLadder::Prices UpgradeLadder::pricesOf(const Tuning& tuning) {
    Prices prices{};
    for (std::size_t p = 0; p < Tuning::kPricedThings.size(); ++p)
        for (std::size_t i = 0; i < kThings.size(); ++i)
            if (std::string_view(kThings[i].name) == Tuning::kPricedThings[p].name)
                prices[i] = tuning.prices[p];
    return prices;
}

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
    // The level owned counts from 1 and the array from 0, so goods[level] is already the next one:
    // index 10 is level 1, and goods[1] is level 2.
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
    // Without the first test, a thing with 0 levels would match an index off the ladder, whose
    // level is also 0, and show a price of 0.
    if (levels > 0 && levelAt(index) == levels) return price(id, levels);
    return std::nullopt;
}
