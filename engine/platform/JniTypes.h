#pragma once

// The JNI types, from the JDK's (or the NDK's) <jni.h> where there is one. Without it the same
// names are declared as jni.h declares them, so the headers that use them compile everywhere and
// nothing can call into Java.
#if defined(KOBAR_HAVE_JNI) || defined(__ANDROID__)
#include <jni.h>
#else
class _jobject;
typedef _jobject* jobject;
typedef int jint;
struct JNIEnv_;
typedef JNIEnv_ JNIEnv;
#endif
