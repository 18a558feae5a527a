#include "RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace profile_server {

bool RateLimiter::allow(const std::string& client, int& retryAfterSeconds, Clock::time_point now) {
    if (perMinute_ <= 0) return true;
    const double perSecond = perMinute_ / 60.0;
    std::lock_guard<std::mutex> lock(mutex_);
    if (buckets_.size() >= kMaxClients) forgetFull(now);
    auto [it, fresh] = buckets_.try_emplace(client, Bucket{perMinute_, now});
    Bucket& b = it->second;
    if (!fresh) {
        const double elapsed = std::chrono::duration<double>(now - b.at).count();
        b.tokens = std::min(perMinute_, b.tokens + std::max(0.0, elapsed) * perSecond);
        b.at = now;
    }
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return true;
    }
    retryAfterSeconds = std::max(1, static_cast<int>(std::ceil((1.0 - b.tokens) / perSecond)));
    return false;
}

void RateLimiter::forgetFull(Clock::time_point now) {
    const double perSecond = perMinute_ / 60.0;
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        const double elapsed = std::chrono::duration<double>(now - it->second.at).count();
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
