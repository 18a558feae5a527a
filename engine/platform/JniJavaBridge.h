#pragma once

#include <string>
#include <utility>

#include "engine/platform/JavaBridge.h"
#include "engine/platform/JniTypes.h"

namespace engine {

// The message bridge on the phone, over JNI. A message is a call of the Java class's static
//   void onNativeMessage(String name, String[] keysAndValues)
// with the parameters as key, value, key, value. The Java side answers, from any thread, through a
// native method of its own that hands the name and the same kind of array to answerFromJava(); the
// answer then reaches the callbacks on the main thread. Made once for the process: the class
// reference it keeps is never released, since at exit the VM may already be gone.
class JniJavaBridge : public JavaBridgeCallbacks {
public:
    explicit JniJavaBridge(std::string className) : className_(std::move(className)) {}

    // Finds the class and its method with this environment (the thread that loaded the library
    // sees the app's classes). False, with a log line, when either is missing: messages are then
    // logged and dropped.
    bool attach(JNIEnv* env);
    void sendMessage(const std::string& name, const BridgeParams& params = {}) override;

#ifdef KOBAR_HAVE_JNI
    // An answer from the Java side: the callback's name and its parameters as key, value, ...
    // (null for none).
    void answerFromJava(JNIEnv* env, jstring name, jobjectArray keysAndValues);
#endif

private:
    std::string className_;
#ifdef KOBAR_HAVE_JNI
    jclass class_ = nullptr;  // a global reference, for the process
    jmethodID onMessage_ = nullptr;
#endif
};

}  // namespace engine
