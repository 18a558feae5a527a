#pragma once

#include <functional>
#include <string>

#include "engine/platform/JniTypes.h"

namespace engine {

// Static calls into the app's Java part. On the phone the app-init hook hands over the Java VM;
// a call then looks up the class and the static method and invokes it on the calling thread. With
// no VM (the desktop, or before the hook ran) the lookup fails and nothing is called.
//
// The VM is passed as an untyped pointer so that this header does not need <jni.h>.
class JniHelper {
public:
    static void setJavaVM(void* javaVM);
    static void* getJavaVM();
    // The calling thread's JNI environment, attaching the thread to the VM if need be; null with
    // no VM (or no JNI in this build).
    static JNIEnv* getEnv();

    // Looks up `className` (say "org/example/MainActivity"), then its static `methodName` with
    // `signature` ("()V"), and calls it. False when any step of the lookup fails; a pending Java
    // exception is cleared so that the next call starts clean.
    static bool callStaticVoidMethod(const std::string& className, const std::string& methodName,
                                     const std::string& signature = "()V");

    // Sees every static call asked for, found or not (tests).
    struct Call {
        std::string className, methodName, signature;
        bool found = false;
    };
    using CallHook = std::function<void(const Call&)>;
    static void setCallHook(CallHook hook);
};

}  // namespace engine
