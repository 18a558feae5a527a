#include "engine/net/HttpClient.h"

#include "engine/net/CurlLibrary.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/net/BrowserFetch.h"

namespace engine {

#ifdef KOBAR_HAVE_CURL
namespace {

constexpr long kMaxRedirects = 3;

// Only once the worker has started, which it does only with curl at hand.
const CurlLibrary& curl() {
    return *curlLibrary();
}

}  // namespace

struct HttpClient::Transfer {
    HttpRequest request;
    std::shared_ptr<const std::string> caBundle;  // curl reads it in place while the handle lives
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        if (headers) curl().slist_free_all(headers);
        if (easy) curl().easy_cleanup(easy);
    }
};
#endif

namespace {

#ifdef KOBAR_HAVE_CURL
// CURLOPT_MAXFILESIZE only knows a declared length; a chunked answer is capped here, byte by byte.
size_t onBodyBytes(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpClient::Transfer*>(user);
    const size_t n = size * count;
    if (n > HttpClient::kMaxResponseBytes - t->body.size()) {
        t->tooLarge = true;
        return 0;  // anything but n aborts the transfer
    }
    t->body.append(data, n);
    return n;
}
#endif

HttpResponse responseFor(const HttpRequest& request) {
    HttpResponse r;
    r.tag = request.tag;
    r.method = request.method;
    r.url = request.url;
    return r;
}

#ifdef KOBAR_HAVE_CURL
bool hasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}
#endif

}  // namespace

HttpClient* HttpClient::getInstance() {
    static HttpClient client;
    return &client;
}

HttpClient::HttpClient() {
    // Touch the queue first: statics die in reverse order, so it outlives our worker's last post.
    MainThreadQueue::getInstance();
}

HttpClient::~HttpClient() {
    shutdown();
#ifdef KOBAR_HAVE_CURL
    if (started_) curl().global_cleanup();
#endif
}

void HttpClient::setConnectTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard<std::mutex> lock(mutex_);
    connectTimeout_ = timeout;
}

void HttpClient::setTotalTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard<std::mutex> lock(mutex_);
    totalTimeout_ = timeout;
}

std::chrono::milliseconds HttpClient::getConnectTimeout() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connectTimeout_;
}

std::chrono::milliseconds HttpClient::getTotalTimeout() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return totalTimeout_;
}

bool HttpClient::setCaBundle(std::string pem) {
    static constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
    std::size_t count = 0;
    for (auto at = pem.find(kBegin); at != std::string::npos; at = pem.find(kBegin, at + kBegin.size()))
        ++count;
    if (pem.size() > kMaxCaBundleBytes || count == 0) {
        log("http: CA bundle refused (%zu bytes, %zu certificates); https keeps its trust as it was",
            pem.size(), count);
        return false;
    }
    log("http: https trusts the CA bundle's %zu certificate%s", count, count == 1 ? "" : "s");
    auto bundle = std::make_shared<const std::string>(std::move(pem));
    std::lock_guard<std::mutex> lock(mutex_);
    caBundle_ = std::move(bundle);
    return true;
}

bool HttpClient::loadCaBundle(const std::string& name) {
    std::optional<std::string> pem = FileUtils::getInstance().getContents(name, kMaxCaBundleBytes);
    if (!pem) {
        log("http: cannot read the CA bundle %s (missing, or larger than %zu bytes)", name.c_str(),
            kMaxCaBundleBytes);
        return false;
    }
    return setCaBundle(std::move(*pem));
}

void HttpClient::setRecorder(Recorder recorder) {
    std::lock_guard<std::mutex> lock(mutex_);
    recorder_ = std::move(recorder);
}

void HttpClient::setResponder(Responder responder) {
    std::lock_guard<std::mutex> lock(mutex_);
    responder_ = std::move(responder);
}

void HttpClient::deliver(HttpRequest::Callback callback, HttpResponse response) {
    if (!callback) return;
    MainThreadQueue::getInstance().post(
        [callback = std::move(callback), response = std::move(response)] { callback(response); });
}

void HttpClient::send(HttpRequest request) {
    Recorder recorder;
    Responder responder;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        recorder = recorder_;
        responder = responder_;
    }
    // The hooks run outside the lock, so they may use the client themselves.
    if (recorder) recorder(request);
    if (responder) {
        if (std::optional<HttpResponse> answer = responder(request)) {
            answer->tag = request.tag;
            answer->method = request.method;
            answer->url = request.url;
            deliver(std::move(request.callback), std::move(*answer));
            return;
        }
    }

    std::lock_guard<std::mutex> lock(mutex_);
    if (shutDown_) {
        HttpResponse failed = responseFor(request);
        failed.errorText = "HTTP client is shut down";
        deliver(std::move(request.callback), std::move(failed));
        return;
    }
#ifdef __EMSCRIPTEN__
    // A page has no curl and no threads: the browser makes the exchange.
    BrowserFetch::start(std::move(request), totalTimeout_, kMaxResponseBytes);
#else
    if (!worker_.joinable()) startWorkerLocked();
    if (!multi_) {
        HttpResponse failed = responseFor(request);
#ifdef KOBAR_HAVE_CURL
        failed.errorText = "HTTP client could not start";
#else
        failed.errorText = "this build has no HTTP library (it was made without curl)";
#endif
        deliver(std::move(request.callback), std::move(failed));
        return;
    }
#ifdef KOBAR_HAVE_CURL
    queue_.push_back(Job{std::move(request), connectTimeout_, totalTimeout_, caBundle_});
    curl().multi_wakeup(static_cast<CURLM*>(multi_));
#endif
#endif
}

#ifndef KOBAR_HAVE_CURL
// No transfers without curl: multi_ stays null and every request fails at once, as with no network.
void HttpClient::startWorkerLocked() {}
#else
void HttpClient::startWorkerLocked() {
    // curl is opened (and initialised) with the first request: a run that sends none never loads it.
    if (!curlLibrary()) return;
    started_ = true;
    CURLM* multi = curl().multi_init();
    if (!multi) return;
    // Keeps a burst of requests from opening a burst of sockets; the rest wait their turn inside curl.
    curl().multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, 8L);
    multi_ = multi;
    worker_ = std::thread([this] { workerLoop(); });
}

std::unique_ptr<HttpClient::Transfer> HttpClient::begin(Job job) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(job.request);
    t->easy = curl().easy_init();
    bool badHeader = false;
    for (const std::string& h : t->request.headers) badHeader = badHeader || h.empty() || hasLineBreak(h);
    if (!t->easy || hasLineBreak(t->request.contentType) || badHeader) {
        HttpResponse failed = responseFor(t->request);
        failed.errorText = !t->easy ? "curl_easy_init failed" : badHeader ? "bad header" : "bad content type";
        deliver(std::move(t->request.callback), std::move(failed));
        return nullptr;
    }
    CURL* e = t->easy;
    curl().easy_setopt(e, CURLOPT_URL, t->request.url.c_str());
    curl().easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    // No signals from a worker thread (curl would use SIGALRM for DNS time-outs otherwise).
    curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(job.connectTimeout.count()));
    curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(job.totalTimeout.count()));
    // A server that stops sending is dropped once the stall has lasted what the total time-out
    // leaves after the connect time-out; the total still bounds every exchange.
    curl().easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
    curl().easy_setopt(e, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds(job.connectTimeout, job.totalTimeout));
    curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, t->request.followRedirects ? 1L : 0L);
    curl().easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Only the web: a redirect must not lead to file://, ftp:// and the like.
    curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl().easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (job.caBundle) {
        // The bundle alone: the file and folder compiled into curl (a desktop's store) are left out.
        t->caBundle = std::move(job.caBundle);
        curl_blob blob{const_cast<char*>(t->caBundle->data()), t->caBundle->size(), CURL_BLOB_NOCOPY};
        curl().easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
        curl().easy_setopt(e, CURLOPT_CAINFO, static_cast<char*>(nullptr));
        curl().easy_setopt(e, CURLOPT_CAPATH, static_cast<char*>(nullptr));
    }
    // Refuses a declared oversize answer before reading it; onBodyBytes catches the undeclared ones.
    curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxResponseBytes));
    curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, onBodyBytes);
    curl().easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    if (t->request.method == HttpMethod::Post) {
        curl().easy_setopt(e, CURLOPT_POST, 1L);
        curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->request.body.size()));
        curl().easy_setopt(e, CURLOPT_POSTFIELDS, t->request.body.c_str());
        if (!t->request.contentType.empty()) {
            const std::string header = "Content-Type: " + t->request.contentType;
            t->headers = curl().slist_append(t->headers, header.c_str());
        }
        // Small bodies: waiting a second for "100 Continue" would only slow every post.
        t->headers = curl().slist_append(t->headers, "Expect:");
    } else {
        curl().easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    for (const std::string& h : t->request.headers) t->headers = curl().slist_append(t->headers, h.c_str());
    if (t->headers) curl().easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    return t;
}

void HttpClient::finish(Transfer& t, int curlCode) {
    HttpResponse r = responseFor(t.request);
    curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.responseCode);
    const auto code = static_cast<CURLcode>(curlCode);
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.errorText = "answer larger than " + std::to_string(kMaxResponseBytes) + " bytes dropped";
    } else if (code != CURLE_OK) {
        r.body = std::move(t.body);
        r.errorText = t.errorBuffer[0] ? t.errorBuffer : curl().easy_strerror(code);
    } else {
        r.body = std::move(t.body);
        r.succeeded = r.responseCode >= 200 && r.responseCode < 300;
        if (!r.succeeded) r.errorText = "HTTP status " + std::to_string(r.responseCode);
    }
    deliver(std::move(t.request.callback), std::move(r));
}

void HttpClient::workerLoop() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::unordered_map<CURL*, std::unique_ptr<Transfer> > active;
    while (!stopping_.load()) {
        std::deque<Job> jobs;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs.swap(queue_);
        }
        for (Job& job : jobs) {
            std::unique_ptr<Transfer> t = begin(std::move(job));
            if (!t) continue;
            CURL* easy = t->easy;
            if (curl().multi_add_handle(multi, easy) != CURLM_OK) {
                HttpResponse failed = responseFor(t->request);
                failed.errorText = "curl_multi_add_handle failed";
                deliver(std::move(t->request.callback), std::move(failed));
                continue;
            }
            active.emplace(easy, std::move(t));
        }

        int running = 0;
        curl().multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl().multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            // The message dies with the handle's removal: copy what we need first.
            CURL* easy = msg->easy_handle;
            const CURLcode result = msg->data.result;
            curl().multi_remove_handle(multi, easy);
            auto it = active.find(easy);
            if (it == active.end()) continue;
            finish(*it->second, result);
            active.erase(it);
        }
        if (stopping_.load()) break;
        // Woken early by curl_multi_wakeup from send() and shutdown(); curl shortens the wait
        // itself when one of its own timers is due.
        curl().multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Shutting down: whoever would have read these answers is going away.
    for (auto& [easy, t] : active) curl().multi_remove_handle(multi, easy);
    active.clear();
}
#endif

void HttpClient::shutdown() {
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (shutDown_) return;
        shutDown_ = true;
        stopping_.store(true);
        queue_.clear();
#ifdef KOBAR_HAVE_CURL
        if (multi_) curl().multi_wakeup(static_cast<CURLM*>(multi_));
#endif
        worker = std::move(worker_);
    }
    if (worker.joinable()) worker.join();
#ifdef KOBAR_HAVE_CURL
    std::lock_guard<std::mutex> lock(mutex_);
    if (multi_) {
        curl().multi_cleanup(static_cast<CURLM*>(multi_));
        multi_ = nullptr;
    }
#endif
}

}  // namespace engine
