#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The real profile-server binary, started on a free loopback port for one test or suite.
class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts it with --port 0 and the extra flags, and waits for its "listening on" line.
    bool start(const std::string& dbPath, const std::string& logPath,
               const std::vector<std::string>& extraArgs = {});
    // SIGTERM, then waits; answers the exit status (-1 if it did not exit normally).
    int stop();

    int port() const { return port_; }
    const std::string& listeningLine() const { return listeningLine_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    pid_t pid_ = -1;
    int stdoutFd_ = -1;
    int port_ = 0;
    std::string listeningLine_;
};

// A plain blocking HTTP exchange for the tests (the game's own client is asynchronous).
struct HttpResult {
    long status = 0;
    std::string body;
};
HttpResult httpPost(const std::string& url, const std::string& body,
                    const std::string& contentType = "application/x-www-form-urlencoded");
HttpResult httpGet(const std::string& url);
