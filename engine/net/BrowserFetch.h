#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "engine/net/HttpRequest.h"

namespace engine {

// HTTP on a page, through the browser's fetch(): a page has neither curl nor threads. The browser
// makes the exchange; its answer arrives between frames and goes through the main-thread queue,
// as curl's answers do. Cookies and credentials are never sent; the total time-out and the size
// cap are HttpClient's. Off the page start() fails the request at once.
class BrowserFetch {
public:
    static void start(HttpRequest request, std::chrono::milliseconds totalTimeout, std::size_t maxBytes);
    // The browser's answer to request `id` (called from the page's script): `status` 0 when no
    // answer came, `error` why, empty when one did.
    static void finished(int id, int status, const char* body, std::size_t length, const std::string& error);
    // Exchanges started and not yet answered.
    static std::size_t pending();
};

}  // namespace engine
