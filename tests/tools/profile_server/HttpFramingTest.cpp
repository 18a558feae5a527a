// The server's HTTP layer as raw bytes on a socket: what each framing gets, and whether the
// connection stays open after it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ServerProcess.h"

namespace {

namespace fs = std::filesystem;

// Has no Connection header, so HTTP/1.1 keeps the connection open after it. It serves both as
// input to the cases and as the probe that a connection still answers.
const std::string kBoard = "GET /apps/score/000000000000000000000f0f HTTP/1.1\r\nHost: x\r\n\r\n";

// One conversation on one connection: bytes goes out in a single send, the status lines must come
// back in their order, and then the connection is either used again or expected to close.
struct Framing {
    const char* what;
    std::string bytes;
    std::vector<std::string> statusLines;  // in order
    bool staysOpen;
    std::string afterFirstAnswer = {};  // sent once the first status line is in
};

// The server is started once for the suite and held by static pointers, because the suite's set-up
// and tear-down are static and run outside any test object.
class HttpFramingTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/kobar-framing-XXXXXX";
        dir_ = new fs::path(mkdtemp(pattern));
        server_ = new ServerProcess();
        ASSERT_TRUE(server_->start((*dir_ / "profiles.db").string(), "/dev/null", kNoRateLimits));
    }
    static void TearDownTestSuite() {
        // The server stops before its directory goes, as its database lies in there.
        server_->stop();
        delete server_;
        fs::remove_all(*dir_);
        delete dir_;
    }
    static fs::path* dir_;
    static ServerProcess* server_;
};

fs::path* HttpFramingTest::dir_ = nullptr;
ServerProcess* HttpFramingTest::server_ = nullptr;

TEST_F(HttpFramingTest, EachFramingGetsItsAnswerAndTheConnectionWhatItAskedFor) {
    const std::string login = "POST /apps/user/login HTTP/1.1\r\nHost: x\r\n";
    // After a head the server refuses, it has no sure place where the next request begins, so
    // those cases expect a close. A 404 or 401 to a well-framed request leaves the connection
    // open. The Expect cases declare 31 bytes: 7 for "userId=" and 24 for the id.
    const std::vector<Framing> cases = {
        {"a kept request", kBoard, {"HTTP/1.1 200 OK"}, true},
        {"two pipelined, answered in order",
         kBoard + "GET /nowhere HTTP/1.1\r\n\r\n",
         {"HTTP/1.1 200 OK", "HTTP/1.1 404 Not Found"},
         true},
        {"blank lines before a request", "\r\n\r\n" + kBoard, {"HTTP/1.1 200 OK"}, true},
        {"HTTP/1.0 closes by default",
         "GET /apps/score/000000000000000000000f0f HTTP/1.0\r\n\r\n",
         {"HTTP/1.1 200 OK"},
         false},
        {"HTTP/1.0 kept when asked",
         "GET /apps/score/000000000000000000000f0f HTTP/1.0\r\nConnection: keep-alive\r\n\r\n",
         {"HTTP/1.1 200 OK"},
         true},
        {"Connection: close",
         "GET /apps/score/000000000000000000000f0f HTTP/1.1\r\nConnection: close\r\n\r\n",
         {"HTTP/1.1 200 OK"},
         false},
        {"a body in two Content-Lengths that disagree",
         login + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nuserId=x",
         {"HTTP/1.1 400 Bad Request"},
         false},
        {"a chunked body",
         login + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         {"HTTP/1.1 411 Length Required"},
         false},
        {"a head past 8 KiB",
         "GET / HTTP/1.1\r\nX-Long: " + std::string(9000, 'a') + "\r\n\r\n",
         {"HTTP/1.1 431 Request Header Fields Too Large"},
         false},
        {"another protocol version",
         "GET / HTTP/2.0\r\n\r\n",
         {"HTTP/1.1 505 HTTP Version Not Supported"},
         false},
        {"a malformed request line", "GET  / HTTP/1.1\r\n\r\n", {"HTTP/1.1 400 Bad Request"}, false},
        {"an absolute target", "GET http://x/ HTTP/1.1\r\n\r\n", {"HTTP/1.1 400 Bad Request"}, false},
        {"a folded header", "GET / HTTP/1.1\r\nX-A: 1\r\n  2\r\n\r\n", {"HTTP/1.1 400 Bad Request"}, false},
        {"a control character in a header",
         std::string("GET / HTTP/1.1\r\nX-A: 1\x01\r\n\r\n"),
         {"HTTP/1.1 400 Bad Request"},
         false},
        {"Expect: 100-continue, the body held back for it",
         login + "Expect: 100-continue\r\nContent-Length: 31\r\n\r\n",
         {"HTTP/1.1 100 Continue", "HTTP/1.1 401 Unauthorized"},
         true,
         "userId=ffffffffffffffffffffffff"},
        {"Expect: 100-continue, the body sent at once",
         login + "Expect: 100-continue\r\nContent-Length: 31\r\n\r\nuserId=ffffffffffffffffffffffff",
         {"HTTP/1.1 401 Unauthorized"},
         true},
    };
    for (const Framing& c : cases) {
        // A new connection for each case, so bytes left over from one, or its close, cannot reach
        // the next.
        RawConnection conn(server_->port());
        ASSERT_TRUE(conn.send(c.bytes)) << c.what;
        std::string got;
        for (std::size_t i = 0; i < c.statusLines.size(); ++i) {
            got += conn.receiveResponse(2000);
            // The held-back body goes out only after the first answer, 100 Continue. Sent along
            // with the head it would be the last case, which expects no 100 at all.
            if (i == 0 && !c.afterFirstAnswer.empty()) {
                ASSERT_TRUE(conn.send(c.afterFirstAnswer)) << c.what;
            }
        }
        // Takes in what is still arriving. All answers collect in one string, so it does not
        // matter how the bytes were split between the calls.
        got += conn.receive(100);
        std::size_t at = 0;
        for (const std::string& line : c.statusLines) {
            // Each search starts after the previous match, which enforces the order: a 404 ahead
            // of the 200 fails the pipelined case. The line break in the search makes the status
            // line match to its end.
            const std::size_t found = got.find(line + "\r\n", at);
            ASSERT_NE(found, std::string::npos) << c.what << ": wanted " << line << " in\n" << got;
            at = found + line.size();
        }
        if (c.staysOpen) {
            // Still there: it answers another request.
            ASSERT_TRUE(conn.send(kBoard)) << c.what;
            EXPECT_NE(conn.receiveResponse(2000).find("HTTP/1.1 200 OK"), std::string::npos) << c.what;
        } else {
            EXPECT_TRUE(conn.closedByPeer(3000)) << c.what;
        }
    }
}

}  // namespace
