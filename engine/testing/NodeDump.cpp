/*
 * Turns the live node tree into JSON and looks up nodes in it by name. dumpDirector() writes the
 * frame count, the scene stack and the running scene, and hands the tree to writeNode(), which
 * calls itself for the children. Type names come from runtime type information, so node classes
 * need no registration.
 */
#include "engine/testing/NodeDump.h"

#include <cxxabi.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <cstdlib>
#include <typeinfo>

#include "engine/base/Clock.h"
#include "engine/node/Node.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void writeNode(Writer& w, const Node& n) {
    w.StartObject();
    w.Key("type");
    w.String(typeNameOf(n).c_str());
    w.Key("name");
    w.String(n.getName().c_str());
    w.Key("tag");
    w.Int(n.getTag());
    w.Key("visible");
    w.Bool(n.isVisible());
    w.Key("x");
    w.Double(static_cast<double>(n.getPositionX()));
    w.Key("y");
    w.Double(static_cast<double>(n.getPositionY()));
    // Only a disabled widget says so: a button that looks there but does not answer.
    if (auto* widget = dynamic_cast<const ui::Widget*>(&n); widget && !widget->isEnabled()) {
        w.Key("enabled");
        w.Bool(false);
    }
    std::string text = n.getDumpText();
    if (!text.empty()) {
        w.Key("text");
        w.String(text.c_str());
    }
    if (n.getChildrenCount() > 0) {
        w.Key("children");
        w.StartArray();
        for (Node* c : n.getChildren()) writeNode(w, *c);
        w.EndArray();
    }
    w.EndObject();
}

}  // namespace

// typeid on a reference gives the type of the actual object, so a subclass is named as itself.
// "engine::ui::Button" becomes "Button".
std::string typeNameOf(const Node& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // __cxa_demangle allocates its result with malloc, so it is freed here once copied; freeing
    // null after a failure does nothing.
    std::free(demangled);
    auto pos = name.rfind("::");
    if (pos != std::string::npos) name = name.substr(pos + 2);
    return name;
}

// A bare Scene whose first child is a DefenderMain is named "DefenderMain"; one without children
// stays "Scene", and a subclass keeps its own name.
std::string sceneName(const Scene& s) {
    std::string own = typeNameOf(s);
    if (own == "Scene" && s.getChildrenCount() > 0) return typeNameOf(*s.getChildren().front());
    return own;
}

std::string dumpDirector(const std::string& game) {
    auto* d = Director::getInstance();
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartObject();
    w.Key("frame");
    w.Uint64(d->getTotalFrames());
    w.Key("scenes");
    w.StartArray();
    for (Scene* s : d->getSceneStack()) w.String(sceneName(*s).c_str());
    w.EndArray();
    w.Key("running");
    if (Scene* r = d->getRunningScene()) {
        w.String(sceneName(*r).c_str());
        w.Key("tree");
        writeNode(w, *r);
    } else {
        // A value must follow the "running" key, so null stands in when no scene runs, and "tree"
        // is left out.
        w.Null();
    }
    if (!game.empty()) {
        w.Key("game");
        // The text is inserted as it stands, so the caller must pass valid JSON or the whole line
        // becomes invalid.
        w.RawValue(game.c_str(), game.size(), rapidjson::kObjectType);
    }
    w.EndObject();
    return buf.GetString();
}

// The root itself is not compared. All direct children are tried before any is entered, so a
// matching second child wins over a match nested inside the first.
Node* findVisibleNode(Node* root, const std::string& name) {
    if (!root || !root->isVisible()) return nullptr;
    for (Node* c : root->getChildren())
        if (c->isVisible() && c->getName() == name) return c;
    for (Node* c : root->getChildren())
        if (Node* n = findVisibleNode(c, name)) return n;
    return nullptr;
}

}  // namespace engine
