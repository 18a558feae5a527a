/*
 * Carries bridge messages to a static Java method and Java's answers back into the shared callback
 * queue. attach() must succeed before sendMessage() can reach Java, as it caches the class and
 * method ID that each message uses. Both directions flatten the dictionary into one array of
 * alternating keys and values.
 */
#include "engine/platform/JniJavaBridge.h"

#include "engine/base/Log.h"
#include "engine/platform/JniHelper.h"

namespace engine {

#ifdef KOBAR_HAVE_JNI
namespace {

std::string text(JNIEnv* env, jstring s) {
    if (!s) return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    std::string out = chars ? chars : "";
    if (chars) env->ReleaseStringUTFChars(s, chars);
    return out;
}

}  // namespace

bool JniJavaBridge::attach(JNIEnv* env) {
    // A repeated attach keeps the first class and returns true.
    if (!env || class_) return class_ != nullptr;
    jclass found = env->FindClass(className_.c_str());
    if (found)
        onMessage_ =
            env->GetStaticMethodID(found, "onNativeMessage", "(Ljava/lang/String;[Ljava/lang/String;)V");
    if (!found || !onMessage_) {
        env->ExceptionClear();
        log("java bridge: %s has no static onNativeMessage(String, String[]); messages are dropped",
            className_.c_str());
        if (found) env->DeleteLocalRef(found);
        return false;
    }
    // A local reference ends with the native call and is valid on one thread only. The global one
    // serves every thread and keeps the class loaded, which the cached method ID depends on.
    class_ = static_cast<jclass>(env->NewGlobalRef(found));
    env->DeleteLocalRef(found);
    return true;
}

void JniJavaBridge::sendMessage(const std::string& name, const BridgeParams& params) {
    JNIEnv* env = class_ ? JniHelper::getEnv() : nullptr;
    if (!env) {
        log("java bridge: no Java side; message %s dropped", name.c_str());
        return;
    }
    jclass stringClass = env->FindClass("java/lang/String");
    // Two slots per parameter: 3 parameters make an array of 6, in key order.
    jobjectArray pairs = env->NewObjectArray(static_cast<jsize>(params.size() * 2), stringClass, nullptr);
    jsize i = 0;
    for (const auto& [key, value] : params) {
        for (const std::string* s : {&key, &value}) {
            jstring js = env->NewStringUTF(s->c_str());
            env->SetObjectArrayElement(pairs, i++, js);
            // Released in each round, so that a large dictionary does not fill the local reference
            // table.
            env->DeleteLocalRef(js);
        }
    }
    jstring jname = env->NewStringUTF(name.c_str());
    env->CallStaticVoidMethod(class_, onMessage_, jname, pairs);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        log("java bridge: the Java side threw on message %s", name.c_str());
    }
    env->DeleteLocalRef(jname);
    env->DeleteLocalRef(pairs);
    env->DeleteLocalRef(stringClass);
}

void JniJavaBridge::answerFromJava(JNIEnv* env, jstring name, jobjectArray keysAndValues) {
    BridgeParams params;
    const jsize n = keysAndValues ? env->GetArrayLength(keysAndValues) : 0;
    // A last key without a value is ignored: with 5 elements, the pairs 0-1 and 2-3 are read and
    // element 4 is skipped.
    for (jsize i = 0; i + 1 < n; i += 2) {
        auto key = static_cast<jstring>(env->GetObjectArrayElement(keysAndValues, i));
        auto value = static_cast<jstring>(env->GetObjectArrayElement(keysAndValues, i + 1));
        params[text(env, key)] = text(env, value);
        env->DeleteLocalRef(key);
        env->DeleteLocalRef(value);
    }
    // Passing the address of a local is fine because answer() copies it before posting. An empty
    // array arrives as an empty dictionary, a null one as null.
    answer(text(env, name), keysAndValues ? &params : nullptr);
}

#else

bool JniJavaBridge::attach(JNIEnv*) {
    log("java bridge: built without JNI; messages to %s are dropped", className_.c_str());
    return false;
}

void JniJavaBridge::sendMessage(const std::string& name, const BridgeParams&) {
    log("java bridge: no Java side; message %s dropped", name.c_str());
}

#endif

}  // namespace engine
