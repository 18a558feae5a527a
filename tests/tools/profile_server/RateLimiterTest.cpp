/*
 * Drives RateLimiter with made-up clock times instead of sleeping, so refills and wait times can
 * be checked to the exact second. One test follows a client's allowance from burst to refusal and
 * refill; the other checks how addresses become keys and that allow() counts by those keys.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "RateLimiter.h"

namespace {

using profile_server::RateLimiter;
using namespace std::chrono_literals;

TEST(RateLimiterTest, ABurstAMinutesWorthThenOneAsEachRefillsAndWhenToComeBack) {
    RateLimiter limiter(6);  // one every 10 s
    const auto t0 = RateLimiter::Clock::time_point{} + 1h;
    int wait = 0;
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(limiter.allow("198.51.100.1", wait, t0)) << i;
    // All six came at t0, so the next refill is a full 10 s away; asking again at 6 s leaves 4.
    EXPECT_FALSE(limiter.allow("198.51.100.1", wait, t0));
    EXPECT_EQ(wait, 10);
    EXPECT_FALSE(limiter.allow("198.51.100.1", wait, t0 + 6s));
    EXPECT_EQ(wait, 4);
    // Passes only if the two refusals above cost nothing and did not push the refill back.
    EXPECT_TRUE(limiter.allow("198.51.100.1", wait, t0 + 10s));
    // Others have their own allowance.
    EXPECT_TRUE(limiter.allow("198.51.100.2", wait, t0 + 10s));
    // A quiet client refills to a burst again, and no further.
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(limiter.allow("198.51.100.1", wait, t0 + 1h)) << i;
    // An hour at 6 a minute would be 360, but the allowance stops at 6.
    EXPECT_FALSE(limiter.allow("198.51.100.1", wait, t0 + 1h));
    // 0 a minute: no limit at all.
    RateLimiter open(0);
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(open.allow("198.51.100.1", wait, t0));
}

TEST(RateLimiterTest, AnIPv6ClientIsItsNetworkSoRotatingItsHostPartBuysNothing) {
    const struct {
        const char* address;
        const char* key;
    } cases[] = {
        {"203.0.113.7", "203.0.113.7"},
        {"2001:db8:1:2:aaaa::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff:ffff:ffff:fffe", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::ffff:203.0.113.7", "203.0.113.7"},
        {"::1", "::/64"},
        {"not an address", "not an address"},
    };
    // An IPv4-mapped address must share the plain IPv4 key, and unparsable text is its own key.
    for (const auto& c : cases) EXPECT_EQ(RateLimiter::clientKey(c.address), c.key) << c.address;

    RateLimiter limiter(2);
    const auto t0 = RateLimiter::Clock::time_point{} + 1h;
    int wait = 0;
    EXPECT_TRUE(limiter.allow("2001:db8:1:2::1", wait, t0));
    EXPECT_TRUE(limiter.allow("2001:db8:1:2::2", wait, t0));
    // Third host in one /64 with a limit of 2: refused, though this address is new.
    EXPECT_FALSE(limiter.allow("2001:db8:1:2::3", wait, t0));
    EXPECT_TRUE(limiter.allow("2001:db8:1:9::3", wait, t0));
}

}  // namespace
