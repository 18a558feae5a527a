#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "HttpMessage.h"

namespace profile_server {

// A small HTTP/1.1 server: one thread waits on every connection with epoll and reads and writes
// them, a few workers run the handler. An idle or slow connection costs a few hundred bytes and no
// thread, so a crowd of them cannot keep a new client waiting; everything a client can make it hold
// (bytes, time, connections, queued work) is bounded, and past a bound it answers at once.
class HttpServer {
public:
    struct Limits {
        std::size_t maxHeaderBytes = 8 * 1024;
        std::size_t maxBodyBytes = 64 * 1024;
        std::size_t maxConnections = 10'000;
        // Complete requests waiting for a worker; past it the answer is 503 with Retry-After.
        std::size_t maxQueued = 1024;
        std::size_t workers = 8;
        // From a request's first byte to its last, and for an answer to be taken.
        std::chrono::milliseconds requestTimeout{10'000};
        // A kept connection with no request in it.
        std::chrono::milliseconds idleTimeout{60'000};
        int retryAfterSeconds = 1;
    };
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
    // Every answer, the handler's and the server's own, on the thread that made it.
    using Logger = std::function<void(const HttpRequest&, const HttpResponse&)>;
    // The body of an answer the server makes itself (413, 503...), in the handler's form.
    using ErrorResponder = std::function<HttpResponse(int status, const std::string& message)>;

    HttpServer(Limits limits, Handler handler, Logger logger = {}, ErrorResponder errors = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on a numeric address; port 0 picks a free one. Answers the port, or -1.
    int bind(const std::string& address, int port);
    // Serves until stop(); false if it could not run. Work already taken is answered before it returns.
    bool run();
    // From any thread, or a signal handler.
    void stop();
    bool isRunning() const { return running_.load(); }

private:
    struct Connection;
    struct Job {
        int fd;
        std::uint64_t id;
        HttpRequest request;
        bool keepAlive;
    };
    struct Done {
        int fd;
        std::uint64_t id;
        std::string bytes;
        bool keepAlive;
    };

    void acceptAll();
    void refuseAtOnce(int fd, int status, const std::string& message);
    void onReadable(Connection& c);
    void onWritable(Connection& c);
    void parse(Connection& c);
    void dispatch(Connection& c, HttpRequest request);
    void answerHere(Connection& c, int status, const std::string& message, bool close);
    void startWrite(Connection& c, std::string bytes, bool keepAlive);
    void writeSome(Connection& c);
    void afterWrite(Connection& c);
    void watch(Connection& c, std::uint32_t events);
    void close(Connection& c);
    void sweep();
    void drainDone();
    void workerLoop();
    HttpResponse errorResponse(int status, const std::string& message) const;

    Limits limits_;
    Handler handler_;
    Logger logger_;
    ErrorResponder errors_;

    int listenFd_ = -1;
    int epollFd_ = -1;
    int wakeFd_ = -1;
    int spareFd_ = -1;  // given up to accept-and-refuse when the process is out of descriptors
    std::atomic<bool> stopping_{false};
    std::atomic<bool> running_{false};
    std::uint64_t nextId_ = 1;
    std::unordered_map<int, std::unique_ptr<Connection>> connections_;

    std::mutex jobsMutex_;
    std::condition_variable jobReady_;
    std::deque<Job> jobs_;
    bool workersStop_ = false;
    std::size_t working_ = 0;

    std::mutex doneMutex_;
    std::vector<Done> done_;

    std::vector<std::thread> workers_;
};

}  // namespace profile_server
