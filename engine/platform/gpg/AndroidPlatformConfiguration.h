#pragma once

#include "engine/platform/JniTypes.h"

namespace gpg {

// What the game-services SDK needs to know of the Android app before it can start: the activity.
class AndroidPlatformConfiguration {
public:
    AndroidPlatformConfiguration();
    ~AndroidPlatformConfiguration();
    AndroidPlatformConfiguration(const AndroidPlatformConfiguration&) = delete;
    AndroidPlatformConfiguration& operator=(const AndroidPlatformConfiguration&) = delete;

    // The reference is kept as given; the caller keeps it alive as long as the configuration.
    AndroidPlatformConfiguration& SetActivity(jobject activity);
    jobject GetActivity() const { return activity_; }
    // A configuration is complete once it has an activity.
    bool Valid() const { return activity_ != nullptr; }

private:
    jobject activity_ = nullptr;
};

}  // namespace gpg
