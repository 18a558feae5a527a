/*
 * Holds the activity reference and reports construction, each SetActivity() and destruction to
 * SdkCallLog, so a hook sees the object's life in order.
 */
#include "engine/platform/gpg/AndroidPlatformConfiguration.h"

#include "engine/platform/gpg/SdkCallLog.h"

namespace gpg {

AndroidPlatformConfiguration::AndroidPlatformConfiguration() {
    SdkCallLog::record(SdkCall("AndroidPlatformConfiguration::AndroidPlatformConfiguration"));
}

AndroidPlatformConfiguration::~AndroidPlatformConfiguration() {
    SdkCall call("AndroidPlatformConfiguration::~AndroidPlatformConfiguration");
    // The activity set last, or null if SetActivity() was never called.
    call.activity = activity_;
    SdkCallLog::record(call);
}

AndroidPlatformConfiguration& AndroidPlatformConfiguration::SetActivity(jobject activity) {
    activity_ = activity;
    SdkCall call("AndroidPlatformConfiguration::SetActivity");
    call.activity = activity;
    SdkCallLog::record(call);
    return *this;
}

}  // namespace gpg
