/*
 * Decides per client whether a request may go on, with token buckets that are refilled lazily: no
 * timer runs, and allow() works out what has been earned since the bucket was last touched.
 * clientKey() turns the address into the bucket's key before the lock is taken. One mutex guards
 * the whole map, and forgetFull() must be called with it held.
 */
#include "RateLimiter.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>

namespace profile_server {

bool RateLimiter::allow(const std::string& client, int& retryAfterSeconds, Clock::time_point now) {
    if (perMinute_ <= 0) return true;
    const double perSecond = perMinute_ / 60.0;
    const std::string key = clientKey(client);
    std::lock_guard<std::mutex> lock(mutex_);
    if (buckets_.size() >= kMaxClients) forgetFull(now);
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{perMinute_, now});
    Bucket& b = it->second;
    if (!fresh) {
        const double elapsed = std::chrono::duration<double>(now - b.at).count();
        // A time older than the bucket's earns nothing, rather than taking tokens away.
        b.tokens = std::min(perMinute_, b.tokens + std::max(0.0, elapsed) * perSecond);
        b.at = now;
    }
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return true;
    }
    // At 30 a minute, 0.5 a second, a bucket holding 0.2 lacks 0.8 and earns it in 1.6 seconds,
    // answered as 2.
    retryAfterSeconds = std::max(1, static_cast<int>(std::ceil((1.0 - b.tokens) / perSecond)));
    return false;
}

std::string RateLimiter::clientKey(const std::string& address) {
    in6_addr v6{};
    if (address.find(':') == std::string::npos || inet_pton(AF_INET6, address.c_str(), &v6) != 1)
        return address;
    // An IPv4 address written as IPv6 (::ffff:a.b.c.d) is that IPv4 address.
    static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::equal(kMapped, kMapped + 12, v6.s6_addr)) {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, v6.s6_addr + 12, text, sizeof text);
        return text;
    }
    // 2001:db8:1:2:3:4:5:6 becomes 2001:db8:1:2::/64.
    std::fill(v6.s6_addr + 8, v6.s6_addr + 16, 0);
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, &v6, text, sizeof text);
    return std::string(text) + "/64";
}

void RateLimiter::forgetFull(Clock::time_point now) {
    const double perSecond = perMinute_ / 60.0;
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        const double elapsed = std::chrono::duration<double>(now - it->second.at).count();
        // A bucket that would be full by now equals the fresh one allow() would make, so dropping
        // it changes nothing for its client.
        if (it->second.tokens + elapsed * perSecond >= perMinute_) {
            it = buckets_.erase(it);
        } else {
            ++it;
        }
    }
    // Still full (a flood of fresh addresses): start over rather than grow without bound.
    if (buckets_.size() >= kMaxClients) buckets_.clear();
}

}  // namespace profile_server
