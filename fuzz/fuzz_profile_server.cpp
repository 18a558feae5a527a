// libFuzzer target for the profile server's request handling, through its real HTTP path: the input
// is the raw bytes a client sends on a loopback connection (request line, headers, form body), and
// the server must answer or close without crashing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "ProfileServer.h"
#include "ProfileStore.h"
#include "SqliteDatabase.h"

namespace {
profile_server::SqliteDatabase* gDb = nullptr;
profile_server::ProfileStore* gStore = nullptr;
profile_server::ProfileServer* gServer = nullptr;
int gPort = -1;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string error;
    gDb = profile_server::SqliteDatabase::open(":memory:", 0, error).release();
    if (!gDb) std::abort();
    gStore = new profile_server::ProfileStore(*gDb);
    if (!gStore->prepare(error)) std::abort();
    profile_server::ProfileServer::Options options;
    options.creationsPerMinute = 0;  // the fuzzer is one address sending very many
    options.loginsPerMinute = 0;
    gServer = new profile_server::ProfileServer(*gStore, options);
    gPort = gServer->bind("127.0.0.1", 0);
    if (gPort <= 0) std::abort();
    std::thread([] { gServer->listen(); }).detach();
    while (!gServer->isRunning()) std::this_thread::yield();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    timeval wait{2, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(gPort));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        for (std::size_t sent = 0; sent < size;) {
            const ssize_t n = send(s, data + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        shutdown(s, SHUT_WR);
        char buf[4096];
        while (recv(s, buf, sizeof buf, 0) > 0) {
        }
    }
    close(s);
    return 0;
}
