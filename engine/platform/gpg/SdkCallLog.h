#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/platform/JniTypes.h"

namespace gpg {

// One call that reached our stand-in of the game-services SDK. The Java objects are the references
// the caller passed: valid only while the call runs, so a hook that wants to compare them does it then.
struct SdkCall {
    explicit SdkCall(std::string name) : operation(std::move(name)) {}

    std::string
        operation;  // "AndroidSupport::OnActivityPaused", "AndroidPlatformConfiguration::SetActivity", ...
    JNIEnv* env = nullptr;
    jobject activity = nullptr;
    jobject extra = nullptr;  // the saved-state or out-state bundle, or the result's intent
    int requestCode = 0;
    int resultCode = 0;
};

// The desktop has no game-services SDK: every call made to it is logged and handed to a hook, so
// tests can see each one reach it with its arguments.
class SdkCallLog {
public:
    using Hook = std::function<void(const SdkCall&)>;
    // An empty hook stops the reporting.
    static void setHook(Hook hook);
    static void record(const SdkCall& call);
};

}  // namespace gpg
