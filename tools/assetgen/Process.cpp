/*
 * Starts external programs without a shell, waits for them and turns a failure into one readable
 * message; it can also look a program up on PATH. runProgram sends the child's stderr to a
 * temporary file and reads it back only after a failure. haveProgram starts nothing, and the two
 * share no state.
 */
#include "Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace assetgen {

bool runProgram(const std::vector<std::string>& argv, std::string& error) {
    std::string commandLine;
    for (const auto& a : argv) commandLine += (commandLine.empty() ? "" : " ") + a;
    if (argv.empty()) {
        error = "empty command";
        return false;
    }
    char errTemplate[] = "/tmp/assetgen-stderr-XXXXXX";
    int errFd = mkstemp(errTemplate);
    if (errFd < 0) {
        error = "cannot make a temporary file for " + commandLine;
        return false;
    }
    // The name goes at once, but the file lives while a descriptor is open, so no return path has
    // to delete it. Unlike a pipe, it has no small buffer that could fill and block the child
    // while the parent waits.
    unlink(errTemplate);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);

    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself and does not set errno, hence strerror(rc).
    if (rc != 0) {
        close(errFd);
        error = commandLine + ": cannot start (" + std::strerror(rc) + ")";
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok) {
        std::string text;
        // The child wrote through a duplicate of this descriptor, and both share one offset, which
        // now stands after the text.
        lseek(errFd, 0, SEEK_SET);
        char buf[4096];
        ssize_t n = 0;
        while ((n = read(errFd, buf, sizeof buf)) > 0 && text.size() < 16384)
            text.append(buf, static_cast<size_t>(n));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        error = commandLine + ": " +
                (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                   : std::string("killed")) +
                (text.empty() ? "" : "\n  " + text);
    }
    close(errFd);
    return ok;
}

bool haveProgram(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= lets a trailing colon yield one last empty entry, which, like any empty PATH entry,
    // means the current directory.
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string dir = p.substr(start, end - start);
        if (dir.empty()) dir = ".";
        std::string full = dir + "/" + program;
        if (access(full.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace assetgen
