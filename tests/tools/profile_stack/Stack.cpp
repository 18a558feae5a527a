/*
 * Starts and stops PostgreSQL and nginx for tests. The PostgreSQL steps are shell commands that
 * run through runQuiet, prefixed to run as nobody when the tests are root; nginx is spawned
 * directly, so its pid can be watched and signalled. A caller first asks unavailable(), then
 * start() with an existing folder, and reads address() or port() once start() has returned true.
 * The destructors call stop(), which does nothing when nothing is running, so stopping by hand
 * first is fine.
 */
#include "Stack.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Debian keeps the server's programs under /usr/lib/postgresql/VERSION/bin: the newest one.
fs::path postgresBin() {
    // A missing /usr/lib/postgresql sets ec and leaves the loop without entries, so the result is
    // an empty path, which unavailable() takes as not installed.
    fs::path best;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        // best ends in "bin", so its parent is compared, version folder against version folder:
        // with 15 and 16 present, 16 wins in either listing order. While best is empty its parent
        // is empty too, and the first match is taken.
        if (fs::exists(entry.path() / "bin" / "initdb") && entry.path() > best.parent_path()) {
            best = entry.path() / "bin";
        }
    }
    return best;
}

bool asRoot() {
    return geteuid() == 0;
}

// As the service user when root, else as ourselves.
std::string asServiceUser(const std::string& command) {
    return asRoot() ? "runuser -u nobody -- " + command : command;
}

// Binding with port 0 lets the kernel choose, and getsockname reads the choice back. The socket is
// closed before returning, so another process can take the port in between; NginxProxy::start
// retries for that case.
int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    close(fd);
    return ntohs(a.sin_port);
}

// A completed connect is enough to show that something listens on the port; no request is sent.
bool answers(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

std::string readText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// The output is filled in on failure too, so callers can put it in their error text; it stays
// untouched when the pipe cannot be opened. The pipe is read to its end before pclose, and a shell
// ended by a signal counts as failure.
bool runQuiet(const std::string& command, std::string* output) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return false;
    std::string text;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) text.append(buf, n);
    const int status = pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// PostgreSQL refuses to run as root and needs to own its data folder, so this comes before initdb
// or pg_basebackup. For an ordinary user it does nothing.
void giveToServiceUser(const fs::path& dir) {
    if (asRoot()) runQuiet("chown -R nobody:nogroup '" + dir.string() + "'");
}

std::string PostgresCluster::unavailable() {
    if (postgresBin().empty())
        return "PostgreSQL is not installed (scripts/setup installs Debian's postgresql)";
    if (asRoot() && !runQuiet("command -v runuser"))
        return "runuser is missing: PostgreSQL cannot run as root";
    return {};
}

PostgresCluster::~PostgresCluster() {
    stop();
}

// dir must exist already; the data, the log and the socket all go into it. -l also matters for
// runQuiet: without it the server would inherit the pipe and the read would not end while it runs.
// With -w -t 30, pg_ctl returns once the server is ready or 30 seconds have passed.
bool PostgresCluster::start(const fs::path& dir, std::string& error) {
    dir_ = dir;
    const fs::path bin = postgresBin();
    giveToServiceUser(dir_);
    std::string out;
    if (!runQuiet(asServiceUser((bin / "initdb").string() + " -D '" + (dir_ / "data").string() +
                                "' -U kobar -A trust -E UTF8 --locale=C --no-sync"),
                  &out)) {
        error = "initdb failed: " + out;
        return false;
    }
    // Only a Unix socket in the test's folder: no port for anyone else to meet.
    const std::string options = "-c listen_addresses='' -k '" + dir_.string() + "' -c max_connections=200";
    // The options stand in double quotes, so the shell hands their inner single quotes on to
    // pg_ctl, and the empty listen_addresses value survives.
    if (!runQuiet(asServiceUser((bin / "pg_ctl").string() + " -D '" + (dir_ / "data").string() + "' -l '" +
                                (dir_ / "postgres.log").string() + "' -o \"" + options + "\" -w -t 30 start"),
                  &out)) {
        error = "pg_ctl start failed: " + out + readText(dir_ / "postgres.log");
        return false;
    }
    running_ = true;
    return true;
}

// The primary must be running: pg_basebackup connects through the socket in its folder. -R writes
// the standby settings and the connection to the primary into the copy, so the same pg_ctl start
// brings it up as a replica.
bool PostgresCluster::startReplicaOf(const PostgresCluster& primary, const fs::path& dir,
                                     std::string& error) {
    dir_ = dir;
    const fs::path bin = postgresBin();
    giveToServiceUser(dir_);
    std::string out;
    if (!runQuiet(asServiceUser((bin / "pg_basebackup").string() + " -h '" + primary.dir_.string() +
                                "' -U kobar -D '" + (dir_ / "data").string() + "' -R -X stream --no-sync"),
                  &out)) {
        error = "pg_basebackup failed: " + out;
        return false;
    }
    // Keep max_connections in step with start(): a hot standby needs a value no lower than its
    // primary's.
    const std::string options = "-c listen_addresses='' -k '" + dir_.string() + "' -c max_connections=200";
    if (!runQuiet(asServiceUser((bin / "pg_ctl").string() + " -D '" + (dir_ / "data").string() + "' -l '" +
                                (dir_ / "postgres.log").string() + "' -o \"" + options + "\" -w -t 30 start"),
                  &out)) {
        error = "the replica did not start: " + out + readText(dir_ / "postgres.log");
        return false;
    }
    running_ = true;
    return true;
}

// Immediate mode skips the clean shutdown and leaves the data needing recovery, which suits a
// folder about to be deleted.
void PostgresCluster::stop() {
    if (!running_) return;
    runQuiet(asServiceUser((postgresBin() / "pg_ctl").string() + " -D '" + (dir_ / "data").string() +
                           "' -m immediate -w stop"));
    running_ = false;
}

// A host that begins with a slash is a socket folder to libpq, so this matches the -k option given
// at start.
std::string PostgresCluster::address() const {
    return "postgresql:///postgres?host=" + dir_.string() + "&user=kobar";
}

std::string NginxProxy::unavailable() {
    if (!fs::exists("/usr/sbin/nginx"))
        return "nginx is not installed (scripts/setup installs Debian's nginx)";
    return {};
}

NginxProxy::~NginxProxy() {
    stop();
}

bool NginxProxy::start(const fs::path& dir, const std::vector<int>& upstreamPorts, std::string& error) {
    const std::string deploy = std::string(KOBAR_SOURCE_DIR) + "/deploy/nginx";
    // Up to five attempts, each with a new port and a rewritten configuration. Another attempt
    // follows only when the log says the address was in use; other failures return at once with
    // the log as the error.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = freePort();
        std::string upstream;
        for (int p : upstreamPorts) upstream += "        server 127.0.0.1:" + std::to_string(p) + ";\n";
        const std::string d = dir.string();
        std::ofstream conf(dir / "nginx.conf");
        // "daemon off" keeps nginx in the spawned process, so pid_ stays the one to wait for and
        // signal. The user line is written for root only, since nginx cannot switch users
        // otherwise.
        conf << (asRoot() ? "user nobody nogroup;\n" : "")
             << "daemon off;\n"
             // One worker: its round robin alternates the two processes request by request, so a test
             // knows both serve; two workers keep a turn each and may send every login to one of them.
             << "worker_processes 1;\n"
             << "pid " << d << "/nginx.pid;\n"
             << "error_log " << d << "/nginx-error.log warn;\n"
             << "events { worker_connections 4096; }\n"
             << "http {\n"
             << "    access_log " << d << "/nginx-access.log;\n"
             << "    client_body_temp_path " << d << "/body;\n"
             << "    proxy_temp_path " << d << "/proxy;\n"
             << "    fastcgi_temp_path " << d << "/fastcgi;\n"
             << "    uwsgi_temp_path " << d << "/uwsgi;\n"
             << "    scgi_temp_path " << d << "/scgi;\n"
             << "    # The test's clients all come from loopback: no per-address limits here.\n"
             << "    map $remote_addr $kobar_client { default \"\"; }\n"
             << "    include " << deploy << "/profile-http.conf;\n"
             << "    upstream kobar_profile {\n"
             << upstream << "        keepalive 32;\n"
             << "    }\n"
             << "    server {\n"
             << "        listen 127.0.0.1:" << port_ << ";\n"
             << "        include " << deploy << "/profile-locations.conf;\n"
             << "    }\n"
             << "}\n";
        // Closing flushes the file, which must be complete before nginx reads it.
        conf.close();
        giveToServiceUser(dir);
        const std::string binary = "/usr/sbin/nginx";
        // -e names the error log before the configuration is read, so early failures also reach
        // the file that is read back below. argv points into these strings, so args must outlive
        // the spawn.
        std::vector<std::string> args = {
            binary, "-p", d, "-c", d + "/nginx.conf", "-e", d + "/nginx-error.log"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, binary.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            error = "cannot start nginx";
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // Zero from waitpid means nginx still runs. Once it has been reaped, pid_ is cleared
            // so that the stop() below does not signal or wait for a pid that is no longer ours.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;  // it ended: the port was taken, or the configuration is wrong
            }
            if (answers(port_)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        error = readText(dir / "nginx-error.log");
        stop();
        if (error.find("Address already in use") == std::string::npos) return false;
    }
    return false;
}

void NginxProxy::stop() {
    // The guard matters beyond repeated calls: kill with -1 would signal all the processes this
    // user may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Waiting reaps the child and makes sure nginx has gone before the caller removes its folder.
    waitpid(pid_, &status, 0);
    pid_ = -1;
}
