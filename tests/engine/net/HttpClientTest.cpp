#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/MainThreadQueue.h"
#include "engine/net/FormEncoding.h"
#include "engine/net/HttpClient.h"

namespace {

using namespace std::chrono_literals;
using engine::HttpClient;
using engine::HttpMethod;
using engine::HttpRequest;
using engine::HttpResponse;

// A port nothing listens on: bound once to learn a free number, then closed.
int closedLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel for a free port; getsockname then tells which one it gave.
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// A loopback server with the answers the client must cope with, and a client of its own per test.
class HttpClientTest : public testing::Test {
protected:
    // The routes are registered before the server thread starts, and the wait at the end keeps a
    // test from sending before the server runs.
    void SetUp() override {
        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello there", "text/plain");
        });
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // Decoded by the server's own form parser, so a round trip proves the encoding.
            httplib::Params form;
            httplib::detail::parse_query_text(req.body, form);
            std::string out = req.get_header_value("Content-Type") + "\n";
            // Params is a multimap ordered by name, so the lines come out sorted, not in the order
            // sent: "empty" precedes "name" in the round-trip test.
            for (const auto& [name, value] : form) out += name + "=" + value + "\n";
            res.set_content(out, "text/plain");
        });
        server_.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Authorization") + "|" + req.get_header_value("X-Other"),
                            "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        server_.Get("/big", [](const httplib::Request& req, httplib::Response& res) {
            const size_t size = std::stoul(req.get_param_value("size"));
            if (req.get_param_value("mode") == "length") {
                res.set_content(std::string(size, 'x'), "application/octet-stream");
                return;
            }
            // A chunked answer carries no Content-Length, so the client can learn its size only by
            // counting bytes as they arrive.
            res.set_chunked_content_provider("application/octet-stream",
                                             [size](size_t offset, httplib::DataSink& sink) {
                                                 const std::string block(64 * 1024, 'x');
                                                 // Called repeatedly with the offset reached so far.
                                                 // For size 100000 the first call sends 65536 bytes,
                                                 // the second min(65536, 34464) = 34464, which
                                                 // reaches the size and ends the answer.
                                                 const size_t n = std::min(block.size(), size - offset);
                                                 // A write fails once the client has hung up, as it
                                                 // may when the answer grows too large; returning
                                                 // false stops the provider.
                                                 if (n > 0 && !sink.write(block.data(), n)) return false;
                                                 if (offset + n >= size) sink.done();
                                                 return true;
                                             });
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(slowMutex_);
            // The count tells the test thread that the request has reached the server, so the
            // transfer is surely in flight.
            ++slowEntered_;
            slowCv_.notify_all();
            // Waiting gives up the mutex, so the test can take it to set the flag. The 5 s cap
            // keeps a server thread from blocking for good if nobody does.
            slowCv_.wait_for(lock, 5s, [this] { return slowReleased_; });
            res.set_content("late", "text/plain");
        });
        server_.Get("/redirect/ok",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        // Points at itself, so only a limit in the client can end the chase.
        server_.Get("/redirect/loop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/redirect/loop");
        });
        // Leads out of http to a local file, which the client must refuse to follow.
        server_.Get("/redirect/file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        // Binding comes before the thread starts, so port_ is already known when the first url()
        // is built.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        serverThread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }

    // The order matters. The client stops first, then the queue is drained while the fixture still
    // exists, because collected callbacks hold its pointer and the queue is shared by the whole
    // process. The slow handlers are released before the server stops, or the join could wait for
    // their 5 s cap.
    void TearDown() override {
        client_.shutdown();
        engine::MainThreadQueue::getInstance().runPending();
        releaseSlow();
        server_.stop();
        serverThread_.join();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    HttpRequest get(const std::string& path, const std::string& tag = "") {
        HttpRequest r;
        r.url = url(path);
        r.tag = tag;
        r.callback = collect();
        return r;
    }

    // Captures the fixture, so the callback must not run after it is gone. The lists need no lock,
    // since callbacks run on the thread that pumps the queue.
    HttpRequest::Callback collect() {
        return [this](const HttpResponse& r) {
            responses_.push_back(r);
            callbackThreads_.push_back(std::this_thread::get_id());
        };
    }

    // Runs the main-thread queue like the frame loop does, until `count` answers are in.
    bool pumpUntil(size_t count) {
        // The deadline turns an answer that never comes into a failed test instead of a hang.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (responses_.size() < count && std::chrono::steady_clock::now() < deadline) {
            engine::MainThreadQueue::getInstance().runPending();
            std::this_thread::sleep_for(1ms);
        }
        // Asks for the count rather than the clock, so an answer that came in the last pass still
        // counts.
        return responses_.size() >= count;
    }

    // Sends one request and waits for one answer more than the list holds. It returns the newest,
    // so no other request should be in flight, or its answer could be taken for this one.
    HttpResponse fetch(HttpRequest request) {
        client_.send(std::move(request));
        // Reading the size after send() is right only because the callback waits for the queue and
        // never runs inside send().
        EXPECT_TRUE(pumpUntil(responses_.size() + 1));
        // After a time-out this is an earlier answer or a blank one; the failure is already
        // recorded, and the caller's checks still run.
        return responses_.empty() ? HttpResponse{} : responses_.back();
    }

    // Returns when that many requests have entered the slow handler, or after 5 s regardless.
    void waitForSlowRequests(int count) {
        std::unique_lock<std::mutex> lock(slowMutex_);
        slowCv_.wait_for(lock, 5s, [&] { return slowEntered_ >= count; });
    }

    void releaseSlow() {
        std::lock_guard<std::mutex> lock(slowMutex_);
        // Set under the mutex, so a handler that has just checked the flag cannot miss the
        // wake-up. It is not reset: later slow requests in the same test are answered at once.
        slowReleased_ = true;
        slowCv_.notify_all();
    }

    httplib::Server server_;
    std::thread serverThread_;
    int port_ = 0;
    // Guards slowEntered_ and slowReleased_, which server threads and the test thread share.
    std::mutex slowMutex_;
    std::condition_variable slowCv_;
    int slowEntered_ = 0;
    bool slowReleased_ = false;

    // One per test, so time-outs, hooks and a shutdown do not carry over to the next test.
    HttpClient client_;
    std::vector<HttpResponse> responses_;
    std::vector<std::thread::id> callbackThreads_;
};

TEST_F(HttpClientTest, AnswerIsDeliveredOnTheMainThreadOnlyWhenTheQueueRuns) {
    client_.send(get("/hello", "greeting"));
    auto& queue = engine::MainThreadQueue::getInstance();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Waits without running the queue, so that the answer can be seen queued while its callback
    // has not yet run.
    while (queue.pending() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(queue.pending(), 1u);
    EXPECT_TRUE(responses_.empty());

    queue.runPending();
    ASSERT_EQ(responses_.size(), 1u);
    const HttpResponse& r = responses_[0];
    EXPECT_TRUE(r.succeeded);
    EXPECT_EQ(r.responseCode, 200);
    EXPECT_EQ(r.body, "hello there");
    EXPECT_EQ(r.errorText, "");
    EXPECT_EQ(r.tag, "greeting");
    EXPECT_EQ(r.method, HttpMethod::Get);
    EXPECT_EQ(r.url, url("/hello"));
    EXPECT_EQ(callbackThreads_[0], std::this_thread::get_id());
}

TEST_F(HttpClientTest, PostCarriesTheFormSoValuesSurviveDecoding) {
    // Holds the form's own separators, a '%', a '+' that would decode to a space if left bare, and
    // a two-byte UTF-8 character.
    const std::string tricky = "Ada & Bo = 1+1 100% /?#\xC3\xBC";
    HttpRequest r = get("/echo", "echo");
    r.method = HttpMethod::Post;
    r.body = engine::encodeForm({{"name", tricky}, {"empty", ""}});
    const HttpResponse answer = fetch(std::move(r));
    EXPECT_TRUE(answer.succeeded) << answer.errorText;
    EXPECT_EQ(answer.method, HttpMethod::Post);
    EXPECT_EQ(answer.body, "application/x-www-form-urlencoded\nempty=\nname=" + tricky + "\n");
}

TEST_F(HttpClientTest, ErrorStatusFailsButKeepsTheBody) {
    const HttpResponse r = fetch(get("/missing"));
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.responseCode, 404);
    EXPECT_EQ(r.body, "nope");
    EXPECT_NE(r.errorText.find("404"), std::string::npos);
}

struct SizeCase {
    const char* mode;
    size_t size;
    bool kept;
};
// GoogleTest prints a parameter through this operator, so a failing case shows its mode and size.
std::ostream& operator<<(std::ostream& os, const SizeCase& c) {
    return os << c.mode << " " << c.size;
}

class HttpClientSizeTest : public HttpClientTest, public testing::WithParamInterface<SizeCase> {};

// An answer of exactly the limit is kept and one byte more is refused. "length" announces the size
// up front, "chunked" does not, and both must end the same way.
TEST_P(HttpClientSizeTest, AnswersPastOneMebibyteAreDroppedWhetherDeclaredOrNot) {
    const SizeCase c = GetParam();
    const HttpResponse r = fetch(get("/big?mode=" + std::string(c.mode) + "&size=" + std::to_string(c.size)));
    EXPECT_EQ(r.succeeded, c.kept) << r.errorText;
    if (c.kept) {
        EXPECT_EQ(r.body.size(), c.size);
    } else {
        // No truncated part is handed over as if it were the whole answer.
        EXPECT_TRUE(r.body.empty());
        EXPECT_NE(r.errorText.find("larger than"), std::string::npos) << r.errorText;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, HttpClientSizeTest,
                         testing::Values(SizeCase{"chunked", HttpClient::kMaxResponseBytes, true},
                                         SizeCase{"chunked", HttpClient::kMaxResponseBytes + 1, false},
                                         SizeCase{"chunked", 8 * HttpClient::kMaxResponseBytes, false},
                                         SizeCase{"length", HttpClient::kMaxResponseBytes, true},
                                         SizeCase{"length", 2 * HttpClient::kMaxResponseBytes, false}));

TEST_F(HttpClientTest, SlowAnswerPastTheTotalTimeoutFails) {
    // Far below the 5 s for which the handler holds its answer and for which fetch() waits, so the
    // client's own limit must end the request.
    client_.setTotalTimeout(300ms);
    EXPECT_EQ(client_.getTotalTimeout(), 300ms);
    const HttpResponse r = fetch(get("/slow", "slow"));
    EXPECT_FALSE(r.succeeded);
    // The handler has not returned, so no status has arrived.
    EXPECT_EQ(r.responseCode, 0);
    EXPECT_EQ(r.tag, "slow");
    EXPECT_NE(r.errorText.find("timed out"), std::string::npos) << r.errorText;
}

TEST_F(HttpClientTest, RefusedConnectionFails) {
    HttpRequest r;
    r.url = "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/";
    r.callback = collect();
    const HttpResponse answer = fetch(std::move(r));
    EXPECT_FALSE(answer.succeeded);
    EXPECT_EQ(answer.responseCode, 0);
    EXPECT_FALSE(answer.errorText.empty());
}

// A listener that never accepts, its backlog already full: the kernel drops further connection
// attempts, so a connect waits until the client gives up on it.
class FullBacklog {
public:
    FullBacklog() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 0);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        for (int& f : fillers_) {
            // Non-blocking, because connect would otherwise stall the constructor on the first
            // filler the full queue leaves hanging.
            f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(f, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        }
    }
    ~FullBacklog() {
        // The fillers stay open until here; they are what keeps the queue full during the test.
        for (int f : fillers_) ::close(f);
        ::close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    int fillers_[3] = {-1, -1, -1};
};

TEST_F(HttpClientTest, AConnectionThatIsNeverTakenFailsAtTheConnectTimeout) {
    FullBacklog nobody;
    client_.setConnectTimeout(200ms);
    EXPECT_EQ(client_.getConnectTimeout(), 200ms);
    HttpRequest r;
    r.url = "http://127.0.0.1:" + std::to_string(nobody.port()) + "/";
    r.callback = collect();
    // The total time-out (30 s) and the wait for the answer (5 s) are both far longer: only the
    // connect time-out can end this request in time.
    const HttpResponse answer = fetch(std::move(r));
    EXPECT_FALSE(answer.succeeded);
    EXPECT_EQ(answer.responseCode, 0);
    // curl words it "Failed to connect ... timed out" or "Connection timeout after 200 ms", depending
    // on which of its timers notices first.
    const bool connectFailed = answer.errorText.find("Failed to connect") != std::string::npos ||
                               answer.errorText.find("Connection timeout") != std::string::npos;
    EXPECT_TRUE(connectFailed) << answer.errorText;
}

TEST_F(HttpClientTest, SlowAnswerHoldsUpNoOtherRequest) {
    client_.send(get("/slow", "slow"));
    // The slow request must already be held by the server, or the fast one might simply have been
    // first.
    waitForSlowRequests(1);
    client_.send(get("/hello", "fast"));
    ASSERT_TRUE(pumpUntil(1));
    EXPECT_EQ(responses_[0].tag, "fast");

    releaseSlow();
    ASSERT_TRUE(pumpUntil(2));
    // Answers are listed in the order they finish, not the order they were sent.
    EXPECT_EQ(responses_[1].tag, "slow");
    EXPECT_EQ(responses_[1].body, "late");
}

struct RedirectCase {
    const char* path;
    bool succeeded;
};
std::ostream& operator<<(std::ostream& os, const RedirectCase& c) {
    return os << c.path;
}

class HttpClientRedirectTest : public HttpClientTest, public testing::WithParamInterface<RedirectCase> {};

// The loop must end in a failure rather than run on, and the file address must fail rather than
// deliver a local file's content.
TEST_P(HttpClientRedirectTest, FollowsAFewWebRedirectsOnly) {
    const HttpResponse r = fetch(get(GetParam().path));
    EXPECT_EQ(r.succeeded, GetParam().succeeded) << r.errorText;
    if (r.succeeded) {
        EXPECT_EQ(r.body, "hello there");
    }
}

INSTANTIATE_TEST_SUITE_P(Redirects, HttpClientRedirectTest,
                         testing::Values(RedirectCase{"/redirect/ok", true},
                                         RedirectCase{"/redirect/loop", false},
                                         RedirectCase{"/redirect/file", false}));

TEST_F(HttpClientTest, ShutdownAbortsTransfersInFlightWithoutCallbacks) {
    client_.send(get("/slow", "slow"));
    waitForSlowRequests(1);
    // The handler is still blocked here, so shutdown() has to cut the transfer instead of waiting
    // for its answer.
    client_.shutdown();
    // Would run any callback that the aborted transfer had queued.
    engine::MainThreadQueue::getInstance().runPending();
    EXPECT_TRUE(responses_.empty());

    // Later requests fail at once rather than vanish.
    const HttpResponse r = fetch(get("/hello", "late"));
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.tag, "late");
    EXPECT_NE(r.errorText.find("shut down"), std::string::npos);
    client_.shutdown();  // twice is harmless
}

TEST_F(HttpClientTest, ProcessExitsCleanlyWithARequestInFlight) {
    // Starts the child by running the test binary afresh instead of only forking, which matters
    // because the server thread is already running. The child passes through SetUp again and has
    // its own server.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits while the process-wide client still has a transfer open, so static
    // destruction meets a live request. A callback would abort, and a crash would not give code 3
    // either; 3 also differs from an ordinary success.
    EXPECT_EXIT(
        {
            HttpRequest r = get("/slow");
            r.callback = [](const HttpResponse&) { std::abort(); };
            HttpClient::getInstance()->send(std::move(r));
            waitForSlowRequests(1);
            std::exit(3);
        },
        testing::ExitedWithCode(3), "");
}

TEST_F(HttpClientTest, ResponderAnswersLocallyAndRecorderSeesEveryRequest) {
    std::vector<HttpRequest> seen;
    client_.setRecorder([&](const HttpRequest& r) { seen.push_back(r); });
    client_.setResponder([](const HttpRequest& r) -> std::optional<HttpResponse> {
        // An empty optional declines the request, which then takes the normal way over the
        // network.
        if (r.url.find("/apps/") == std::string::npos) return std::nullopt;
        HttpResponse answer;
        answer.succeeded = true;
        answer.responseCode = 200;
        answer.body = R"({"status":"success"})";
        return answer;
    });

    HttpRequest local;
    local.method = HttpMethod::Post;
    // Nothing listens on this port, so the request can succeed only if it never leaves the
    // process.
    local.url = "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/apps/user/login";
    local.body = "userId=u1";
    local.tag = local.url;
    local.callback = collect();
    // Passes a copy, because local.url is compared below.
    const HttpResponse answered = fetch(local);
    EXPECT_TRUE(answered.succeeded);
    EXPECT_EQ(answered.body, R"({"status":"success"})");
    // The responder sets neither tag nor method; the client fills them in from the request.
    EXPECT_EQ(answered.tag, local.url);
    EXPECT_EQ(answered.method, HttpMethod::Post);

    // Not claimed by the responder: goes out to the real server.
    EXPECT_EQ(fetch(get("/hello")).body, "hello there");

    // The recorder saw both requests, the one answered locally and the one sent out.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].body, "userId=u1");
    EXPECT_EQ(seen[1].url, url("/hello"));
    // The recorder refers to the local list, which ends before the client does, so it is removed
    // first.
    client_.setRecorder(nullptr);
    client_.setResponder(nullptr);
}

// The fixture's tests change time-outs only on their own client, so the shared one still has its
// defaults here.
TEST(HttpClientInstanceTest, OneClientForTheProcess) {
    EXPECT_EQ(HttpClient::getInstance(), HttpClient::getInstance());
    EXPECT_EQ(HttpClient::getInstance()->getConnectTimeout(), HttpClient::kDefaultConnectTimeout);
    EXPECT_EQ(HttpClient::getInstance()->getTotalTimeout(), HttpClient::kDefaultTotalTimeout);
}

}  // namespace

namespace {

TEST_F(HttpClientTest, ARequestsHeaderLinesGoWithItAndOneWithALineBreakIsRefused) {
    HttpRequest plain = get("/headers");
    // Each entry is a whole "Name: value" line without a line end; the route sends both values
    // back joined by '|'.
    plain.headers = {"Authorization: Bearer abc", "X-Other: 1"};
    HttpResponse r = fetch(std::move(plain));
    EXPECT_TRUE(r.succeeded) << r.errorText;
    EXPECT_EQ(r.body, "Bearer abc|1");

    // A header with a line break would smuggle another: the request is refused, nothing is sent.
    HttpRequest forged = get("/headers");
    forged.headers = {"Authorization: Bearer abc\r\nX-Other: 2"};
    r = fetch(std::move(forged));
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.responseCode, 0);
    EXPECT_EQ(r.errorText, "bad header");
}

}  // namespace
