/*
 * Runs the profile-server binary as a child process and gives tests the means to talk to it and
 * measure it. start() spawns the child and learns its port from the first line it prints; stop()
 * or kill9() ends and reaps it. HTTP requests go through libcurl, while RawConnection works on a
 * bare loopback socket for byte-level control over what is sent and when. The last helpers read a
 * process's memory use and raise this process's descriptor limit.
 */
#include "ServerProcess.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

extern char** environ;

ServerProcess::~ServerProcess() {
    stop();
}

// Returns true only once the child has announced a port. A false return after a successful spawn
// leaves pid_ and stdoutFd_ set, so stop() or the destructor still has to clean up.
bool ServerProcess::start(const std::string& dbPath, const std::string& logPath,
                          const std::vector<std::string>& extraArgs) {
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the child; the dup2 action below makes a stdout
    // copy that does survive exec.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);

    const std::string binary = std::string(KOBAR_BINARY_DIR) + "/profile-server";
    std::vector<std::string> args = {binary, "--port", "0", "--db", dbPath};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    // argv points into the strings in args, so args must not change or go away before the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const int rc = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the read below would never see end of file if the
    // child exits early.
    close(pipeFds[1]);
    stdoutFd_ = pipeFds[0];
    if (rc != 0) {
        pid_ = -1;
        return false;
    }

    // Read the first stdout line, giving up after a few seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string line;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{stdoutFd_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char c = 0;
        // One byte at a time, so nothing after the newline is taken from the pipe. End of file
        // also ends the loop, and the prefix check then judges whatever arrived.
        if (read(stdoutFd_, &c, 1) != 1) break;
        if (c == '\n') break;
        line += c;
    }
    listeningLine_ = line;
    const std::string prefix = "listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) != 0) return false;
    port_ = std::atoi(line.c_str() + prefix.size());
    return port_ > 0;
}

// Returns the child's exit code, or -1 if there was no child or a signal ended it. Waits for as
// long as the child takes to shut down. A second call finds nothing to do and returns -1.
int ServerProcess::stop() {
    int result = -1;
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        if (waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) result = WEXITSTATUS(status);
        pid_ = -1;
    }
    if (stdoutFd_ >= 0) {
        close(stdoutFd_);
        stdoutFd_ = -1;
    }
    return result;
}

// Gives the child no chance to shut down in order. The wait reaps it, so the pid is free when this
// returns; the stdout pipe stays open until stop().
void ServerProcess::kill9() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
}

namespace {

// libcurl treats any return other than the full byte count as an error and aborts the transfer.
size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Takes over the handle and cleans it up, but the header list stays the caller's and must live
// until this returns. If the transfer fails, status keeps its initial value, while headers and
// body may hold a partial reply.
HttpResult perform(CURL* curl, const std::string& url, curl_slist* headers) {
    HttpResult result;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.headers);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 5L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    curl_easy_cleanup(curl);
    return result;
}

}  // namespace

HttpResult httpPost(const std::string& url, const std::string& body, const std::string& contentType,
                    const std::vector<std::string>& extra) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // The size must be set before COPYPOSTFIELDS, which copies that many bytes; otherwise it would
    // use strlen and cut a body at its first zero byte.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    const std::string header = "Content-Type: " + contentType;
    curl_slist* headers = curl_slist_append(nullptr, header.c_str());
    // A header name with nothing after the colon removes it, so libcurl doesn't pause before a
    // large body to wait for a 100 Continue.
    headers = curl_slist_append(headers, "Expect:");
    for (const std::string& h : extra) headers = curl_slist_append(headers, h.c_str());
    HttpResult result = perform(curl, url, headers);
    curl_slist_free_all(headers);
    return result;
}

HttpResult httpGet(const std::string& url, const std::vector<std::string>& extra) {
    curl_slist* headers = nullptr;
    for (const std::string& h : extra) headers = curl_slist_append(headers, h.c_str());
    HttpResult result = perform(curl_easy_init(), url, headers);
    curl_slist_free_all(headers);
    return result;
}

RawConnection::RawConnection(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On failure fd_ goes back to -1, which the other methods check before using the socket.
    if (connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) close(fd_);
}

bool RawConnection::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error instead of a SIGPIPE that would kill the test process.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
}

// waitMs limits each silence, not the total: every chunk that arrives starts the wait again. Ends
// on silence, close or error, and returns what came until then.
std::string RawConnection::receive(int waitMs) {
    std::string out;
    while (fd_ >= 0) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0) break;
        char buf[4096];
        const ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// Stops as soon as one whole response is in, so a kept-alive connection doesn't cost the full
// wait. Here waitMs limits the total time, and running out returns the partial data.
std::string RawConnection::receiveResponse(int waitMs) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (fd_ >= 0 && std::chrono::steady_clock::now() < deadline) {
        const std::size_t end = out.find("\r\n\r\n");
        if (end != std::string::npos) {
            const std::size_t at = out.find("Content-Length: ");
            // A missing header gives npos, which is not below end, so length is 0. With the blank
            // line at 80 and "Content-Length: 5", the response is complete at 80 + 4 + 5 = 89
            // bytes.
            const std::size_t length = at < end ? std::strtoul(out.c_str() + at + 16, nullptr, 10) : 0;
            if (out.size() >= end + 4 + length) break;
        }
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        char buf[4096];
        const ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// Reads and discards pending data, since the close only shows after it. A reset counts as closed
// too; a connection that was never opened gives false.
bool RawConnection::closedByPeer(int waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (fd_ >= 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char buf[4096];
        const ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) return true;
    }
    return false;
}

MemoryUse memoryOf(pid_t pid) {
    MemoryUse use;
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        // Skips the 6-character label; atol passes over the padding and stops before the unit. If
        // the process is gone, no lines are read and use keeps its defaults.
        if (line.rfind("VmRSS:", 0) == 0) use.rssKiB = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) use.peakKiB = std::atol(line.c_str() + 6);
    }
    return use;
}

// Raises only the soft limit, which needs no privilege up to the hard one. With soft 1024 and hard
// 4096, asking for 2000 succeeds and 5000 returns false, changing nothing.
bool raiseDescriptorLimit(std::size_t n) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur >= n) return true;
    if (limit.rlim_max < n) return false;
    limit.rlim_cur = n;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}
