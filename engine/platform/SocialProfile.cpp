/*
 * Hands out the installed social profile or, failing that, a desktop one that logs and records
 * each initialisation.
 */
#include "engine/platform/SocialProfile.h"

#include "engine/base/Log.h"

namespace engine {
namespace {
SocialProfile* installed = nullptr;
}

SocialProfile* SocialProfile::getInstance() {
    // Created on the first call even when another profile is installed, and never deleted.
    static DesktopSocialProfile* desktop = new DesktopSocialProfile();
    return installed ? installed : desktop;
}

void SocialProfile::setInstance(SocialProfile* profile) {
    installed = profile;
}

void DesktopSocialProfile::initialize(const SocialProfileParams& params) {
    log("social profile: initialised with %zu parameters", params.size());
    calls_.push_back(params);
}

}  // namespace engine
