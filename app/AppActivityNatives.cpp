#include "app/AppActivityNatives.h"

#include "app/AppDelegate.h"
#include "engine/platform/AndroidLog.h"
#include "engine/platform/JniHelper.h"
#include "engine/platform/gpg/AndroidPlatformConfiguration.h"
#include "engine/platform/gpg/AndroidSupport.h"
#include "online/GPGSManager.h"

#if defined(KOBAR_HAVE_JNI) || defined(__ANDROID__)

extern "C" JNIEXPORT void JNICALL kobar_app_init(JNIEnv* env, jobject) {
    engine::androidLog(engine::AndroidLogPriority::Debug, "main", "kobar_app_init");
    AppDelegate::getInstance();
    JavaVM* vm = nullptr;
    if (env && env->GetJavaVM(&vm) == JNI_OK) engine::JniHelper::setJavaVM(vm);
}

// A Java VM that finds this library already linked into its process (System.loadLibrary("kobar") in
// a program that embeds the VM) calls this instead of loading a file; natives then bind by name.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad_kobar(JavaVM* vm, void*) {
    engine::JniHelper::setJavaVM(vm);
    return JNI_VERSION_1_8;
}

extern "C" JNIEXPORT void JNICALL Java_me_drelko_kobar_AppActivity_nativeInitGPGS(JNIEnv*, jobject,
                                                                                  jobject activity) {
    // The SDK copies what it needs: the configuration lives only for this call.
    gpg::AndroidPlatformConfiguration platformConfiguration;
    platformConfiguration.SetActivity(activity);
    GPGSManager::InitServices(platformConfiguration);
}

extern "C" JNIEXPORT void JNICALL Java_me_drelko_kobar_AppActivity_nativeOnActivityResult(
    JNIEnv* env, jobject, jobject activity, jint requestCode, jint resultCode, jobject data) {
    gpg::AndroidSupport::OnActivityResult(env, activity, requestCode, resultCode, data);
}

extern "C" JNIEXPORT void JNICALL Java_me_drelko_kobar_AppActivity_nativeOnActivityCreated(
    JNIEnv*, jobject, jobject activity, jobject savedInstanceState) {
    gpg::AndroidSupport::OnActivityCreated(activity, savedInstanceState);
}

extern "C" JNIEXPORT void JNICALL
Java_me_drelko_kobar_AppActivity_nativeOnActivityDestroyed(JNIEnv*, jobject, jobject activity) {
    gpg::AndroidSupport::OnActivityDestroyed(activity);
}

extern "C" JNIEXPORT void JNICALL Java_me_drelko_kobar_AppActivity_nativeOnActivityPaused(JNIEnv*, jobject,
                                                                                          jobject activity) {
    gpg::AndroidSupport::OnActivityPaused(activity);
}

extern "C" JNIEXPORT void JNICALL Java_me_drelko_kobar_AppActivity_nativeOnActivityResumed(JNIEnv*, jobject,
                                                                                           jobject activity) {
    gpg::AndroidSupport::OnActivityResumed(activity);
}

extern "C" JNIEXPORT void JNICALL Java_me_drelko_kobar_AppActivity_nativeOnActivitySaveInstanceState(
    JNIEnv*, jobject, jobject activity, jobject outState) {
    gpg::AndroidSupport::OnActivitySaveInstanceState(activity, outState);
}

extern "C" JNIEXPORT void JNICALL Java_me_drelko_kobar_AppActivity_nativeOnActivityStarted(JNIEnv*, jobject,
                                                                                           jobject activity) {
    gpg::AndroidSupport::OnActivityStarted(activity);
}

extern "C" JNIEXPORT void JNICALL Java_me_drelko_kobar_AppActivity_nativeOnActivityStopped(JNIEnv*, jobject,
                                                                                           jobject activity) {
    gpg::AndroidSupport::OnActivityStopped(activity);
}

#endif
