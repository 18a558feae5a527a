#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"

namespace engine {

// HTTP over libcurl. Transfers run on one worker thread (several at once, through a curl multi
// handle, so a slow answer holds up no other); each completion is posted to MainThreadQueue, so
// callbacks run on the main thread and game code never takes a lock.
class HttpClient {
public:
    // Answers bigger than this are dropped as failures: an online answer is a few hundred bytes.
    static constexpr std::size_t kMaxResponseBytes = 1024 * 1024;
    // The time-outs, one set (docs/persistence.md, "Network"): at most 10 s to connect; at most 30 s
    // for the whole exchange; and a transfer that moves less than 1 byte a second for as long as the
    // total leaves after the connect (20 s) is dropped, so a silent server costs the full 30 s at
    // worst and never less than 20 s of patience once connected.
    static constexpr std::chrono::milliseconds kDefaultConnectTimeout{10'000};
    static constexpr std::chrono::milliseconds kDefaultTotalTimeout{30'000};
    static constexpr long kLowSpeedBytesPerSecond = 1;
    static constexpr long lowSpeedSeconds(std::chrono::milliseconds connect,
                                          std::chrono::milliseconds total) {
        const long left = static_cast<long>((total - connect).count() / 1000);
        return left > 1 ? left : 1;
    }

    // Sees every request handed to send(), on the caller's thread, before it goes out.
    using Recorder = std::function<void(const HttpRequest&)>;
    // Answers requests locally instead of the network (tests of the game's online code). Returning
    // nothing lets the request go out as usual. Its answer is still delivered through the queue.
    using Responder = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

    static HttpClient* getInstance();

    // The process uses getInstance(); a private instance exists for tests of the client itself.
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues the request; its callback runs later on the main thread, exactly once, unless the
    // client is shut down first.
    void send(HttpRequest request);

    // Apply to requests sent after the call.
    void setConnectTimeout(std::chrono::milliseconds timeout);
    void setTotalTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds getConnectTimeout() const;
    std::chrono::milliseconds getTotalTimeout() const;

    // The certificate authorities https trusts, as PEM text (certificates one after another), in
    // place of the system's store: a phone has no store that curl can read, so the game ships a
    // bundle among its assets. False, with nothing changed and a log line, for a text that holds no
    // certificate or is larger than kMaxCaBundleBytes. Applies to requests sent after the call.
    bool setCaBundle(std::string pem);
    // The same, read through the file layer (on the phone, out of the APK's assets).
    bool loadCaBundle(const std::string& name);
    static constexpr std::size_t kMaxCaBundleBytes = 4u << 20;

    void setRecorder(Recorder recorder);
    void setResponder(Responder responder);

    // Stops the worker: transfers in flight are aborted and queued ones dropped, without callbacks.
    // Later sends complete at once as failures. Runs by itself at exit; safe to call twice.
    void shutdown();

    // One transfer in flight on the worker (public only for curl's write callback).
    struct Transfer;

private:
    struct Job {
        HttpRequest request;
        std::chrono::milliseconds connectTimeout;
        std::chrono::milliseconds totalTimeout;
        std::shared_ptr<const std::string> caBundle;
    };
    void startWorkerLocked();
    void workerLoop();
    std::unique_ptr<Transfer> begin(Job job);
    void finish(Transfer& transfer, int curlCode);
    static void deliver(HttpRequest::Callback callback, HttpResponse response);

    mutable std::mutex mutex_;
    std::deque<Job> queue_;
    std::chrono::milliseconds connectTimeout_ = kDefaultConnectTimeout;
    std::chrono::milliseconds totalTimeout_ = kDefaultTotalTimeout;
    std::shared_ptr<const std::string> caBundle_;  // null: the system's store
    Recorder recorder_;
    Responder responder_;
    bool shutDown_ = false;

    std::atomic<bool> stopping_{false};
    void* multi_ = nullptr;  // CURLM*, kept out of this header
    bool started_ = false;   // curl was opened and initialised for the worker
    std::thread worker_;
};

}  // namespace engine
