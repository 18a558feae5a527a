#pragma once

#ifdef KOBAR_HAVE_CURL
#include <curl/curl.h>

namespace engine {

// The libcurl functions the HTTP client calls. Where the build loads libcurl when first needed (the
// desktop: KOBAR_LAZY_CURL names its file), the first call of curlLibrary() opens it: a run that
// sends nothing (offline, or a headless tool) never loads it and the many libraries it pulls in.
// Elsewhere they are the linked functions themselves.
// clang-format off
#define KOBAR_CURL_FUNCTIONS(X) \
    X(global_init) \
    X(global_cleanup) \
    X(easy_init) \
    X(easy_cleanup) \
    X(easy_setopt) \
    X(easy_getinfo) \
    X(easy_strerror) \
    X(easy_escape) \
    X(free) \
    X(slist_append) \
    X(slist_free_all) \
    X(multi_init) \
    X(multi_cleanup) \
    X(multi_setopt) \
    X(multi_add_handle) \
    X(multi_remove_handle) \
    X(multi_perform) \
    X(multi_poll) \
    X(multi_wakeup) \
    X(multi_info_read)
// clang-format on

struct CurlLibrary {
#define KOBAR_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
    KOBAR_CURL_FUNCTIONS(KOBAR_CURL_MEMBER)
#undef KOBAR_CURL_MEMBER
};

// Null (and one log line, once) when libcurl cannot be opened or lacks one of them. The first call
// also runs curl_global_init.
const CurlLibrary* curlLibrary();

}  // namespace engine
#endif
