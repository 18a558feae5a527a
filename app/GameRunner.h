#pragma once

#include "app/LaunchOptions.h"

// Sets up files, database, clock, audio and drawing for the chosen mode, runs the launch sequence
// and the frame loop; returns the process exit code.
int runGame(const LaunchOptions& options);

namespace engine {
class DesktopApp;
}
// Hands the window's trips to the background and back to the application object, on the game's
// thread: it pauses and saves, then resumes.
void connectAppLifecycle(engine::DesktopApp& window);

// Draws the running scene offscreen at 1920 x 1080 and writes it as PNG.
bool saveScreenshot(const std::string& path);
