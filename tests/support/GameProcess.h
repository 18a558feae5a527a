#pragma once

// The real game binary, run from outside as a player's shell would, but hermetically: from a scratch
// folder of the test's own, with its data folder, HOME and configuration in there, so it reaches no
// server, port or folder that the test did not make, whatever else runs on the machine.
#include <filesystem>
#include <regex>
#include <string>

#include "support/Files.h"

namespace kobar::test {

// The shipped configuration naming a profile server in place of the build's: empty for none (the
// game then plays offline and sends nothing), or that of a server the test started.
inline std::string configText(const std::string& profileServerBaseUrl) {
    const std::string shipped =
        engine::test::readFile(std::string(KOBAR_SOURCE_DIR) + "/resources/config.json");
    const std::string rest =
        std::regex_replace(shipped, std::regex(R"re("profileServerBaseUrl": *"[^"]*",?)re"), "");
    const std::size_t open = rest.find('{');
    return rest.substr(0, open + 1) + "\n  \"profileServerBaseUrl\": \"" + profileServerBaseUrl + "\"," +
           rest.substr(open + 1);
}

class GameProcess {
public:
    // Offline: the configuration names no profile server.
    GameProcess() {
        engine::test::writeFile(dir_ / "config.json", configText(""));
        std::filesystem::create_directories(dir_ / "home");
    }

    // Runs build/kobar ARGS in the scratch folder, with --data-dir and --config into it unless ARGS
    // give their own. `env` goes before the program (say "env -u DISPLAY"); stderr joins stdout
    // unless `withStderr` is false, and then goes to path("stderr.txt"). A run that hangs is ended
    // after five minutes.
    engine::test::CommandResult run(const std::string& args, const std::string& env = {},
                                    bool withStderr = true) const {
        std::string own;
        if (args.find("--data-dir") == std::string::npos) own += " --data-dir " + path("data");
        if (args.find("--config") == std::string::npos) own += " --config " + path("config.json");
        const std::string home = path("home");
        const std::string cmd = "cd " + dir_.path().string() + " && env HOME=" + home +
                                " XDG_DATA_HOME=" + home + "/.local/share " + env + " timeout 300 " +
                                KOBAR_BINARY_DIR + "/kobar" + own + " " + args +
                                (withStderr ? " 2>&1" : " 2>" + path("stderr.txt"));
        return engine::test::runCommand(cmd);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

private:
    engine::test::ScratchDir dir_;
};

}  // namespace kobar::test
