#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace profile_server {

// One request as the server read it: the head checked, the body whole (never decompressed).
struct HttpRequest {
    std::string method;
    std::string target;  // as sent
    std::string path;    // the target up to '?'
    std::string query;   // after '?', without it
    int minorVersion = 1;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    std::string peer;  // the connection's address

    // Null when absent; `name` in lower case.
    const std::string* header(std::string_view name) const;
    // Whether the connection stays open after the answer, by the request's version and headers.
    bool keepAlive() const;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Added to the request's log line (who it acted for); never sent.
    std::string logNote;
};

const char* reasonPhrase(int status);
// The whole answer in one buffer, so it leaves in one write.
std::string serializeResponse(const HttpResponse& response, bool keepAlive);

// Parses a request head (request line and headers, without the blank line that ends it). False with
// `status` (400, 501, 505...) and `error` set when it is malformed or asks for what we refuse.
bool parseRequestHead(std::string_view head, HttpRequest& request, int& status, std::string& error);

}  // namespace profile_server
