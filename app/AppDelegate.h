#pragma once

#include <string>
#include <utility>
#include <vector>

class Game;

// The application object: runs the launch sequence of its game once, and pauses and resumes the
// engine as the app goes to the background and comes back. A battle the player turned away from
// waits for them: it is paused, with its pause panel, when the window loses focus and when the app
// comes back. The runner makes one for the game it runs.
class AppDelegate {
public:
    explicit AppDelegate(Game& game) : game_(game) {}
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The certificate authorities https trusts, among the resources (a phone's build puts Debian's
    // bundle there; see docs/android.md). Read at launch when present.
    static constexpr const char* kCaBundle = "cacert.pem";

    // Runs the launch sequence, starting with the named scene ("splash" normally). False when the
    // named scene does not exist.
    bool applicationDidFinishLaunching(const std::string& startScene = "splash");
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidLoseFocus();
    // Makes what the player has earned survive a power cut: a save that could not be written is
    // tried again, and the journal is folded into the main file and synced. The one place for it:
    // called when the app goes to the background and at exit.
    void saveCheckpoint();
    // The configuration file to read; empty for the shipped one.
    void setConfigFile(const std::string& path) { configFile_ = path; }
    // The level the launch makes present, as a returning player who has beaten the ones before it;
    // 0 keeps the save's own.
    void setStartLevel(int world, int level) {
        startWorld_ = world;
        startLevel_ = level;
    }
    // And the upgrade indices such a player holds: (thing, index) with the ladder's thing names.
    void setStartUpgrades(std::vector<std::pair<std::string, int>> upgrades) {
        startUpgrades_ = std::move(upgrades);
    }
    // Reads it now (the launch does, unless this was called first). False, with the reason in
    // `error`, when the file cannot be used: only a file given on purpose can fail the launch.
    bool loadConfig(std::string* error = nullptr);

private:
    static void holdRunningBattle();
    void giveStartUpgrades();

    Game& game_;
    std::string configFile_;
    int startWorld_ = 0;
    int startLevel_ = 0;
    std::vector<std::pair<std::string, int>> startUpgrades_;
    bool configLoaded_ = false;
};
