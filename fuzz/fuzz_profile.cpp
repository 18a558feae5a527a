// libFuzzer target for what the online part reads from outside: the input is taken as a stored
// "UserProfile" document, as Facebook's "/me" details, and as the answer to each request of the
// profile protocol in turn. Requests that the handlers send in reply are answered as failures.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/event/EventDispatcher.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/FacebookPlugin.h"
#include "engine/storage/Database.h"
#include "engine/storage/SettingsStore.h"
#include "online/DrelkoProfileManager.h"
#include "online/UserProfile.h"

namespace {
engine::HttpClient* gHttp = nullptr;
engine::EventDispatcher* gEvents = nullptr;
engine::DesktopFacebookPlugin* gFacebook = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    engine::Database::getInstance().open(":memory:");
    gHttp = new engine::HttpClient();
    gHttp->setResponder([](const engine::HttpRequest&) {
        engine::HttpResponse failed;
        failed.errorText = "no network while fuzzing";
        return std::optional<engine::HttpResponse>(failed);
    });
    gEvents = new engine::EventDispatcher();
    gFacebook = new engine::DesktopFacebookPlugin();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::SettingsStore& settings = engine::SettingsStore::getInstance();

    // As a stored profile, read at start-up.
    settings.setStringForKey(UserProfile::kSettingsKey, text);
    auto profile = std::make_unique<UserProfile>(settings);
    profile->saveData();  // whatever was read must write back as a document that reads again
    UserProfile again(settings);
    if (again.toDocument() != profile->toDocument()) __builtin_trap();

    DrelkoProfileManager::Setup setup;
    setup.userProfile = profile.get();
    setup.settings = &settings;
    setup.http = gHttp;
    setup.baseUrl = "http://127.0.0.1:9/";
    setup.gameId = "0123456789abcdef01234567";
    setup.facebook = gFacebook;
    setup.events = gEvents;
    DrelkoProfileManager manager(setup);

    // As Facebook's details.
    manager.fetchDetailsFBCallback(text);

    // As the answer to every request of the protocol.
    struct Tagged {
        const std::string& tag;
        engine::HttpMethod method;
    };
    const Tagged answers[] = {{manager.userCreationAddress(), engine::HttpMethod::Post},
                              {manager.profileAddress(), engine::HttpMethod::Post},
                              {manager.loginAddress(), engine::HttpMethod::Post},
                              {manager.scoreAddress(), engine::HttpMethod::Post},
                              {manager.scoreAddress(), engine::HttpMethod::Get}};
    for (const Tagged& a : answers) {
        engine::HttpResponse response;
        response.succeeded = true;
        response.responseCode = 200;
        response.body = text;
        response.tag = a.tag;
        response.method = a.method;
        manager.onHttpRequestCompleted(gHttp, &response);
    }
    engine::MainThreadQueue::getInstance().runPending();
    gFacebook->reset();
    return 0;
}
