#include "app/WebPage.h"

#include <utility>

namespace {
std::function<std::string()>& gameDump() {
    static std::function<std::string()> dump;
    return dump;
}
}  // namespace

void pageDumpsWith(std::function<std::string()> dump) {
    gameDump() = std::move(dump);
}

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/node/Node.h"
#include "engine/platform/BrowserFrame.h"
#include "engine/platform/BrowserStorage.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/Database.h"
#include "engine/testing/NodeDump.h"

void pageGameEnded(int code) {
    engine::BrowserFrame::tellPage("GameEnded", code);
}

// The scene stack, the running scene's tree and the game's state as one JSON line, as a script's
// "dump" writes it: for the page's tests, which find buttons by name in it. Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pageDump() {
    static std::string line;
    line = engine::dumpDirector(gameDump() ? gameDump()() : std::string("{}"));
    return line.c_str();
}

// How far the browser's copy of the save has come: the database's commits, those the last copy
// written holds, and why the last copy failed. Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pageSaveState() {
    static std::string state;
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.StartObject();
    w.Key("keeping");
    w.Bool(engine::BrowserStorage::isKeeping());
    w.Key("commits");
    w.Uint64(engine::Database::getInstance().commits());
    w.Key("kept");
    w.Uint64(engine::BrowserStorage::savedCommits());
    w.Key("problem");
    const std::string& problem = engine::BrowserStorage::problem();
    w.String(problem.data(), static_cast<rapidjson::SizeType>(problem.size()));
    w.EndObject();
    state = buf.GetString();
    return state.c_str();
}

// Where the first visible node of that name is, in design points ("X Y", origin bottom-left), as a
// script's tap-node finds it; empty when there is none. Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pageNodeCentre(const char* name) {
    static std::string at;
    at.clear();
    engine::Node* n = engine::findVisibleNode(engine::Director::getInstance()->getRunningScene(), name);
    if (!n) return at.c_str();
    const engine::Size s = n->getContentSize();
    const engine::Vec2 p = n->convertToWorldSpace({s.width * 0.5f, s.height * 0.5f});
    at = std::to_string(p.x) + " " + std::to_string(p.y);
    return at.c_str();
}
#else
void pageGameEnded(int) {}
#endif
