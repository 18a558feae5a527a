#pragma once

// The JNI types, from the NDK's <jni.h> on every phone build and from the JDK's on a desktop that
// has one. Without it the same names are declared as jni.h declares them, so the headers that use
// them compile everywhere and nothing can call into Java.
#if defined(__ANDROID__) && !defined(KOBAR_HAVE_JNI)
#define KOBAR_HAVE_JNI 1
#endif

#ifdef KOBAR_HAVE_JNI
#include <jni.h>
#else
class _jobject;
typedef _jobject* jobject;
typedef int jint;
struct JNIEnv_;
typedef JNIEnv_ JNIEnv;
#endif
