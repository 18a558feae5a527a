#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// A PostgreSQL cluster of the test's own: initdb in its folder, a Unix socket there and no TCP
// port. When the tests run as root it runs as "nobody", who then owns the folder.
class PostgresCluster {
public:
    ~PostgresCluster();
    // Why it cannot run here (the packages are not installed), or empty.
    static std::string unavailable();
    bool start(const std::filesystem::path& dir, std::string& error);
    // A streaming replica of `primary` (pg_basebackup), in its own folder with its own socket.
    bool startReplicaOf(const PostgresCluster& primary, const std::filesystem::path& dir, std::string& error);
    void stop();
    // A libpq address of its "postgres" database.
    std::string address() const;

private:
    std::filesystem::path dir_;
    bool running_ = false;
};

// Debian's nginx in front of server processes, on a free loopback port, with the repo's proxy
// settings (deploy/nginx) and the per-address limits lifted (the test's clients share one address).
class NginxProxy {
public:
    ~NginxProxy();
    static std::string unavailable();
    bool start(const std::filesystem::path& dir, const std::vector<int>& upstreamPorts, std::string& error);
    void stop();
    int port() const { return port_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// Runs a command line through the shell; its output with stderr, and whether it exited with 0.
bool runQuiet(const std::string& command, std::string* output = nullptr);
// Hands the folder (and what is in it) to the unprivileged user the services run as, when root.
void giveToServiceUser(const std::filesystem::path& dir);
