#pragma once

#include <string>

namespace profile_server {

// Asks a sign-in provider (Facebook, Google) whether a token is real and whose account it is.
class ProviderVerifier {
public:
    enum class Verdict { Verified, Refused, Unavailable };
    struct Result {
        Verdict verdict = Verdict::Unavailable;
        std::string providerId;  // whose token it is, when verified
    };
    virtual ~ProviderVerifier() = default;
    virtual Result verify(const std::string& token) = 0;
};

// GETs `urlPrefix` followed by the token, percent-encoded, and reads the answer the way Facebook's
// debug_token ("data": {"is_valid", "user_id", "app_id"}) or Google's tokeninfo ("sub", "aud")
// gives it. `audience`, when set, must be the answer's app_id or aud: a token made for another app
// proves nothing here.
class HttpProviderVerifier : public ProviderVerifier {
public:
    HttpProviderVerifier(std::string urlPrefix, std::string audience)
        : urlPrefix_(std::move(urlPrefix)), audience_(std::move(audience)) {}
    Result verify(const std::string& token) override;

    // The same reading, on an answer's status and body (tests).
    static Result readAnswer(long status, const std::string& body, const std::string& audience);

private:
    std::string urlPrefix_;
    std::string audience_;
};

}  // namespace profile_server
