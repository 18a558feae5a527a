/*
 * Parses a text script into commands sorted by frame and plays them as input, dumps and
 * screenshots while the game runs. load() reads a file and passes it to parse(), which replaces
 * the command list only when every line is good. The main loop then calls beforeFrame() with a
 * rising frame number; it advances a drag in progress and runs the commands that are due. run()
 * depends on checks already made in parse(), such as known key names and drag lengths of at least
 * 1. Failures while playing set a flag and do not stop the script.
 */
#include "engine/testing/ScriptRunner.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "engine/base/DecimalNumber.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/platform/JavaBridge.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/NodeDump.h"

namespace engine {
namespace {
// The keys a script may press by name.
std::optional<EventKeyboard::KeyCode> scriptKey(const std::string& name) {
    using Key = EventKeyboard::KeyCode;
    static const std::pair<const char*, Key> keys[] = {
        {"back", Key::KEY_BACK},
        {"up", Key::KEY_UP_ARROW},
        {"down", Key::KEY_DOWN_ARROW},
        {"left", Key::KEY_LEFT_ARROW},
        {"right", Key::KEY_RIGHT_ARROW},
        {"enter", Key::KEY_ENTER},
        {"space", Key::KEY_SPACE},
        {"1", Key::KEY_1},
        {"2", Key::KEY_2},
        {"3", Key::KEY_3},
        {"4", Key::KEY_4},
    };
    for (const auto& [n, k] : keys)
        if (name == n) return k;
    return std::nullopt;
}
}  // namespace

namespace {

// Reads one word and fails on a missing, malformed or infinite number. A single leading plus is
// dropped, so "+5" reads as 5, while "+-5" and a lone "+" go to the parser unchanged.
bool readNumber(std::istringstream& in, float& out) {
    std::string tok;
    if (!(in >> tok)) return false;
    std::string_view t(tok);
    if (t[0] == '+' && t.size() > 1 && t[1] != '-') t.remove_prefix(1);  // "+5" has always been read
    return parseWholeDecimal(t, out) && std::isfinite(out);
}

// Digits only, since stoull would accept "-1" and wrap it to a huge number. Twelve digits reach at
// most 999999999999, which fits 64 bits, so stoull cannot throw for range.
bool readFrame(std::istringstream& in, std::uint64_t& out) {
    std::string tok;
    if (!(in >> tok) || tok.empty() || tok.size() > 12) return false;
    if (!std::all_of(tok.begin(), tok.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    out = std::stoull(tok);
    return true;
}

}  // namespace

bool ScriptRunner::parse(const std::string& text, std::string* error) {
    // Commands collect here first, so a bad line leaves commands_ and next_ as they were.
    std::vector<Command> parsed;
    std::istringstream lines(text);
    std::string raw;
    int lineNo = 0;
    // `raw` is captured by reference, so the message quotes the line being read at the time of the
    // failure.
    auto fail = [&](const std::string& why) {
        if (error) *error = "script line " + std::to_string(lineNo) + ": " + why + ": \"" + raw + "\"";
        return false;
    };
    while (std::getline(lines, raw)) {
        ++lineNo;
        // Files with CRLF line ends leave a carriage return, which would otherwise count towards
        // the length and show in messages.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (raw.size() > kMaxLineLength) {
            // Shortened to 40 characters because fail() quotes the line.
            raw = raw.substr(0, 40) + "...";
            return fail("longer than " + std::to_string(kMaxLineLength) + " characters");
        }
        std::istringstream in(raw);
        std::string word;
        if (!(in >> word) || word[0] == '#') continue;
        if (word != "at") return fail("expected \"at FRAME COMMAND\"");
        Command c{};
        c.line = lineNo;
        if (!readFrame(in, c.frame)) return fail("bad frame number");
        std::string verb;
        if (!(in >> verb)) return fail("missing command");
        if (verb == "tap") {
            c.kind = Command::Kind::Tap;
            if (!readNumber(in, c.from.x) || !readNumber(in, c.from.y)) return fail("tap needs X Y");
        } else if (verb == "drag") {
            c.kind = Command::Kind::Drag;
            float n = 0;
            if (!readNumber(in, c.from.x) || !readNumber(in, c.from.y) || !readNumber(in, c.to.x) ||
                !readNumber(in, c.to.y) || !readNumber(in, n))
                return fail("drag needs X1 Y1 X2 Y2 FRAMES");
            // The range is tested first so that the cast to int is defined. 2.5 is refused because
            // it casts to 2, and 0 because beforeFrame() divides by this number.
            if (n < 1 || n > 100000 || n != static_cast<float>(static_cast<int>(n)))
                return fail("drag FRAMES must be a whole number from 1");
            c.frames = static_cast<int>(n);
        } else if (verb == "tap-node") {
            c.kind = Command::Kind::TapNode;
            if (!(in >> c.text)) return fail("tap-node needs a NAME");
        } else if (verb == "where") {
            c.kind = Command::Kind::Where;
            if (!(in >> c.text)) return fail("where needs a NAME");
        } else if (verb == "key") {
            c.kind = Command::Kind::Key;
            // Checked now because run() dereferences scriptKey() without testing it.
            if (!(in >> c.text) || !scriptKey(c.text))
                return fail("key takes back, up, down, left, right, enter, space or 1 to 4");
        } else if (verb == "dump") {
            c.kind = Command::Kind::Dump;
        } else if (verb == "screenshot") {
            c.kind = Command::Kind::Screenshot;
            if (!(in >> c.text)) return fail("screenshot needs a FILE");
        } else if (verb == "quit") {
            c.kind = Command::Kind::Quit;
        } else if (verb == "java") {
            c.kind = Command::Kind::Java;
            if (!(in >> c.text)) return fail("java needs the NAME of the callback");
            for (std::string kv; in >> kv;) {
                // Split at the first '=', so "a=b=c" gives key "a" with value "b=c", and "a="
                // gives an empty value. "=x" has no key and is refused. Words end at whitespace,
                // so a value cannot contain a space.
                auto eq = kv.find('=');
                if (eq == std::string::npos || eq == 0)
                    return fail("java parameters are KEY=VALUE, not \"" + kv + "\"");
                c.params.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
            }
        } else {
            return fail("unknown command \"" + verb + "\"");
        }
        // Any word left over after a complete command is an error, so a mistyped line is not half
        // obeyed.
        std::string extra;
        if (in >> extra) return fail("unexpected \"" + extra + "\"");
        parsed.push_back(std::move(c));
    }
    // Lines may be written in any frame order. The sort must be stable, or commands of the same
    // frame could change places.
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const Command& a, const Command& b) { return a.frame < b.frame; });
    commands_ = std::move(parsed);
    next_ = 0;
    return true;
}

bool ScriptRunner::load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::error_code ec;
    // Tested separately because on some systems a folder opens like a file and fails only when
    // read.
    if (std::filesystem::is_directory(path, ec)) return fail("is a folder, not a script");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(std::string("cannot read it: ") + std::strerror(errno));
    // One byte past the cap tells a script that is too large from one that is just full.
    std::string text(kMaxBytes + 1, '\0');
    // A file shorter than the buffer sets the end and fail bits, which is normal here; only bad()
    // means a read error. gcount() then gives the real length, and 1048577 bytes means the cap of
    // 1048576 was passed.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) return fail("cannot read it");
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxBytes) return fail("larger than " + std::to_string(kMaxBytes) + " bytes");
    return parse(text, error);
}

// The drag moves before new commands run, so a command due on its last frame finds the finger
// already lifted. Commands whose frame has passed are still run, late, because the test is "at or
// before" this frame.
void ScriptRunner::beforeFrame(std::uint64_t frame) {
    if (drag_.active) {
        // Steps count from the frame written in the script. A drag at frame 10 over 4 frames
        // presses at 10, is a quarter, half and three quarters of the way at 11, 12 and 13, then
        // moves to the end and lifts at 14. If frames are skipped, min() keeps the point from
        // passing the end.
        auto step = static_cast<int>(frame - drag_.start);
        float t = std::min(1.0f, static_cast<float>(step) / static_cast<float>(drag_.frames));
        Vec2 p = drag_.from + (drag_.to - drag_.from) * t;
        if (step >= drag_.frames) {
            finger_.move(p);
            finger_.up(p);
            drag_.active = false;
        } else {
            finger_.move(p);
        }
    }
    while (next_ < commands_.size() && commands_[next_].frame <= frame) run(commands_[next_++]);
}

// Looks the node up when the command runs, not when the script is parsed, so it may belong to a
// scene opened since. A missing node marks the script failed, and the callers then skip their
// command.
std::optional<Vec2> ScriptRunner::nodeCentre(const Command& c) {
    Node* n = findVisibleNode(Director::getInstance()->getRunningScene(), c.text);
    if (!n) {
        log("script line %d: no visible node named \"%s\" in the running scene", c.line, c.text.c_str());
        failed_ = true;
        return std::nullopt;
    }
    const Size s = n->getContentSize();
    return n->convertToWorldSpace({s.width * 0.5f, s.height * 0.5f});
}

void ScriptRunner::run(const Command& c) {
    auto* d = Director::getInstance();
    switch (c.kind) {
        case Command::Kind::Tap: finger_.tap(c.from); break;
        case Command::Kind::Drag:
            // Only the press happens now; the moves and the release come from later beforeFrame()
            // calls.
            drag_ = {c.from, c.to, c.frame, c.frames, true};
            finger_.down(c.from);
            break;
        case Command::Kind::TapNode:
            if (const std::optional<Vec2> at = nodeCentre(c)) finger_.tap(*at);
            break;
        case Command::Kind::Where: {
            const std::optional<Vec2> found = nodeCentre(c);
            if (!found) break;
            const Vec2 at = *found;
            // Adding 0.5 before the cast rounds positive coordinates to the nearest whole point:
            // 959.6 prints as 960.
            const std::string line = "where " + c.text + " " + std::to_string(static_cast<int>(at.x + 0.5f)) +
                                     " " + std::to_string(static_cast<int>(at.y + 0.5f));
            if (dumpSink_) {
                dumpSink_(line);
            } else {
                std::fprintf(stdout, "%s\n", line.c_str());
                std::fflush(stdout);
            }
            break;
        }
        case Command::Kind::Key:
            // Press and release go out in the same frame, so the key is not held over a frame
            // step.
            d->getEventDispatcher()->dispatchKey(*scriptKey(c.text), true);
            d->getEventDispatcher()->dispatchKey(*scriptKey(c.text), false);
            break;
        case Command::Kind::Dump: {
            // Without a game callback the text is empty and dumpDirector() leaves out the "game"
            // key.
            std::string line = dumpDirector(gameDump_ ? gameDump_() : std::string{});
            if (dumpSink_) {
                dumpSink_(line);
            } else {
                flushLog();  // the log's lines so far come first in a file that has both
                std::fprintf(stdout, "%s\n", line.c_str());
                std::fflush(stdout);
            }
            break;
        }
        case Command::Kind::Screenshot:
            // Having no screenshotter set counts as a failure, just like one that returns false.
            if (!screenshot_ || !screenshot_(c.text)) {
                log("script line %d: could not write screenshot %s", c.line, c.text.c_str());
                failed_ = true;
            }
            break;
        // Only raises the flag: the caller has to poll quitRequested(), and other commands due in
        // this frame still run.
        case Command::Kind::Quit: quit_ = true; break;
        case Command::Kind::Java: {
            // Only the desktop bridge can be made to answer from a script; with any other the cast
            // gives null and the command fails.
            auto* desktop = dynamic_cast<DesktopJavaBridge*>(JavaBridge::getInstance());
            if (!desktop) {
                log("script line %d: the Java side is real here; it cannot be played", c.line);
                failed_ = true;
                break;
            }
            BridgeParams params(c.params.begin(), c.params.end());
            // A command without parameters passes null, not an empty set.
            desktop->answer(c.text, c.params.empty() ? nullptr : &params);
            break;
        }
    }
}

}  // namespace engine
