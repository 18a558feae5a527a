#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/testing/TouchInjector.h"

namespace engine {

// Input scripts drive the real game from outside, one command a line:
//   at FRAME tap X Y | at FRAME drag X1 Y1 X2 Y2 FRAMES | at FRAME tap-node NAME | at FRAME key KEY
//   at FRAME dump | at FRAME screenshot FILE | at FRAME quit
//   at FRAME java NAME [KEY=VALUE ...]   (the app's Java side answers through the bridge callback NAME)
// Blank lines and lines starting with '#' are skipped. Commands of frame F run just before the
// F-th frame step (the first step is frame 0), in the order they were written.
class ScriptRunner {
public:
    struct Command {
        enum class Kind { Tap, Drag, TapNode, Where, Key, Dump, Screenshot, Quit, Java };
        Kind kind;
        std::uint64_t frame;
        Vec2 from, to;
        int frames = 0;
        std::string text;  // node name, key name, file or bridge callback
        std::vector<std::pair<std::string, std::string>> params;  // of a Java answer
        int line = 0;
    };

    // False with "script line N: ..." in `error` for the first bad line; nothing is kept then.
    bool parse(const std::string& text, std::string* error);
    // Reads a file (or anything that reads like one: a pipe, /dev/stdin) of at most kMaxBytes.
    bool load(const std::string& path, std::string* error);

    // A script is written by hand or by a tool: anything larger is a mistake, and is refused before
    // it is read whole (a device that never ends, a log file passed by accident).
    static constexpr std::size_t kMaxBytes = 1 << 20;
    static constexpr std::size_t kMaxLineLength = 1000;

    // Runs what is due before frame `frame`.
    void beforeFrame(std::uint64_t frame);
    bool quitRequested() const { return quit_; }
    // A command that could not be carried out (a node that was not there, a screenshot that failed).
    bool hadFailure() const { return failed_; }
    const std::vector<Command>& commands() const { return commands_; }

    // Where dump lines go (stdout by default), the game's part of a dump, and how to take a picture.
    void setDumpSink(std::function<void(const std::string&)> sink) { dumpSink_ = std::move(sink); }
    void setGameDump(std::function<std::string()> game) { gameDump_ = std::move(game); }
    void setScreenshotter(std::function<bool(const std::string&)> shoot) { screenshot_ = std::move(shoot); }

private:
    void run(const Command& c);
    // Where a player would touch the node the command names: its centre on the screen, in design
    // points. None, with a line and the script failed, when no such node is shown.
    std::optional<Vec2> nodeCentre(const Command& c);

    std::vector<Command> commands_;
    std::size_t next_ = 0;
    bool quit_ = false;
    bool failed_ = false;
    TouchInjector finger_;
    // A drag in progress.
    struct ActiveDrag {
        Vec2 from, to;
        std::uint64_t start = 0;
        int frames = 0;
        bool active = false;
    } drag_;
    std::function<void(const std::string&)> dumpSink_;
    std::function<std::string()> gameDump_;
    std::function<bool(const std::string&)> screenshot_;
};

}  // namespace engine
