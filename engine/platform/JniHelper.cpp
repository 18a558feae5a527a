/*
 * Finds the calling thread's JNI environment from the stored VM pointer and uses it for static
 * Java calls. setJavaVM() has to come first: until then there is no environment and each call
 * reports false. The call hook is told the outcome in either case, also in a build without JNI.
 */
#include "engine/platform/JniHelper.h"

#include "engine/platform/JniTypes.h"

namespace engine {
namespace {
void* gJavaVM = nullptr;
JniHelper::CallHook gHook;

#ifdef KOBAR_HAVE_JNI
JNIEnv* environment() {
    auto* vm = static_cast<JavaVM*>(gJavaVM);
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint got = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    // A thread the VM does not know is attached here and stays attached, so its next call gets the
    // environment straight from GetEnv.
    if (got == JNI_EDETACHED) {
        // The NDK's jni.h takes the environment's address as it is, the JDK's as void**.
#ifdef __ANDROID__
        if (vm->AttachCurrentThread(&env, nullptr) != JNI_OK) return nullptr;
#else
        if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
#endif
    } else if (got != JNI_OK) {
        return nullptr;
    }
    return env;
}

bool callStatic(const std::string& className, const std::string& methodName, const std::string& signature) {
    JNIEnv* env = environment();
    if (!env) return false;
    jclass cls = env->FindClass(className.c_str());
    if (!cls) {
        // A failed lookup leaves a Java exception pending, and most JNI functions must not be
        // called until it is cleared.
        env->ExceptionClear();
        return false;
    }
    jmethodID method = env->GetStaticMethodID(cls, methodName.c_str(), signature.c_str());
    if (!method) {
        env->ExceptionClear();
        env->DeleteLocalRef(cls);
        return false;
    }
    // No arguments are passed, so the signature has to be one without parameters that returns
    // void.
    env->CallStaticVoidMethod(cls, method);
    // A throwing method still yields true: the result says that the method was found, not that it
    // finished.
    if (env->ExceptionCheck()) env->ExceptionClear();
    env->DeleteLocalRef(cls);
    return true;
}
#else
bool callStatic(const std::string&, const std::string&, const std::string&) {
    return false;
}
#endif
}  // namespace

JNIEnv* JniHelper::getEnv() {
#ifdef KOBAR_HAVE_JNI
    return environment();
#else
    return nullptr;
#endif
}

void JniHelper::setJavaVM(void* javaVM) {
    gJavaVM = javaVM;
}
void* JniHelper::getJavaVM() {
    return gJavaVM;
}

bool JniHelper::callStaticVoidMethod(const std::string& className, const std::string& methodName,
                                     const std::string& signature) {
    bool found = callStatic(className, methodName, signature);
    if (gHook) gHook(Call{className, methodName, signature, found});
    return found;
}

void JniHelper::setCallHook(CallHook hook) {
    gHook = std::move(hook);
}

}  // namespace engine
