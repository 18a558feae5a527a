/*
 * Fills one table of curl function pointers, either from a library opened at run time or from the
 * linked functions, then initialises curl. Callers share that table, or get null if any step
 * failed.
 */
#include "engine/net/CurlLibrary.h"

#ifdef KOBAR_HAVE_CURL
#include "engine/base/Log.h"
#ifdef KOBAR_LAZY_CURL
#include "engine/base/SharedLibrary.h"
#endif

namespace engine {

const CurlLibrary* curlLibrary() {
    // The initialiser runs once, even with several threads calling, and its result is kept: a
    // failure is not retried.
    static const CurlLibrary* library = []() -> const CurlLibrary* {
        static CurlLibrary functions;
#ifdef KOBAR_LAZY_CURL
        static SharedLibrary file(KOBAR_LAZY_CURL);
        if (!file.open()) {
            log("http: cannot open libcurl (%s)", file.error().c_str());
            return nullptr;
        }
        // A missing function does not stop the binding, so the log names each one that is absent.
        bool complete = true;
// For easy_init this looks up "curl_easy_init" and casts it to that member's type.
#define KOBAR_CURL_BIND(name)                                                                \
    functions.name = reinterpret_cast<decltype(functions.name)>(file.symbol("curl_" #name)); \
    if (!functions.name) {                                                                   \
        log("http: %s has no curl_%s", file.file().c_str(), #name);                          \
        complete = false;                                                                    \
    }
        KOBAR_CURL_FUNCTIONS(KOBAR_CURL_BIND)
#undef KOBAR_CURL_BIND
        if (!complete) return nullptr;
#else
#define KOBAR_CURL_LINKED(name) functions.name = &::curl_##name;
        KOBAR_CURL_FUNCTIONS(KOBAR_CURL_LINKED)
#undef KOBAR_CURL_LINKED
#endif
        if (functions.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            log("http: curl_global_init failed");
            return nullptr;
        }
        return &functions;
    }();
    return library;
}

}  // namespace engine
#endif
