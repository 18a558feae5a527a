#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct HttpResponse;

enum class HttpMethod { Get, Post };

const char* toString(HttpMethod method);

// One exchange to hand to HttpClient::send. A plain value: the client keeps its own copy, so the
// caller may let it go at once.
struct HttpRequest {
    using Callback = std::function<void(const HttpResponse&)>;

    HttpMethod method = HttpMethod::Get;
    std::string url;
    // Sent as the body of a POST, as it stands (see FormEncoding.h to build a form).
    std::string body;
    std::string contentType = "application/x-www-form-urlencoded";
    // More header lines ("Name: value"), sent with either method; one with a line break is refused.
    std::vector<std::string> headers;
    // Given back in the response, so one handler can tell its answers apart.
    std::string tag;
    // Off for an exchange whose answer must come from the address asked: a redirect could carry
    // the body to another host, or from https to plain http.
    bool followRedirects = true;
    // Runs on the main thread, from MainThreadQueue::runPending().
    Callback callback;
};

}  // namespace engine
