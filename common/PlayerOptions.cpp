/*
 * Builds a PlayerOptions from the stored settings and writes nothing back, so an out-of-range
 * number stays in the store and is logged again at the next read.
 */
#include "common/PlayerOptions.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/storage/SettingsStore.h"

namespace {
int within(engine::SettingsStore& settings, const char* key, int fallback, int low, int high) {
    const int stored = settings.getIntegerForKey(key, fallback);
    // Clamping does not snap to a listed choice: a stored text size of 200 becomes 150, but 130
    // stays 130.
    const int kept = std::clamp(stored, low, high);
    if (kept != stored) engine::log("PlayerOptions: %s held %d; read as %d", key, stored, kept);
    return kept;
}
}  // namespace

PlayerOptions PlayerOptions::read(engine::SettingsStore& settings) {
    PlayerOptions o;
    o.textPercent = within(settings, kTextSizeKey, 100, kTextSizes.front(), kTextSizes.back());
    o.reducedMotion = settings.getBoolForKey(kReducedMotionKey, false);
    o.cues = settings.getBoolForKey(kCuesKey, false);
    o.captions = settings.getBoolForKey(kCaptionsKey, false);
    o.assistPercent = within(settings, kAssistKey, 100, kSlowestAssist, 100);
    return o;
}
