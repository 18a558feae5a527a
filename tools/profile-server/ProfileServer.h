#pragma once

#include <memory>
#include <string>

#include "ProfileStore.h"

// cpp-httplib stays inside ProfileServer.cpp: it is the slowest header we have to compile.
namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace profile_server {

// The profile and score protocol over HTTP: form posts in, JSON objects out, every answer with a
// "status" member ("success", else "error" with a "message").
class ProfileServer {
public:
    struct Options {
        // How long a login lets scores from the same address count for that user.
        long long loginWindowSeconds = 600;
    };

    ProfileServer(ProfileStore& store, Options options);
    ~ProfileServer();

    // Binds; port 0 picks a free one. Answers the port, or -1.
    int bind(const std::string& address, int port);
    // Serves until stop(); false if the server could not run.
    bool listen();
    void stop();
    bool isRunning() const;

private:
    void createUser(const httplib::Request& req, httplib::Response& res);
    void login(const httplib::Request& req, httplib::Response& res);
    void updateProfile(const httplib::Request& req, httplib::Response& res);
    void uploadScore(const httplib::Request& req, httplib::Response& res);
    void leaderboard(const httplib::Request& req, httplib::Response& res);

    ProfileStore& store_;
    Options options_;
    std::unique_ptr<httplib::Server> http_;
};

}  // namespace profile_server
