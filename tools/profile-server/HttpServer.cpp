/*
 * Serves HTTP from one epoll loop, run by the thread that calls run(), plus a pool of worker
 * threads that call the handler. The loop alone touches the connections: it accepts, reads, parses
 * whole requests and puts them on jobs_. A worker answers a job, leaves the serialized bytes in
 * done_ and writes to wakeFd_, upon which the loop sends them. The two queues have a mutex each,
 * and a job carries a descriptor and an id instead of a pointer, since its connection may be gone
 * by then. bind() must succeed before run(), and stop() ends the loop after a short drain.
 */
#include "HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>

namespace profile_server {

using Clock = std::chrono::steady_clock;

// One client, seen only by the loop thread. It goes from Reading to Working while a worker has its
// request, then to Writing, and from there back to Reading or on to Draining. An error answered by
// the loop itself skips Working.
struct HttpServer::Connection {
    enum class State { Reading, Working, Writing, Draining };
    int fd = -1;
    // Never reused, unlike the descriptor, so a late answer can be told apart from one meant for a
    // newer connection on the same number.
    std::uint64_t id = 0;
    std::string peer;
    State state = State::Reading;
    std::string in;
    std::string out;
    std::size_t sent = 0;
    bool closeAfterWrite = false;
    bool inputClosed = false;  // the client shut its side: answer what it sent, then close
    Clock::time_point lastActivity;
    std::optional<Clock::time_point> requestStarted;  // the first byte of the request being read
    // A head read, waiting for its body.
    bool headRead = false;
    // Includes the blank line, so the body starts at this offset in `in`.
    std::size_t headBytes = 0;
    std::size_t bodyBytes = 0;
    // The parsed head while its body arrives; answerHere also takes the request it logs from here.
    HttpRequest pending;
    // The event mask last given to epoll, which lets watch() skip calls that change nothing.
    std::uint32_t watching = 0;
};

namespace {

constexpr std::size_t kReadChunk = 16 * 1024;
// How long a connection we are closing is read and dropped for.
constexpr std::chrono::seconds kDrainTime{2};

// The numeric address without the port; empty for a family other than IPv4 and IPv6.
std::string peerName(const sockaddr_storage& addr) {
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(addr).sin_addr, text, sizeof text);
    } else if (addr.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(addr).sin6_addr, text, sizeof text);
    }
    return text;
}

}  // namespace

// Descriptors that fail to open stay negative, and run() checks the ones it cannot do without. The
// handler, logger and error responder are called from several threads at once, so they must allow
// for that.
HttpServer::HttpServer(Limits limits, Handler handler, Logger logger, ErrorResponder errors)
    : limits_(limits), handler_(std::move(handler)), logger_(std::move(logger)), errors_(std::move(errors)) {
    // With no workers, queued requests would never be answered.
    if (limits_.workers == 0) limits_.workers = 1;
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Held only to be given up: acceptAll closes it to get one free descriptor when the process
    // has run out.
    spareFd_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
}

HttpServer::~HttpServer() {
    for (auto& [fd, c] : connections_) ::close(fd);
    for (int fd : {listenFd_, epollFd_, wakeFd_, spareFd_}) {
        if (fd >= 0) ::close(fd);
    }
}

// Runs on the loop thread for refusals and on a worker when the handler throws.
HttpResponse HttpServer::errorResponse(int status, const std::string& message) const {
    if (errors_) return errors_(status, message);
    HttpResponse r;
    r.status = status;
    r.contentType = "text/plain";
    r.body = message + "\n";
    return r;
}

// Returns the port really bound, or -1 on failure. With port 0 the system picks one, which is why
// it is read back from the socket. Only the first address that getaddrinfo finds is tried.
int HttpServer::bind(const std::string& address, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(address.c_str(), service.c_str(), &hints, &found) != 0 || !found) return -1;
    int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    // Allows a restart to bind while old connections on the port still sit in TIME_WAIT.
    if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (fd < 0 || ::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || listen(fd, 4096) != 0) {
        if (fd >= 0) ::close(fd);
        freeaddrinfo(found);
        return -1;
    }
    freeaddrinfo(found);
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    listenFd_ = fd;
    return bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(bound).sin6_port)
                                       : ntohs(reinterpret_cast<sockaddr_in&>(bound).sin_port);
}

// The flag is set before the wake-up, so the loop that wakes already sees it. run() does the
// actual shutdown on its own thread.
void HttpServer::stop() {
    stopping_.store(true);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(wakeFd_, &one, sizeof one);
}

// Blocks until the drain after stop() ends or epoll fails. False means it never started, for
// example because bind() was not called or did not succeed.
bool HttpServer::run() {
    if (listenFd_ < 0 || epollFd_ < 0 || wakeFd_ < 0) return false;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listenFd_;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &ev);
    ev.data.fd = wakeFd_;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &ev);
    for (std::size_t i = 0; i < limits_.workers; ++i) workers_.emplace_back([this] { workerLoop(); });
    running_.store(true);

    std::vector<epoll_event> events(256);
    auto lastSweep = Clock::now();
    std::optional<Clock::time_point> drainDeadline;
    while (true) {
        // The deadline doubles as a mark that this step is done, so the listener is closed once.
        if (stopping_.load() && !drainDeadline) {
            // No new clients; what is taken already is answered, for a second at most.
            epoll_ctl(epollFd_, EPOLL_CTL_DEL, listenFd_, nullptr);
            ::close(listenFd_);
            listenFd_ = -1;
            drainDeadline = Clock::now() + std::chrono::seconds(1);
        }
        if (drainDeadline) {
            bool busy = false;
            {
                // The order matters: a worker adds to done_ before it lowers working_, and here
                // working_ is read before done_. A job that finishes between the two locks is
                // therefore still seen in done_.
                std::lock_guard<std::mutex> lock(jobsMutex_);
                busy = !jobs_.empty() || working_ > 0;
            }
            {
                std::lock_guard<std::mutex> lock(doneMutex_);
                busy = busy || !done_.empty();
            }
            for (auto& [fd, c] : connections_) {
                busy =
                    busy || c->state == Connection::State::Working || c->state == Connection::State::Writing;
            }
            if (!busy || Clock::now() > *drainDeadline) break;
        }
        // The 100 ms limit lets the sweep and the drain deadline come round even when no socket
        // has anything to report.
        const int n = epoll_wait(epollFd_, events.data(), static_cast<int>(events.size()), 100);
        if (n < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            const int fd = events[static_cast<std::size_t>(i)].data.fd;
            const std::uint32_t what = events[static_cast<std::size_t>(i)].events;
            if (fd == listenFd_) {
                acceptAll();
                continue;
            }
            if (fd == wakeFd_) {
                std::uint64_t count = 0;
                // Reading sets the counter back to zero, so several wake-ups collapse into one. It
                // comes before drainDone so that an answer queued meanwhile wakes the loop again.
                [[maybe_unused]] const ssize_t r = read(wakeFd_, &count, sizeof count);
                drainDone();
                continue;
            }
            // An earlier event of the same batch may have closed this connection, for instance
            // when a new client took its place.
            auto found = connections_.find(fd);
            if (found == connections_.end()) continue;
            Connection& c = *found->second;
            // Epoll reports these two even for an empty mask, so a client that resets while a
            // worker is busy is noticed here. Its answer is dropped later in drainDone.
            if (what & (EPOLLERR | EPOLLHUP)) {
                close(c);
                continue;
            }
            if (what & EPOLLIN) onReadable(c);
            // onReadable may have closed and destroyed the connection, so it is looked up again
            // before use.
            found = connections_.find(fd);
            if (found != connections_.end() && (what & EPOLLOUT)) onWritable(*found->second);
        }
        if (Clock::now() - lastSweep > std::chrono::milliseconds(100)) {
            sweep();
            lastSweep = Clock::now();
        }
    }
    {
        // Set under the lock the workers wait with; otherwise a worker about to sleep could miss
        // the notification and join() would hang.
        std::lock_guard<std::mutex> lock(jobsMutex_);
        workersStop_ = true;
    }
    jobReady_.notify_all();
    // Workers leave only once jobs_ is empty, so this waits for running handlers and for whatever
    // is still queued, even past the drain deadline.
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    while (!connections_.empty()) close(*connections_.begin()->second);
    running_.store(false);
    return true;
}

// Takes clients until the queue of waiting ones is empty, so one wake-up can bring in many.
void HttpServer::acceptAll() {
    while (true) {
        sockaddr_storage addr{};
        socklen_t length = sizeof addr;
        const int fd =
            accept4(listenFd_, reinterpret_cast<sockaddr*>(&addr), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if ((errno == EMFILE || errno == ENFILE) && spareFd_ >= 0) {
                // Out of descriptors: the spare one takes the client long enough to refuse it.
                ::close(spareFd_);
                const int refused = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (refused >= 0) refuseAtOnce(refused, 503, "too many connections: try again shortly");
                // Taken back at once, so the next client that finds no free descriptor can be
                // refused the same way.
                spareFd_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
                continue;
            }
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // EAGAIN: all taken
        }
        const int one = 1;
        // Each answer leaves in one write; without this a kept connection waits for the peer's ack.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (connections_.size() >= limits_.maxConnections) {
            // Full: the connection idle the longest makes room, else the new one is refused.
            Connection* oldest = nullptr;
            for (auto& [cfd, c] : connections_) {
                // Only a connection between requests qualifies; one with bytes buffered or an
                // answer under way is never pushed out.
                if (c->state == Connection::State::Reading && c->in.empty() &&
                    (!oldest || c->lastActivity < oldest->lastActivity)) {
                    oldest = c.get();
                }
            }
            if (!oldest) {
                refuseAtOnce(fd, 503, "too many connections: try again shortly");
                continue;
            }
            // Done after the loop, because close() erases from the map being walked.
            close(*oldest);
        }
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->id = nextId_++;
        c->peer = peerName(addr);
        c->lastActivity = Clock::now();
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
            ::close(fd);
            continue;
        }
        c->watching = EPOLLIN;
        connections_.emplace(fd, std::move(c));
    }
}

// Takes over `fd` and closes it. There is no Connection here, so a single non-blocking send must
// do, and the answer is lost if the socket does not take it. Nothing was read, hence the dashes in
// the log.
void HttpServer::refuseAtOnce(int fd, int status, const std::string& message) {
    HttpResponse r = errorResponse(status, message);
    r.headers.emplace_back("Retry-After", std::to_string(limits_.retryAfterSeconds));
    const std::string bytes = serializeResponse(r, false);
    [[maybe_unused]] const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (logger_) {
        HttpRequest unknown;
        unknown.method = "-";
        unknown.path = "-";
        logger_(unknown, r);
    }
    ::close(fd);
}

// An empty mask pauses reading and writing, yet errors and hang-ups are still reported.
void HttpServer::watch(Connection& c, std::uint32_t events) {
    if (c.watching == events) return;
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = c.fd;
    epoll_ctl(epollFd_, EPOLL_CTL_MOD, c.fd, &ev);
    c.watching = events;
}

// Destroys `c`: the reference is dead on return. Callers that go on afterwards keep the descriptor
// and look the connection up again.
void HttpServer::close(Connection& c) {
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, c.fd, nullptr);
    ::close(c.fd);
    connections_.erase(c.fd);
}

void HttpServer::onReadable(Connection& c) {
    if (c.state == Connection::State::Draining) {
        // What the client still sends after our last answer is read and dropped, so that closing
        // does not reset the connection before the client has read that answer.
        char sink[kReadChunk];
        while (true) {
            const ssize_t n = recv(c.fd, sink, sizeof sink, 0);
            if (n > 0) continue;
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
            close(c);
            return;
        }
    }
    // While a request is worked on or answered, nothing more is read; further input waits in the
    // kernel.
    if (c.state != Connection::State::Reading) return;
    // Room for the largest head, its blank line and the largest body. The check comes before each
    // read, so the buffer can pass this by up to one chunk.
    const std::size_t cap = limits_.maxHeaderBytes + limits_.maxBodyBytes + 4;
    while (c.in.size() <= cap) {
        const std::size_t before = c.in.size();
        // Grows first so that recv writes straight into the buffer, then cuts it back to what
        // arrived.
        c.in.resize(before + kReadChunk);
        const ssize_t n = recv(c.fd, c.in.data() + before, kReadChunk, 0);
        if (n > 0) {
            c.in.resize(before + static_cast<std::size_t>(n));
            // Set at the first byte and not renewed by later ones, so a client that sends a byte
            // now and then still runs into the request timeout.
            if (before == 0 && !c.requestStarted) c.requestStarted = Clock::now();
            c.lastActivity = Clock::now();
            // A short read means the socket is most likely empty. If more comes, epoll reports it
            // again, since the events are level-triggered.
            if (static_cast<std::size_t>(n) < kReadChunk) break;
            continue;
        }
        c.in.resize(before);
        if (n == 0) {
            // End of input is not yet the end of the connection: a whole request already in the
            // buffer is still answered.
            c.inputClosed = true;
            break;
        }
        if (errno == EAGAIN || errno == EINTR) break;
        close(c);
        return;
    }
    // Copied because parse() can go as far as sending an answer and closing, which destroys `c`.
    const int fd = c.fd;
    parse(c);
    auto found = connections_.find(fd);
    if (found == connections_.end()) return;
    Connection& after = *found->second;
    if (after.inputClosed && after.state == Connection::State::Reading) {
        // The client is done sending and no whole request is left: nothing more can come.
        close(after);
        return;
    }
    if (after.state == Connection::State::Reading) watch(after, EPOLLIN);
}

// Takes at most one request off the front of the buffer, or returns to wait for more bytes. It is
// called after each read and again once an answer is sent. It may end in close(), so `c` must not
// be used afterwards without a new lookup.
void HttpServer::parse(Connection& c) {
    if (c.state != Connection::State::Reading) return;
    if (!c.headRead) {
        // Blank lines before a request are allowed and skipped.
        std::size_t skip = 0;
        while (skip + 1 < c.in.size() && c.in[skip] == '\r' && c.in[skip + 1] == '\n') skip += 2;
        if (skip) c.in.erase(0, skip);
        if (c.in.empty()) {
            // Nothing but blank lines came, so the connection counts as idle again and falls under
            // the idle timeout.
            c.requestStarted.reset();
            return;
        }
        // For "GET / HTTP/1.1" followed by the blank line, `end` is 14 and the head takes 18
        // bytes.
        const std::size_t end = c.in.find("\r\n\r\n");
        if (end == std::string::npos || end > limits_.maxHeaderBytes) {
            // Too large either way: the end was found beyond the limit, or the buffer has passed
            // the limit without one. Otherwise the head is just not complete yet.
            if (c.in.size() > limits_.maxHeaderBytes || end != std::string::npos) {
                answerHere(c, 431, "request head too large", true);
            }
            return;
        }
        HttpRequest request;
        int status = 400;
        std::string error;
        if (!parseRequestHead(std::string_view(c.in).substr(0, end), request, status, error)) {
            answerHere(c, status, error, true);
            return;
        }
        request.peer = c.peer;
        if (request.header("transfer-encoding")) {
            // Put in place before the refusal so that the log shows the method and path.
            c.pending = std::move(request);
            answerHere(c, 411, "send the body with a Content-Length; chunked bodies are not accepted", true);
            return;
        }
        std::size_t length = 0;
        bool seenLength = false;
        for (const auto& [name, value] : request.headers) {
            if (name != "content-length") continue;
            std::size_t n = 0;
            // Eighteen digits always fit in 64 bits, so stoull below cannot overflow or throw.
            bool digits = !value.empty() && value.size() <= 18;
            for (char ch : value) {
                if (ch < '0' || ch > '9') digits = false;
            }
            if (digits) n = std::stoull(value);
            // Repeated lengths must agree: 5 and 5 pass, 5 and 6 are refused, because the two
            // would put the end of the body in different places. With no such header the length
            // stays 0.
            if (!digits || (seenLength && n != length)) {
                c.pending = std::move(request);
                answerHere(c, 400, "bad Content-Length", true);
                return;
            }
            length = n;
            seenLength = true;
        }
        c.pending = std::move(request);
        // Judged by the announced length, before the body is waited for.
        if (length > limits_.maxBodyBytes) {
            answerHere(c, 413, "body too large", true);
            return;
        }
        // Bodies are never inflated here: a compressed one is refused before it is read.
        if (const std::string* encoding = c.pending.header("content-encoding")) {
            if (*encoding != "identity") {
                answerHere(c, 415, "compressed bodies are not accepted", true);
                return;
            }
        }
        // Later calls skip the head and only compare sizes, which also means that 100 Continue
        // goes out at most once per request.
        c.headRead = true;
        c.headBytes = end + 4;
        c.bodyBytes = length;
        const std::string* expect = c.pending.header("expect");
        // The client is holding the body back until told to go on; if the body is here already,
        // there is nothing to tell. The send below leaves out the literal's closing NUL.
        if (expect && (*expect == "100-continue" || *expect == "100-Continue") &&
            c.in.size() < c.headBytes + c.bodyBytes) {
            static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            [[maybe_unused]] const ssize_t n = send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL);
        }
    }
    if (c.in.size() < c.headBytes + c.bodyBytes) return;
    HttpRequest request = std::move(c.pending);
    c.pending = HttpRequest();
    request.body = c.in.substr(c.headBytes, c.bodyBytes);
    // What remains belongs to the next request: with a 60 byte head, a 5 byte body and 100 bytes
    // buffered, 35 stay.
    c.in.erase(0, c.headBytes + c.bodyBytes);
    // A kept connection waits with no buffer: a thousand idle ones hold almost nothing.
    if (c.in.empty()) c.in.shrink_to_fit();
    c.headRead = false;
    c.requestStarted.reset();
    if (!c.in.empty()) c.requestStarted = Clock::now();
    // Comes last, because dispatch can answer at once and close the connection.
    dispatch(c, std::move(request));
}

// Hands the request to the workers, or answers 503 when the queue is full. Whether to keep the
// connection is settled here and travels with the job.
void HttpServer::dispatch(Connection& c, HttpRequest request) {
    const bool keepAlive = request.keepAlive() && !c.inputClosed && !stopping_.load();
    {
        std::lock_guard<std::mutex> lock(jobsMutex_);
        if (jobs_.size() < limits_.maxQueued) {
            // A connection has one job at a time, so pipelined requests are answered in the order
            // they came.
            c.state = Connection::State::Working;
            jobs_.push_back(Job{c.fd, c.id, std::move(request), keepAlive});
        }
    }
    if (c.state == Connection::State::Working) {
        // No input is taken until the answer is out, which holds back a client that sends faster
        // than it is served.
        watch(c, 0);
        jobReady_.notify_one();
        return;
    }
    // The request was moved into a job only if there was room, so it is still whole here. It was
    // also read to its end, so the connection can go on after the 503.
    c.pending = std::move(request);
    answerHere(c, 503, "busy: try again shortly", false);
}

// Answers from the loop thread without a worker. Like startWrite, which it ends with, it may
// destroy `c`.
void HttpServer::answerHere(Connection& c, int status, const std::string& message, bool close) {
    HttpResponse r = errorResponse(status, message);
    if (status == 503) r.headers.emplace_back("Retry-After", std::to_string(limits_.retryAfterSeconds));
    if (logger_) {
        HttpRequest& shown = c.pending;
        // When the head did not parse there is no method or path to log.
        if (shown.method.empty()) shown.method = "-";
        if (shown.path.empty()) shown.path = "-";
        logger_(shown, r);
    }
    c.pending = HttpRequest();
    c.headRead = false;
    // After a refusal the rest of what the client sent cannot be framed: the connection ends.
    if (close) c.in.clear();
    startWrite(c, serializeResponse(r, !close), !close);
}

// Tries to send straight away instead of waiting for epoll to report the socket writable.
void HttpServer::startWrite(Connection& c, std::string bytes, bool keepAlive) {
    c.state = Connection::State::Writing;
    c.out = std::move(bytes);
    c.sent = 0;
    // A client that has shut its side can send no further request, so the connection ends whatever
    // the job said.
    c.closeAfterWrite = !keepAlive || c.inputClosed;
    c.lastActivity = Clock::now();
    writeSome(c);
}

void HttpServer::writeSome(Connection& c) {
    while (c.sent < c.out.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error; the default SIGPIPE would end
        // the whole process.
        const ssize_t n = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
        if (n > 0) {
            c.sent += static_cast<std::size_t>(n);
            c.lastActivity = Clock::now();
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            // The socket is full: onWritable comes back here later and goes on from `sent`.
            watch(c, EPOLLOUT);
            return;
        }
        if (n < 0 && errno == EINTR) continue;
        close(c);
        return;
    }
    afterWrite(c);
}

void HttpServer::onWritable(Connection& c) {
    if (c.state == Connection::State::Writing) writeSome(c);
}

void HttpServer::afterWrite(Connection& c) {
    if (c.closeAfterWrite) {
        // Ends only our side, after the answer's last byte. The client sees the end of the answer
        // while its own leftovers are still read and dropped.
        shutdown(c.fd, SHUT_WR);
        c.state = Connection::State::Draining;
        c.in.clear();
        c.in.shrink_to_fit();
        c.lastActivity = Clock::now();
        watch(c, EPOLLIN);
        return;
    }
    c.state = Connection::State::Reading;
    c.out.clear();
    // Gives the memory back, as the next request may be a long time coming.
    c.out.shrink_to_fit();
    c.sent = 0;
    c.lastActivity = Clock::now();
    const int fd = c.fd;
    // A request sent behind this one (pipelined) is read already.
    parse(c);
    auto found = connections_.find(fd);
    if (found != connections_.end() && found->second->state == Connection::State::Reading) {
        watch(*found->second, EPOLLIN);
    }
}

// Enforces the time limits. There is none for Working, so a slow handler does not cost the client
// its connection here.
void HttpServer::sweep() {
    const auto now = Clock::now();
    // Collected first and closed later, because closing erases from the map being walked. A
    // connection lands in one list at most, so no pointer is used after its connection is gone.
    std::vector<Connection*> idle, slow, stuck;
    for (auto& [fd, c] : connections_) {
        if (c->state == Connection::State::Reading) {
            if (c->requestStarted && now - *c->requestStarted > limits_.requestTimeout) {
                slow.push_back(c.get());
            } else if (!c->requestStarted && c->in.empty() && now - c->lastActivity > limits_.idleTimeout) {
                idle.push_back(c.get());
            }
        } else if (c->state == Connection::State::Writing && now - c->lastActivity > limits_.requestTimeout) {
            // Each successful send renews lastActivity, so only a client that takes nothing for
            // the whole timeout is cut off.
            stuck.push_back(c.get());
        } else if (c->state == Connection::State::Draining && now - c->lastActivity > kDrainTime) {
            // Draining does not renew lastActivity, so the time runs from the end of the answer,
            // however much the client keeps sending.
            stuck.push_back(c.get());
        }
    }
    for (Connection* c : idle) close(*c);
    for (Connection* c : stuck) close(*c);
    for (Connection* c : slow) answerHere(*c, 408, "the request took too long to arrive", true);
}

void HttpServer::drainDone() {
    std::vector<Done> done;
    {
        std::lock_guard<std::mutex> lock(doneMutex_);
        // The swap keeps the lock short: workers can add answers while these are being sent.
        done.swap(done_);
    }
    for (Done& d : done) {
        auto found = connections_.find(d.fd);
        // Gone, or the descriptor is another connection's now: the answer has no one to go to.
        if (found == connections_.end() || found->second->id != d.id) continue;
        startWrite(*found->second, std::move(d.bytes), d.keepAlive);
    }
}

// Each worker runs this until workersStop_ is set and the queue is empty, so jobs already queued
// are still handled during a shutdown.
void HttpServer::workerLoop() {
    while (true) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(jobsMutex_);
            jobReady_.wait(lock, [this] { return workersStop_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Raised under the same lock as the pop, so the drain check in run() never finds the
            // job neither queued nor counted.
            ++working_;
        }
        HttpResponse response;
        try {
            // Called with no lock held, so several handlers can run side by side.
            handler_(job.request, response);
        } catch (const std::exception&) {
            // Replaces whatever the handler had filled in before it threw; the exception's own
            // text is not passed to the client.
            response = errorResponse(500, "internal error");
        }
        if (logger_) logger_(job.request, response);
        // Serialized here so that the loop thread has only bytes to send.
        Done d{job.fd, job.id, serializeResponse(response, job.keepAlive), job.keepAlive};
        {
            std::lock_guard<std::mutex> lock(doneMutex_);
            done_.push_back(std::move(d));
        }
        {
            std::lock_guard<std::mutex> lock(jobsMutex_);
            --working_;
        }
        // Written after the answer is in done_; the other way round, the loop could wake, find
        // nothing and leave the answer until the next wake-up.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(wakeFd_, &one, sizeof one);
    }
}

}  // namespace profile_server
