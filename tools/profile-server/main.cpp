// profile-server: the game's profile and score protocol over HTTP, on SQLite (one file, the default)
// or PostgreSQL (--db postgresql://...). Built to sit behind a reverse proxy on the internet
// (docs/server.md); it listens on loopback unless told otherwise.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "ProfileServer.h"
#include "ProfileStore.h"
#include "ProviderVerifier.h"
#include "SqlDatabase.h"

namespace {

// "@FILE" reads the value from a file, so a verifier's access token stays out of `ps`.
bool resolveSecretValue(std::string& value) {
    if (value.empty() || value.front() != '@') return true;
    std::ifstream in(value.substr(1));
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    value = text.str();
    // The token is appended right after this text, so a line end left by an editor would land in
    // the middle of the address.
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r' || value.back() == ' '))
        value.pop_back();
    return true;
}

// Each connection is a descriptor: take all the system allows this process.
void raiseDescriptorLimit() {
    rlimit limit{};
    // The soft limit may be raised to the hard one without privileges. If either call fails, the
    // old limit simply stays.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

// Starts the parts in the order they depend on each other: options, signal mask, database, tables,
// verifiers, then the listening socket and the thread that waits for a signal. A part that cannot
// start ends the process with a line on stderr: 2 for an unreadable verifier file, 1 for the
// database or the socket. After a run the exit code is 0 when listen() answered true, else 1. The
// database, store and verifiers are declared before the server, so they are destroyed after it.
int main(int argc, char** argv) {
    CLI::App app{"Profile and score server for Kobar"};
    int port = -1;
    std::string dbPath;
    std::string replica;
    std::string bindAddress = "127.0.0.1";
    long long maxUsers = 1'000'000;
    profile_server::ProfileServer::Options options;
    // A reference into options: the flags below that name limits write straight into what the
    // server is given.
    profile_server::HttpServer::Limits& limits = options.limits;
    std::size_t workers = 8;
    double requestSeconds = 10, idleSeconds = 60;
    std::string facebookVerifier, facebookAppId, googleVerifier, googleClientId;

    app.add_option("--port", port, "TCP port; 0 picks a free one")->required()->check(CLI::Range(0, 65535));
    app.add_option("--db", dbPath, "SQLite database file (created when missing) or a postgresql:// address")
        ->required();
    app.add_option("--db-replica", replica, "a postgresql:// address of a read replica, for the leaderboard");
    app.add_option("--bind", bindAddress, "numeric address to listen on")->capture_default_str();
    app.add_option("--max-users", maxUsers, "no user is created beyond this many")
        ->capture_default_str()
        ->check(CLI::Range(0LL, 1'000'000'000LL));
    app.add_option("--workers", workers, "threads running requests (each holds a database session)")
        ->capture_default_str()
        ->check(CLI::Range(1, 256));
    app.add_option("--max-connections", limits.maxConnections, "open connections at most")
        ->capture_default_str()
        ->check(CLI::Range(1, 1'000'000));
    app.add_option("--queue", limits.maxQueued, "requests waiting for a worker at most; past it: 503")
        ->capture_default_str()
        ->check(CLI::Range(1, 1'000'000));
    app.add_option("--request-timeout", requestSeconds,
                   "seconds for a request to arrive whole, or an answer to go")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 3600.0));
    app.add_option("--idle-timeout", idleSeconds, "seconds a kept connection may wait for its next request")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 3600.0));
    app.add_option("--creations-per-minute", options.creationsPerMinute,
                   "new users a minute from one address (0: no limit)")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 1e9));
    app.add_option("--logins-per-minute", options.loginsPerMinute,
                   "logins and sign-ins a minute from one address (0: no limit)")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 1e9));
    app.add_option("--trusted-proxy", options.trustedProxies,
                   "address of a reverse proxy whose X-Real-IP names the client (repeatable)");
    app.add_option("--facebook-verifier", facebookVerifier,
                   "address the Facebook token is appended to for checking (@FILE: read it from FILE)");
    app.add_option("--facebook-app-id", facebookAppId, "the app a Facebook token must be for");
    app.add_option("--google-verifier", googleVerifier,
                   "address the Google token is appended to for checking (@FILE: read it from FILE)");
    app.add_option("--google-client-id", googleClientId, "the client a Google token must be for");
    // Returns from main itself on --help or a bad option, before anything has been opened.
    CLI11_PARSE(app, argc, argv);

    limits.workers = workers;
    // Whole milliseconds, the rest cut off: 0.1 becomes 100 and 2.5 becomes 2500.
    limits.requestTimeout = std::chrono::milliseconds(static_cast<long long>(requestSeconds * 1000));
    limits.idleTimeout = std::chrono::milliseconds(static_cast<long long>(idleSeconds * 1000));
    if (!resolveSecretValue(facebookVerifier) || !resolveSecretValue(googleVerifier)) {
        std::fprintf(stderr, "cannot read a verifier address file\n");
        return 2;
    }

    // Signals are taken by one thread with sigwait, so the other threads never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Must come before any thread is started, since a thread inherits the mask of the one that
    // makes it. A thread without the mask could be handed SIGTERM, whose default action would end
    // the process with no orderly stop.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that hangs up during an answer could otherwise kill the process; with this the
    // write fails with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    raiseDescriptorLimit();

    std::string error;
    // A session per worker, and one for the leaderboard's rank marks.
    std::unique_ptr<profile_server::SqlDatabase> db =
        profile_server::openDatabase(dbPath, replica, workers + 1, error);
    // A PostgreSQL address may carry a password: name only the kind of database.
    const std::string shownDb = profile_server::isPostgresAddress(dbPath) ? "PostgreSQL" : dbPath;
    if (!db) {
        std::fprintf(stderr, "cannot open database %s: %s\n", shownDb.c_str(), error.c_str());
        return 1;
    }
    profile_server::ProfileStore store(*db);
    if (!store.prepare(error)) {
        std::fprintf(stderr, "cannot prepare database %s: %s\n", shownDb.c_str(), error.c_str());
        return 1;
    }
    store.setMaxUsers(maxUsers);

    // Owned here; options gets only bare pointers, so both must live as long as the server.
    // Without an address the pointer is not set.
    std::unique_ptr<profile_server::HttpProviderVerifier> facebook, google;
    if (!facebookVerifier.empty()) {
        facebook = std::make_unique<profile_server::HttpProviderVerifier>(facebookVerifier, facebookAppId);
        options.facebook = facebook.get();
    }
    if (!googleVerifier.empty()) {
        google = std::make_unique<profile_server::HttpProviderVerifier>(googleVerifier, googleClientId);
        options.google = google.get();
    }

    profile_server::ProfileServer server(store, options);
    // Port 0 lets the system choose, so the answer, not the option, is the port to show.
    const int boundPort = server.bind(bindAddress, port);
    if (boundPort <= 0) {
        std::fprintf(stderr, "cannot listen on %s:%d\n", bindAddress.c_str(), port);
        return 1;
    }
    // Brackets keep the port apart from an IPv6 address: "::1" on 8080 prints as [::1]:8080.
    const bool ipv6 = bindAddress.find(':') != std::string::npos;
    std::printf("listening on %s%s%s:%d\n", ipv6 ? "[" : "", bindAddress.c_str(), ipv6 ? "]" : "", boundPort);
    // Output to a pipe is buffered in blocks; unflushed, a program that reads this line for the
    // port could wait for it in vain.
    std::fflush(stdout);

    std::thread signalWaiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });

    // Holds the main thread until the server ends, so the waiter that calls stop() has to be
    // running already.
    const bool ok = server.listen();
    // Wakes the waiter if the server ended by itself.
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    // A std::thread destroyed unjoined ends the process, and the waiter uses server and
    // stopSignals by reference, so it must finish before main returns.
    signalWaiter.join();
    std::fprintf(stderr, "stopped\n");
    return ok ? 0 : 1;
}
