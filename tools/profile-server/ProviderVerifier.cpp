/*
 * Asks a provider over HTTP whose account a token is for, and turns the reply into one of three
 * verdicts. verify() does the transfer with a curl handle of its own for each call, gathers the
 * body through collect(), and passes status and body to readAnswer(), which touches no network and
 * keeps no state. Refusal is the default there: once a usable status is in, the checks must all
 * pass before Verified is set.
 */
#include "ProviderVerifier.h"

#include <curl/curl.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

namespace profile_server {
namespace {

constexpr std::size_t kMaxAnswerBytes = 64 * 1024;

// curl's write callback, called for each piece of the body. Answering another count than the one
// offered makes curl abort: with 60,000 bytes held, a piece of 6,000 would pass 65,536, so 0 goes
// back, verify() keeps status 0 and the verdict is Unavailable.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const std::size_t n = size * count;
    if (body->size() + n > kMaxAnswerBytes) return 0;  // too large: the transfer fails
    body->append(data, n);
    return n;
}

std::string textMember(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return {};
    auto it = object.FindMember(name);
    if (it == object.MemberEnd()) return {};
    if (it->value.IsString()) return std::string(it->value.GetString(), it->value.GetStringLength());
    // Facebook's ids are strings; a number is read as its digits all the same.
    if (it->value.IsUint64()) return std::to_string(it->value.GetUint64());
    return {};
}

}  // namespace

ProviderVerifier::Result HttpProviderVerifier::readAnswer(long status, const std::string& body,
                                                          const std::string& audience) {
    Result result;
    if (status >= 500 || status == 0) return result;  // Unavailable: the player may try again
    result.verdict = Verdict::Refused;
    if (status != 200) return result;
    rapidjson::Document doc;
    // The iterative parser keeps its nesting on the heap, so a deeply nested answer cannot exhaust
    // the thread's stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(body.c_str(), body.size());
    if (doc.HasParseError() || !doc.IsObject()) return result;
    std::string id, aud;
    // Read through a const view: clang finds comparing the mutable iterators ambiguous in C++20.
    const rapidjson::Value& root = doc;
    auto data = root.FindMember("data");
    if (data != root.MemberEnd() && data->value.IsObject()) {
        auto valid = data->value.FindMember("is_valid");
        // Only a JSON true counts: a missing is_valid or the text "true" is refused.
        if (valid == data->value.MemberEnd() || !valid->value.IsBool() || !valid->value.GetBool())
            return result;
        id = textMember(data->value, "user_id");
        aud = textMember(data->value, "app_id");
    } else {
        id = textMember(root, "sub");
        aud = textMember(root, "aud");
    }
    if (id.empty() || id.size() > 256) return result;
    if (!audience.empty() && aud != audience) return result;
    result.verdict = Verdict::Verified;
    result.providerId = id;
    return result;
}

ProviderVerifier::Result HttpProviderVerifier::verify(const std::string& token) {
    CURL* curl = curl_easy_init();
    if (!curl) return {};
    char* escaped = curl_easy_escape(curl, token.c_str(), static_cast<int>(token.size()));
    const std::string url = urlPrefix_ + (escaped ? escaped : "");
    curl_free(escaped);
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Without this curl may use SIGALRM to time out name lookups, which does not suit a process
    // with many threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 3000L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return readAnswer(status, body, audience_);
}

}  // namespace profile_server
