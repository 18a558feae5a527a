#pragma once

#include <string>

#include "engine/net/HttpRequest.h"

namespace engine {

// What came back for one HttpRequest.
struct HttpResponse {
    // True only when the transfer completed and the server answered with a 2xx status.
    bool succeeded = false;
    // The HTTP status, or 0 when no answer arrived (refused, timed out, aborted).
    long responseCode = 0;
    // The answer's bytes, also for a non-2xx status; empty when the answer was dropped as too large.
    std::string body;
    // Why the exchange failed; empty on success.
    std::string errorText;

    // Copied from the request, so a handler needs nothing else to dispatch.
    std::string tag;
    HttpMethod method = HttpMethod::Get;
    std::string url;
};

}  // namespace engine
