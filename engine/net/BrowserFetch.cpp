/*
 * Hands HTTP requests to the page's script under integer ids and keeps each in a map until an
 * answer with the same id comes back. start() files the request, finished() takes it out and
 * builds the response, and the callback goes through MainThreadQueue rather than being called
 * directly. Without Emscripten nothing enters the map and start() posts a failure.
 */
#include "engine/net/BrowserFetch.h"

#include <map>
#include <utility>

#include "engine/base/MainThreadQueue.h"
#include "engine/net/HttpResponse.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

extern "C" {
// engine/platform/web/browser_fetch.js
void browserFetchStart(int id, const char* method, const char* url, const char* body, int bodyLength,
                       const char* contentType, const char* headers, int followRedirects, int timeoutMs,
                       int maxBytes);
}
#endif

namespace engine {
namespace {

struct Pending {
    // Counts up and is not reused, so a late or repeated answer cannot be matched to a newer
    // request.
    int nextId = 1;
    std::map<int, HttpRequest> requests;
};

Pending& pendingRequests() {
    static Pending p;
    return p;
}

HttpResponse responseFor(const HttpRequest& request) {
    HttpResponse r;
    r.tag = request.tag;
    r.method = request.method;
    r.url = request.url;
    return r;
}

void deliver(HttpRequest::Callback callback, HttpResponse response) {
    // A request without a callback is still sent and tracked; only its answer is dropped here.
    if (!callback) return;
    MainThreadQueue::getInstance().post(
        [callback = std::move(callback), response = std::move(response)] { callback(response); });
}

}  // namespace

void BrowserFetch::start(HttpRequest request, std::chrono::milliseconds totalTimeout, std::size_t maxBytes) {
#ifdef __EMSCRIPTEN__
    Pending& p = pendingRequests();
    const int id = p.nextId++;
    const bool post = request.method == HttpMethod::Post;
    // One line each; a line with a break in it is dropped, as the desktop's client refuses it.
    std::string headers;
    for (const std::string& h : request.headers) {
        if (h.find_first_of("\r\n") != std::string::npos) continue;
        headers += h;
        headers += '\n';
    }
    browserFetchStart(id, toString(request.method), request.url.c_str(), post ? request.body.data() : "",
                      post ? static_cast<int>(request.body.size()) : 0,
                      post ? request.contentType.c_str() : "", headers.c_str(),
                      request.followRedirects ? 1 : 0, static_cast<int>(totalTimeout.count()),
                      static_cast<int>(maxBytes));
    // Moved only now, because the pointers passed above look into this request's own strings. The
    // entry must exist before the answer comes, since finished() ignores an id it does not find.
    p.requests.emplace(id, std::move(request));
#else
    (void)totalTimeout;
    (void)maxBytes;
    HttpResponse failed = responseFor(request);
    failed.errorText = "the browser's fetch is there only on a page";
    deliver(std::move(request.callback), std::move(failed));
#endif
}

void BrowserFetch::finished(int id, int status, const char* body, std::size_t length,
                            const std::string& error) {
    Pending& p = pendingRequests();
    auto it = p.requests.find(id);
    if (it == p.requests.end()) return;
    // Moved out before the erase, which destroys the map's copy; a second answer for this id then
    // stops at the check above.
    HttpRequest request = std::move(it->second);
    p.requests.erase(it);
    HttpResponse r = responseFor(request);
    r.responseCode = status;
    if (body && length) r.body.assign(body, length);
    if (!error.empty()) {
        r.errorText = error;
    } else {
        // Reached only without an error text: 204 succeeds, while 404 fails as "HTTP status 404"
        // and keeps its body.
        r.succeeded = status >= 200 && status < 300;
        if (!r.succeeded) r.errorText = "HTTP status " + std::to_string(status);
    }
    deliver(std::move(request.callback), std::move(r));
}

std::size_t BrowserFetch::pending() {
    return pendingRequests().requests.size();
}

}  // namespace engine

#ifdef __EMSCRIPTEN__
extern "C" EMSCRIPTEN_KEEPALIVE void browserFetchFinished(int id, int status, const char* body, int length,
                                                          const char* error) {
    // A negative length becomes 0 instead of wrapping to a huge size, and a null error counts as
    // none.
    engine::BrowserFetch::finished(id, status, body, length > 0 ? static_cast<std::size_t>(length) : 0,
                                   error ? error : "");
}
#endif
