// profile-server: a local server speaking the game's profile and score protocol, for development
// and tests. cpp-httplib 0.11 lacks later security fixes, so it listens on loopback unless told.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "ProfileServer.h"
#include "ProfileStore.h"

int main(int argc, char** argv) {
    CLI::App app{"Local profile and score server for Kobar"};
    int port = -1;
    std::string dbPath;
    std::string bindAddress = "127.0.0.1";
    profile_server::ProfileServer::Options options;
    app.add_option("--port", port, "TCP port; 0 picks a free one")->required()->check(CLI::Range(0, 65535));
    app.add_option("--db", dbPath, "SQLite database file, created when missing")->required();
    app.add_option("--bind", bindAddress, "address to listen on")->capture_default_str();
    app.add_option("--login-window", options.loginWindowSeconds,
                   "seconds after a login during which scores from its address count for that user")
        ->capture_default_str()
        ->check(CLI::Range(0LL, 365LL * 24 * 3600));
    long long maxUsers = 1'000'000;
    app.add_option("--max-users", maxUsers, "no user is created beyond this many")
        ->capture_default_str()
        ->check(CLI::Range(0LL, 1'000'000'000LL));
    CLI11_PARSE(app, argc, argv);

    // Signals are taken by one thread with sigwait, so the handler threads never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    profile_server::ProfileStore store;
    std::string error;
    if (!store.open(dbPath, error)) {
        std::fprintf(stderr, "cannot open database %s: %s\n", dbPath.c_str(), error.c_str());
        return 1;
    }

    store.setMaxUsers(maxUsers);

    profile_server::ProfileServer server(store, options);
    const int boundPort = server.bind(bindAddress, port);
    if (boundPort <= 0) {
        std::fprintf(stderr, "cannot listen on %s:%d\n", bindAddress.c_str(), port);
        return 1;
    }
    if (bindAddress != "127.0.0.1" && bindAddress != "::1" && bindAddress != "localhost") {
        std::fprintf(stderr,
                     "warning: listening beyond loopback; this server is for local play and tests only\n");
    }
    const bool ipv6 = bindAddress.find(':') != std::string::npos;
    std::printf("listening on %s%s%s:%d\n", ipv6 ? "[" : "", bindAddress.c_str(), ipv6 ? "]" : "", boundPort);
    std::fflush(stdout);

    std::atomic<bool> served{false};
    std::thread signalWaiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // stop() only takes once the accept loop runs, so keep at it until listen() has returned.
        while (!served.load()) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });

    const bool ok = server.listen();
    served.store(true);
    // Wakes the waiter if the server ended by itself.
    kill(getpid(), SIGTERM);
    signalWaiter.join();
    std::fprintf(stderr, "stopped\n");
    return ok ? 0 : 1;
}
