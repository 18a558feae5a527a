#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {

using AdsInfo = std::map<std::string, std::string>;

// The ads package (AdMob on the phone). The game caches and shows named interstitials; banner
// calls take an info dictionary and a position code.
class AdsPlugin {
public:
    virtual ~AdsPlugin() = default;
    virtual void init() = 0;
    virtual void cache(const std::string& adName) = 0;
    virtual void show(const std::string& adName) = 0;
    virtual void showAds(const AdsInfo& info, int position) = 0;
    virtual void hideAds(const AdsInfo& info) = 0;

    // The process-wide ads package; a desktop one that records unless another is installed.
    static AdsPlugin* getInstance();
    static void setInstance(AdsPlugin* plugin);
};

// Analytics shares the ads package on the phone; nothing in the game uses it.
class AnalyticsPlugin {
public:
    virtual ~AnalyticsPlugin() = default;
    virtual void logEvent(const std::string& name) = 0;
};

// Desktop stand-in: no ads exist here, so every call is logged and recorded for tests.
class DesktopAdsPlugin : public AdsPlugin {
public:
    struct Call {
        std::string operation;  // "init", "cache", "show", "showAds", "hideAds"
        std::string adName;
        AdsInfo info;
        int position = 0;
    };
    void init() override;
    void cache(const std::string& adName) override;
    void show(const std::string& adName) override;
    void showAds(const AdsInfo& info, int position) override;
    void hideAds(const AdsInfo& info) override;

    const std::vector<Call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }

private:
    std::vector<Call> calls_;
};

}  // namespace engine
