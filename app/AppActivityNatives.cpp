#include "app/AppActivityNatives.h"

#include "engine/platform/AndroidLog.h"
#include "engine/platform/JniHelper.h"
#include "engine/platform/JniJavaBridge.h"
#include "engine/platform/gpg/AndroidPlatformConfiguration.h"
#include "engine/platform/gpg/AndroidSupport.h"
#include "online/FBManager.h"
#include "online/GPGSManager.h"

#ifdef KOBAR_HAVE_JNI

namespace {
// The activity's side of the message bridge: its static onNativeMessage and nativeBridgeAnswer.
engine::JniJavaBridge& activityBridge() {
    // Built on first use and then shared by kobar_app_init and nativeBridgeAnswer, so an answer
    // reaches the same object that was attached and installed for sending.
    static engine::JniJavaBridge bridge(FBManager::kActivityClass);
    return bridge;
}
}  // namespace

extern "C" JNIEXPORT void JNICALL kobar_app_init(JNIEnv* env, jobject) {
    engine::androidLog(engine::AndroidLogPriority::Debug, "main", "kobar_app_init");
    // The application object comes with the game it runs, when SDL_main starts it (runGame).
    JavaVM* vm = nullptr;
    if (env && env->GetJavaVM(&vm) == JNI_OK) engine::JniHelper::setJavaVM(vm);
    // The messages of the ads and the menus go to the activity from here on.
    if (activityBridge().attach(env)) engine::JavaBridge::setInstance(&activityBridge());
}

// The second parameter is a jclass, not a jobject, because the Java method is static.
extern "C" JNIEXPORT void JNICALL Java_me_drelko_kobar_AppActivity_nativeBridgeAnswer(
    JNIEnv* env, jclass, jstring name, jobjectArray keysAndValues) {
    activityBridge().answerFromJava(env, name, keysAndValues);
}

// The VM calls this once System.loadLibrary("kobar") has loaded the library: SDL's activity loads it
// from its set-up, before it starts the game's thread. There is no activity object to pass yet.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    // GetEnv succeeds only on a thread attached to the VM. Returning JNI_ERR makes
    // System.loadLibrary fail, so the game does not start half set up.
    if (!vm || vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    // The null activity is harmless because kobar_app_init leaves that parameter unnamed and
    // unused. It returns nothing, so a bridge that fails to attach does not stop the library from
    // loading.
    kobar_app_init(env, nullptr);
    return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT void JNICALL Java_me_drelko_kobar_AppActivity_nativeInitGPGS(JNIEnv*, jobject,
                                                                                  jobject activity) {
    // The SDK copies what it needs: the configuration lives only for this call.
    gpg::AndroidPlatformConfiguration platformConfiguration;
    // Must come before InitServices, which receives the configuration with the activity already in
    // it.
    platformConfiguration.SetActivity(activity);
    GPGSManager::InitServices(platformConfiguration);
}

// The request code is not filtered here, so each result the Java side forwards reaches the SDK,
// including those of requests it did not make.
extern "C" JNIEXPORT void JNICALL Java_me_drelko_kobar_AppActivity_nativeOnActivityResult(
    JNIEnv* env, jobject, jobject activity, jint requestCode, jint resultCode, jobject data) {
    gpg::AndroidSupport::OnActivityResult(env, activity, requestCode, resultCode, data);
}

// The object arguments are JNI local references, valid only until this method returns, so they are
// handed on at once and not stored. Android passes a null savedInstanceState on a fresh start.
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

// outState is the Bundle Android will keep, so the SDK has to get it during this call to add
// anything to it.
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
