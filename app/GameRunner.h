#pragma once

#include "app/LaunchOptions.h"

class AppDelegate;
namespace engine {
class DesktopApp;
}

// Sets up files, database, clock, audio and drawing for the chosen mode, runs the launch sequence
// and the frame loop; returns the process exit code.
int runGame(const LaunchOptions& options);

// Draws the running scene offscreen at 1920 x 1080 and writes it as PNG.
bool saveScreenshot(const std::string& path);

// Hands the window's background, foreground and focus changes to the application object.
void connectWindowEvents(engine::DesktopApp& window, AppDelegate& app);
