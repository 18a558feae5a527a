#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace profile_server {

// A token bucket per client address: `perMinute` requests a minute, as many at once. In memory and
// per process; the reverse proxy's limits hold across processes (docs/server.md).
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    // 0 a minute: no limit.
    explicit RateLimiter(double perMinute) : perMinute_(perMinute) {}

    // True when the client may go on; else `retryAfterSeconds` says when it may.
    bool allow(const std::string& client, int& retryAfterSeconds, Clock::time_point now = Clock::now());

    // Whom a bucket is for: an IPv4 address, or an IPv6 address's /64 (one subscriber's network:
    // its host part is the client's to choose, so it must not buy a fresh allowance).
    static std::string clientKey(const std::string& address);

    // Clients remembered at most; past it the ones whose buckets are full again are forgotten.
    static constexpr std::size_t kMaxClients = 100'000;

private:
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };
    void forgetFull(Clock::time_point now);

    double perMinute_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace profile_server
