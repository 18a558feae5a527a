#pragma once

#include "engine/platform/JniTypes.h"

// The native side of the Android activity "me/drelko/kobar/AppActivity": JNI_OnLoad, the app-init
// hook it calls once the VM has loaded the library, and the activity's native methods, which hand
// its lifecycle to the game-services SDK. Exported under their JNI names.
extern "C" {

#ifdef KOBAR_HAVE_JNI
jint JNI_OnLoad(JavaVM* vm, void* reserved);
#endif

// Logs to the Android log, makes the application object and hands the Java VM to the plugin bridge.
void kobar_app_init(JNIEnv* env, jobject activity);

#ifdef KOBAR_HAVE_JNI
// The Java side's answer to a bridge message (static): a callback name, and its parameters as key,
// value, key, value (null for none). Any thread; the callbacks run on the game's thread.
void Java_me_drelko_kobar_AppActivity_nativeBridgeAnswer(JNIEnv* env, jclass cls, jstring name,
                                                         jobjectArray keysAndValues);
#endif
void Java_me_drelko_kobar_AppActivity_nativeInitGPGS(JNIEnv* env, jobject thiz, jobject activity);
void Java_me_drelko_kobar_AppActivity_nativeOnActivityResult(JNIEnv* env, jobject thiz, jobject activity,
                                                             jint requestCode, jint resultCode, jobject data);
void Java_me_drelko_kobar_AppActivity_nativeOnActivityCreated(JNIEnv* env, jobject thiz, jobject activity,
                                                              jobject savedInstanceState);
void Java_me_drelko_kobar_AppActivity_nativeOnActivityDestroyed(JNIEnv* env, jobject thiz, jobject activity);
void Java_me_drelko_kobar_AppActivity_nativeOnActivityPaused(JNIEnv* env, jobject thiz, jobject activity);
void Java_me_drelko_kobar_AppActivity_nativeOnActivityResumed(JNIEnv* env, jobject thiz, jobject activity);
void Java_me_drelko_kobar_AppActivity_nativeOnActivitySaveInstanceState(JNIEnv* env, jobject thiz,
                                                                        jobject activity, jobject outState);
void Java_me_drelko_kobar_AppActivity_nativeOnActivityStarted(JNIEnv* env, jobject thiz, jobject activity);
void Java_me_drelko_kobar_AppActivity_nativeOnActivityStopped(JNIEnv* env, jobject thiz, jobject activity);

}  // extern "C"
