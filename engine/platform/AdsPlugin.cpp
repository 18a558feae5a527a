/*
 * Keeps one process-wide ads plugin and supplies the fallback that shows nothing: its operations
 * write a log line, then append a record of their arguments, with the fields an operation lacks
 * left empty or 0.
 */
#include "engine/platform/AdsPlugin.h"

#include "engine/base/BoundedRecord.h"
#include "engine/base/Log.h"

namespace engine {
namespace {
AdsPlugin* gInstance = nullptr;
}

AdsPlugin* AdsPlugin::getInstance() {
    static DesktopAdsPlugin desktop;
    return gInstance ? gInstance : &desktop;
}

void AdsPlugin::setInstance(AdsPlugin* plugin) {
    // Only the pointer is kept, so the plugin must outlive its use here; null brings back the
    // desktop plugin with its recorded calls.
    gInstance = plugin;
}

void DesktopAdsPlugin::init() {
    log("ads: initialised (desktop, no ads are shown)");
    appendBounded(calls_, Call{"init", {}, {}, 0});
}

void DesktopAdsPlugin::cache(const std::string& adName) {
    log("ads: cache %s", adName.c_str());
    appendBounded(calls_, Call{"cache", adName, {}, 0});
}

void DesktopAdsPlugin::show(const std::string& adName) {
    log("ads: show %s", adName.c_str());
    appendBounded(calls_, Call{"show", adName, {}, 0});
}

void DesktopAdsPlugin::showAds(const AdsInfo& info, int position) {
    log("ads: show banner at position %d", position);
    appendBounded(calls_, Call{"showAds", {}, info, position});
}

void DesktopAdsPlugin::hideAds(const AdsInfo& info) {
    log("ads: hide banner");
    appendBounded(calls_, Call{"hideAds", {}, info, 0});
}

}  // namespace engine
