#pragma once

#include "engine/platform/JniTypes.h"

namespace gpg {

// The activity lifecycle the game-services SDK must hear about, forwarded by the activity's native
// methods. Shaped like the SDK's own, so the calls stand unchanged against the real one.
class AndroidSupport {
public:
    static void OnActivityCreated(jobject activity, jobject savedInstanceState);
    static void OnActivityDestroyed(jobject activity);
    static void OnActivityPaused(jobject activity);
    static void OnActivityResumed(jobject activity);
    static void OnActivitySaveInstanceState(jobject activity, jobject outState);
    static void OnActivityStarted(jobject activity);
    static void OnActivityStopped(jobject activity);
    static void OnActivityResult(JNIEnv* env, jobject activity, jint requestCode, jint resultCode,
                                 jobject result);
};

}  // namespace gpg
