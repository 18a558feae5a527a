/*
 * Turns each activity callback into one SdkCall and passes it to SdkCallLog::record(), which logs
 * it and runs the hook before returning, so the hook sees the Java references while the caller's
 * own call is still running. Nothing is kept between calls, and the order of lifecycle events is
 * not checked.
 */
#include "engine/platform/gpg/AndroidSupport.h"

#include "engine/platform/gpg/SdkCallLog.h"

namespace gpg {
namespace {
// Calls made through here leave env null and both codes 0; extra stays null unless the callback
// brings a bundle.
void note(const char* operation, jobject activity, jobject extra = nullptr) {
    SdkCall call(operation);
    call.activity = activity;
    call.extra = extra;
    SdkCallLog::record(call);
}
}  // namespace

void AndroidSupport::OnActivityCreated(jobject activity, jobject savedInstanceState) {
    note("AndroidSupport::OnActivityCreated", activity, savedInstanceState);
}
void AndroidSupport::OnActivityDestroyed(jobject activity) {
    note("AndroidSupport::OnActivityDestroyed", activity);
}
void AndroidSupport::OnActivityPaused(jobject activity) {
    note("AndroidSupport::OnActivityPaused", activity);
}
void AndroidSupport::OnActivityResumed(jobject activity) {
    note("AndroidSupport::OnActivityResumed", activity);
}
void AndroidSupport::OnActivitySaveInstanceState(jobject activity, jobject outState) {
    note("AndroidSupport::OnActivitySaveInstanceState", activity, outState);
}
void AndroidSupport::OnActivityStarted(jobject activity) {
    note("AndroidSupport::OnActivityStarted", activity);
}
void AndroidSupport::OnActivityStopped(jobject activity) {
    note("AndroidSupport::OnActivityStopped", activity);
}

void AndroidSupport::OnActivityResult(JNIEnv* env, jobject activity, jint requestCode, jint resultCode,
                                      jobject result) {
    // Filled in directly because note() carries neither env nor the two codes.
    SdkCall call("AndroidSupport::OnActivityResult");
    call.env = env;
    call.activity = activity;
    call.extra = result;
    call.requestCode = requestCode;
    call.resultCode = resultCode;
    SdkCallLog::record(call);
}

}  // namespace gpg
