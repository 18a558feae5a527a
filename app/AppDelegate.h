#pragma once

#include <string>

// The application object: runs the launch sequence once, and pauses and resumes the engine as the
// app goes to the background and comes back. A battle the player turned away from waits for them:
// it is paused, with its pause panel, when the window loses focus and when the app comes back.
class AppDelegate {
public:
    static AppDelegate& getInstance();

    // Runs the launch sequence, starting with the named scene ("splash" normally). False when the
    // named scene does not exist.
    bool applicationDidFinishLaunching(const std::string& startScene = "splash");
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidLoseFocus();
    // The configuration file read at launch; empty for the shipped one.
    void setConfigFile(const std::string& path) { configFile_ = path; }

private:
    AppDelegate() = default;
    static void holdRunningBattle();
    std::string configFile_;
};
