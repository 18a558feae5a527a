#include <gtest/gtest.h>

#if defined(KOBAR_HAVE_JNI) && defined(KOBAR_TEST_JAVA_CLASSES)

#include <jni.h>

#include <SDL_main.h>

#include <string>
#include <vector>

#include "app/AppActivityNatives.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/JniHelper.h"
#include "engine/platform/gpg/SdkCallLog.h"
#include "online/FBManager.h"
#include "online/GPGSManager.h"

// The VM's own faults (it probes with SIGSEGV on purpose) are not ours to catch in a sanitizer build.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0";
}
#endif

namespace {

// One Java VM for the program: a process can create only one. It finds the activity class on its
// class path and the phone's library, libkobar.so, on its library path, as an APK holds them.
JavaVM* gVm = nullptr;
JNIEnv* gEnv = nullptr;

JNIEnv* java() {
    if (gEnv) return gEnv;
    std::string classPath = "-Djava.class.path=" KOBAR_TEST_JAVA_CLASSES;
    std::string libraryPath = "-Djava.library.path=" KOBAR_PHONE_LIBRARY_DIR;
    JavaVMOption options[] = {{classPath.data(), nullptr},
                              {libraryPath.data(), nullptr},
                              {const_cast<char*>("-Xrs"), nullptr},
                              {const_cast<char*>("-Xmx64m"), nullptr},
                              {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
                              {const_cast<char*>("-XX:-UsePerfData"), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(std::size(options));
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    if (JNI_CreateJavaVM(&gVm, reinterpret_cast<void**>(&gEnv), &args) != JNI_OK) gEnv = nullptr;
    return gEnv;
}

// The pending Java exception as text, cleared; empty when there is none.
std::string takeException(JNIEnv* env) {
    jthrowable thrown = env->ExceptionOccurred();
    if (!thrown) return {};
    env->ExceptionClear();
    jclass objectClass = env->FindClass("java/lang/Object");
    jmethodID toString = env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;");
    auto text = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
    const char* chars = text ? env->GetStringUTFChars(text, nullptr) : nullptr;
    std::string out = chars ? chars : "(exception)";
    if (chars) env->ReleaseStringUTFChars(text, chars);
    return out;
}

class ActivityNativesTest : public testing::Test {
protected:
    void SetUp() override {
        env_ = java();
        ASSERT_NE(env_, nullptr) << "no Java VM";
    }
    void TearDown() override {
        gpg::SdkCallLog::setHook({});
        GPGSManager::setCallHook({});
        engine::JniHelper::setCallHook({});
    }
    // Loading the class runs its static set-up, which loads the library as the activity does.
    void loadActivityClass() {
        activityClass_ = env_->FindClass("me/drelko/kobar/AppActivity");
        ASSERT_NE(activityClass_, nullptr) << takeException(env_);
    }
    jint likes() {
        jfieldID field = env_->GetStaticFieldID(activityClass_, "likes", "I");
        return env_->GetStaticIntField(activityClass_, field);
    }

    JNIEnv* env_ = nullptr;
    jclass activityClass_ = nullptr;
};

TEST_F(ActivityNativesTest, LoadingTheLibraryRunsItsOnLoadWhichHandsTheVmToThePluginBridge) {
    // The library is mapped into this program, but no VM has loaded it yet: nothing reaches Java.
    std::vector<engine::JniHelper::Call> calls;
    engine::JniHelper::setCallHook([&](const engine::JniHelper::Call& c) { calls.push_back(c); });
    EXPECT_EQ(engine::JniHelper::getJavaVM(), nullptr);
    FBManager(nullptr).like();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].found);

    engine::LogCapture log;
    loadActivityClass();
    EXPECT_TRUE(log.contains("D/main: kobar_app_init"));
    EXPECT_EQ(engine::JniHelper::getJavaVM(), gVm);

    // With the VM handed over, the like button reaches the activity's static "fbLike".
    FBManager(nullptr).like();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[1].found);
    EXPECT_EQ(calls[1].className, "me/drelko/kobar/AppActivity");
    EXPECT_EQ(likes(), 1);
    EXPECT_EQ(takeException(env_), "");
}

// The menus' and the ads' messages reach the activity; its answers, from a thread of its own,
// reach the game's callbacks on the game's thread.
TEST_F(ActivityNativesTest, BridgeMessagesReachTheActivityAndItsAnswersComeBackOnTheGameThread) {
    loadActivityClass();
    std::vector<std::string> answers;
    engine::JavaBridge* bridge = engine::JavaBridge::getInstance();
    bridge->addCallback(
        "EarnLifeSelector1", "awardPointsForAdView",
        [&](engine::Node*, const engine::BridgeParams* params) {
            answers.push_back(params && params->count("points") ? params->at("points") : "no points");
        },
        nullptr);

    bridge->sendMessage("showInterstitial", {{"placement", "gameover_ad"}});
    EXPECT_EQ(takeException(env_), "");
    jfieldID field = env_->GetStaticFieldID(activityClass_, "lastMessage", "Ljava/lang/String;");
    auto last = static_cast<jstring>(env_->GetStaticObjectField(activityClass_, field));
    const char* chars = env_->GetStringUTFChars(last, nullptr);
    EXPECT_STREQ(chars, "showInterstitial placement,gameover_ad");
    env_->ReleaseStringUTFChars(last, chars);

    EXPECT_TRUE(answers.empty()) << "an answer waits for the game's thread";
    engine::MainThreadQueue::getInstance().runPending();
    EXPECT_EQ(answers, std::vector<std::string>{"5"});
    bridge->removeGroup("EarnLifeSelector1");
}

// SDL's activity starts the game by calling SDL_main in the library it loaded.
TEST_F(ActivityNativesTest, TheLibraryStartsTheGameThroughSdlMain) {
    std::string program = "kobar", help = "--help";
    char* argv[] = {program.data(), help.data(), nullptr};
    testing::internal::CaptureStdout();
    EXPECT_EQ(SDL_main(2, argv), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("guard the kingdom's wall"), std::string::npos) << out;
    EXPECT_NE(out.find("--headless"), std::string::npos) << out;
}

TEST_F(ActivityNativesTest, EveryLifecycleCallReachesTheGameServicesLayerWithItsArguments) {
    loadActivityClass();
    jmethodID init = env_->GetMethodID(activityClass_, "<init>", "()V");
    jobject activity = env_->NewObject(activityClass_, init);
    jclass objectClass = env_->FindClass("java/lang/Object");
    jobject bundle = env_->NewObject(objectClass, env_->GetMethodID(objectClass, "<init>", "()V"));
    jobject intent = env_->NewStringUTF("intent");
    ASSERT_TRUE(activity && bundle && intent);

    // Each call as the layer saw it; the references are compared while the call runs.
    std::vector<std::string> seen;
    auto same = [&](jobject a, jobject b) { return a && b && env_->IsSameObject(a, b) == JNI_TRUE; };
    gpg::SdkCallLog::setHook([&](const gpg::SdkCall& c) {
        std::string line = c.operation;
        if (same(c.activity, activity)) line += " activity";
        if (same(c.extra, bundle)) line += " bundle";
        if (same(c.extra, intent)) line += " intent";
        if (c.requestCode || c.resultCode)
            line += " " + std::to_string(c.requestCode) + "/" + std::to_string(c.resultCode);
        if (c.env == env_) line += " env";
        seen.push_back(line);
    });
    GPGSManager::setCallHook(
        [&](const GPGSManager::Call& c) { seen.push_back("GPGSManager::" + c.operation); });

    jmethodID live = env_->GetMethodID(activityClass_, "live", "(Ljava/lang/Object;Ljava/lang/Object;)V");
    env_->CallVoidMethod(activity, live, bundle, intent);
    ASSERT_EQ(takeException(env_), "");

    const std::vector<std::string> expected = {
        "AndroidSupport::OnActivityCreated activity bundle",
        "AndroidPlatformConfiguration::AndroidPlatformConfiguration",
        "AndroidPlatformConfiguration::SetActivity activity",
        "GPGSManager::InitServices",
        // The configuration is a temporary of the call: gone before the call returns.
        "AndroidPlatformConfiguration::~AndroidPlatformConfiguration activity",
        "AndroidSupport::OnActivityStarted activity",
        "AndroidSupport::OnActivityResumed activity",
        "AndroidSupport::OnActivityResult activity intent 9001/-1 env",
        "AndroidSupport::OnActivityPaused activity",
        "AndroidSupport::OnActivitySaveInstanceState activity bundle",
        "AndroidSupport::OnActivityStopped activity",
        "AndroidSupport::OnActivityDestroyed activity",
    };
    EXPECT_EQ(seen, expected);
}

}  // namespace

#else

TEST(ActivityNativesTest, NeedsAJdk) {
    GTEST_SKIP() << "built without the JDK's jni.h and libjvm";
}

#endif
