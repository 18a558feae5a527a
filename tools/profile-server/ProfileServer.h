#pragma once

#include <memory>
#include <string>
#include <vector>

#include "HttpServer.h"
#include "ProfileStore.h"
#include "ProviderVerifier.h"
#include "RateLimiter.h"

namespace profile_server {

// The profile and score protocol: form posts in, JSON objects out, every answer with a "status"
// member ("success", else "error" with a "message"). A client acts for an account only through
// the secret the server issued for it ("Authorization: Bearer SECRET"); the handlers keep nothing
// between requests, so several processes can serve one database.
class ProfileServer {
public:
    struct Options {
        // Per client address; 0: no limit.
        double creationsPerMinute = 30;
        double loginsPerMinute = 120;
        // Connections from these addresses (a reverse proxy) name the client in X-Real-IP.
        std::vector<std::string> trustedProxies;
        // Null: that provider's ids are kept as unverified data and find no account.
        ProviderVerifier* facebook = nullptr;
        ProviderVerifier* google = nullptr;
        HttpServer::Limits limits;
    };

    ProfileServer(ProfileStore& store, Options options);
    ~ProfileServer();

    // Binds; port 0 picks a free one. Answers the port, or -1.
    int bind(const std::string& address, int port);
    // Serves until stop(); false if the server could not run.
    bool listen();
    void stop();
    bool isRunning() const;

    // One request, as the HTTP layer hands it over.
    void handle(const HttpRequest& req, HttpResponse& res);

private:
    void createUser(const HttpRequest& req, HttpResponse& res, const std::string& gameId);
    void login(const HttpRequest& req, HttpResponse& res);
    void updateProfile(const HttpRequest& req, HttpResponse& res);
    void uploadScore(const HttpRequest& req, HttpResponse& res, const std::string& gameId);
    void leaderboard(const HttpRequest& req, HttpResponse& res, const std::string& gameId);
    std::string clientOf(const HttpRequest& req) const;
    bool withinRate(RateLimiter& limiter, const HttpRequest& req, HttpResponse& res, const char* what);

    ProfileStore& store_;
    Options options_;
    RateLimiter creations_;
    RateLimiter logins_;
    std::unique_ptr<HttpServer> http_;
};

}  // namespace profile_server
