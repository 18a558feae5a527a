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
    pid_t pid() const { return pid_; }
    // SIGKILL, as a crash: nothing is flushed or answered.
    void kill9();
    const std::string& listeningLine() const { return listeningLine_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    pid_t pid_ = -1;
    int stdoutFd_ = -1;
    int port_ = 0;
    std::string listeningLine_;
};

// Flags that lift the per-address rate limits: a test's clients all come from one address.
inline const std::vector<std::string> kNoRateLimits = {"--creations-per-minute", "0", "--logins-per-minute",
                                                       "0"};

// A plain blocking HTTP exchange for the tests (the game's own client is asynchronous).
struct HttpResult {
    long status = 0;
    std::string body;
    std::string headers;  // the answer's head, as received
};
// `headers` are whole lines ("Authorization: Bearer ...").
HttpResult httpPost(const std::string& url, const std::string& body,
                    const std::string& contentType = "application/x-www-form-urlencoded",
                    const std::vector<std::string>& headers = {});
HttpResult httpGet(const std::string& url, const std::vector<std::string>& headers = {});
// The header line that carries an account's secret.
inline std::string bearer(const std::string& secret) {
    return "Authorization: Bearer " + secret;
}

// A loopback TCP connection for raw bytes (attacks, framing). Closed when it goes.
class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    bool connected() const { return fd_ >= 0; }
    bool send(const std::string& bytes);
    // What arrives until the peer closes or `wait` passes with nothing more.
    std::string receive(int waitMs);
    // One whole answer (head and Content-Length body), or what came within `waitMs`.
    std::string receiveResponse(int waitMs);
    // True when the peer has closed (reads end), waiting up to `waitMs`.
    bool closedByPeer(int waitMs);
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// The resident memory of a process, now and at its peak, in KiB (from /proc).
struct MemoryUse {
    long rssKiB = -1;
    long peakKiB = -1;
};
MemoryUse memoryOf(pid_t pid);

// Lets this process hold at least `n` descriptors (tests that open a crowd of connections).
bool raiseDescriptorLimit(std::size_t n);
