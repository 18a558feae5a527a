#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "HttpServer.h"

// A sign-in provider's token check, on a free loopback port, answering as Facebook's debug_token
// does: a token "good:ID" is valid and ID's; any other is not. `delay` holds each answer back.
class FakeProvider {
public:
    explicit FakeProvider(std::chrono::milliseconds delay = {})
        : server_(limits(), [this, delay](const profile_server::HttpRequest& req,
                                          profile_server::HttpResponse& res) {
              ++asked_;
              if (delay.count() > 0) std::this_thread::sleep_for(delay);
              const std::string prefix = "input_token=";
              std::string token = req.query.rfind(prefix, 0) == 0 ? req.query.substr(prefix.size()) : "";
              for (std::size_t at; (at = token.find("%3A")) != std::string::npos;) token.replace(at, 3, ":");
              if (token.rfind("good:", 0) == 0) {
                  res.body = R"({"data":{"is_valid":true,"app_id":"kobar-app","user_id":")" +
                             token.substr(5) + R"("}})";
              } else {
                  res.body = R"({"data":{"is_valid":false}})";
              }
          }) {
        port_ = server_.bind("127.0.0.1", 0);
        thread_ = std::thread([this] { server_.run(); });
        while (!server_.isRunning()) std::this_thread::yield();
    }
    ~FakeProvider() {
        server_.stop();
        thread_.join();
    }
    // What --facebook-verifier takes: the token goes at its end.
    std::string verifierAddress() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/debug_token?input_token=";
    }
    int asked() const { return asked_.load(); }

private:
    static profile_server::HttpServer::Limits limits() {
        profile_server::HttpServer::Limits l;
        l.workers = 4;
        return l;
    }
    std::atomic<int> asked_{0};
    profile_server::HttpServer server_;
    int port_ = -1;
    std::thread thread_;
};
