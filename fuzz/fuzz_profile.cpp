// libFuzzer target for what the online part reads from outside: the input is taken as a stored
// "UserProfile" document, as Facebook's "/me" details, and as the answer to each request of the
// profile protocol in turn. Requests that the handlers send in reply are answered as failures.
// Last, a loopback server answers one real request with the input (as a whole HTTP answer when it
// looks like one, else as the body of a 200), so libcurl, the byte caps and the headers are in play.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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
engine::SettingsStore* gSettings = nullptr;
engine::HttpClient* gRealHttp = nullptr;
int gPort = -1;
std::mutex gAnswerMutex;
std::string gAnswer;

// Answers every connection with gAnswer once the request's headers have come in.
void answerForever(int listener) {
    for (;;) {
        const int c = accept(listener, nullptr, nullptr);
        if (c < 0) continue;
        timeval wait{1, 0};
        setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            const ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<std::size_t>(n));
        }
        std::string answer;
        {
            std::lock_guard<std::mutex> lock(gAnswerMutex);
            answer = gAnswer;
        }
        for (std::size_t sent = 0; sent < answer.size();) {
            const ssize_t n = send(c, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        close(c);
    }
}

int startAnswering() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof at;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(s, 16) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&at), &len) != 0)
        std::abort();
    std::thread(answerForever, s).detach();
    return ntohs(at.sin_port);
}
engine::EventDispatcher* gEvents = nullptr;
engine::DesktopFacebookPlugin* gFacebook = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    gSettings = new engine::SettingsStore(engine::Database::getInstance());
    engine::Database::getInstance().open(":memory:");
    gHttp = new engine::HttpClient();
    gHttp->setResponder([](const engine::HttpRequest&) {
        engine::HttpResponse failed;
        failed.errorText = "no network while fuzzing";
        return std::optional<engine::HttpResponse>(failed);
    });
    gRealHttp = new engine::HttpClient();
    gRealHttp->setConnectTimeout(std::chrono::milliseconds(1000));
    gRealHttp->setTotalTimeout(std::chrono::milliseconds(2000));
    gPort = startAnswering();
    gEvents = new engine::EventDispatcher();
    gFacebook = new engine::DesktopFacebookPlugin();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::SettingsStore& settings = *gSettings;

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

    // Once more, through the network: a real request, answered by the loopback server.
    {
        std::lock_guard<std::mutex> lock(gAnswerMutex);
        gAnswer = text.rfind("HTTP/", 0) == 0
                      ? text
                      : "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                            std::to_string(text.size()) + "\r\n\r\n" + text;
    }
    const Tagged& a = answers[size % (sizeof answers / sizeof answers[0])];
    // Shared with the callback, which a late answer may still run after this input is done.
    struct Exchange {
        std::atomic<bool> done{false};
        DrelkoProfileManager* manager = nullptr;
    };
    auto exchange = std::make_shared<Exchange>();
    exchange->manager = &manager;
    engine::HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(gPort) + "/apps/user/login";
    request.method = a.method;
    request.body = "userId=0123456789abcdef01234567";
    request.tag = a.tag;
    request.callback = [exchange](const engine::HttpResponse& response) {
        if (exchange->manager) exchange->manager->onHttpRequestCompleted(gRealHttp, &response);
        exchange->done = true;
    };
    gRealHttp->send(std::move(request));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!exchange->done && std::chrono::steady_clock::now() < until) {
        engine::MainThreadQueue::getInstance().runPending();
        if (!exchange->done) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    exchange->manager = nullptr;
    engine::MainThreadQueue::getInstance().runPending();
    gFacebook->reset();
    return 0;
}
