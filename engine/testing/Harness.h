#pragma once

#include <ctime>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/testing/TouchInjector.h"

namespace engine {

class Node;
class NullRenderer;
class RecordingAudioEngine;

// Runs real scenes headless for tests: a fresh director, a virtual clock, recorded audio, captured
// log lines and a fresh temporary data folder with its own database. One at a time.
class Harness {
public:
    static constexpr std::time_t kDefaultEpoch = 1767225600;  // 2026-01-01 00:00:00 UTC

    explicit Harness(std::time_t epoch = kDefaultEpoch);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    void frames(int n);
    void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }

    // Input in design points.
    TouchInjector& finger() { return finger_; }
    void tap(Vec2 p) { finger_.tap(p); }
    // Taps the centre of the first visible node of that name in the running scene.
    bool tapNode(const std::string& name);
    Node* findVisibleNode(const std::string& name) const;
    void pressBack();

    LogCapture& log() { return log_; }
    RecordingAudioEngine& audio() { return *audio_; }
    NullRenderer& renderer() { return *renderer_; }
    const std::string& dataDir() const { return dataDir_; }
    // Closes and reopens the game database, as a relaunch would.
    void reopenDatabase();
    // Draws the running scene offscreen and writes a PNG; false on failure.
    bool screenshot(const std::string& path, int width = 1920, int height = 1080);

    // Where resources are read from (defaults to the repository's resources/).
    static std::string defaultResourceDir();

private:
    LogCapture log_;
    std::unique_ptr<RecordingAudioEngine> audio_;
    std::unique_ptr<NullRenderer> renderer_;
    TouchInjector finger_;
    std::string dataDir_;
};

}  // namespace engine
