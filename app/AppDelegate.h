#pragma once

#include <string>

// The application object: runs the launch sequence once, and pauses and resumes the engine as the
// app goes to the background and comes back.
class AppDelegate {
public:
    static AppDelegate& getInstance();

    // Runs the launch sequence, starting with the named scene ("splash" normally). False when the
    // named scene does not exist.
    bool applicationDidFinishLaunching(const std::string& startScene = "splash");
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    // The configuration file to read; empty for the shipped one.
    void setConfigFile(const std::string& path) { configFile_ = path; }
    // Reads it now (the launch does, unless this was called first). False, with the reason in
    // `error`, when the file cannot be used: only a file given on purpose can fail the launch.
    bool loadConfig(std::string* error = nullptr);

private:
    AppDelegate() = default;
    std::string configFile_;
    bool configLoaded_ = false;
};
