/*
 * Keeps callbacks by group and name, and delivers answers to them through the main-thread queue.
 * On the desktop, sendMessage() records the message and may trigger a standing answer, which takes
 * the same route: answer() copies and posts, deliverNow() looks up and calls. The callback map has
 * no lock, so registering, removing and delivering belong on the main thread; only answer() is
 * meant for other threads.
 */
#include "engine/platform/JavaBridge.h"

#include <memory>
#include <optional>

#include "engine/base/BoundedRecord.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"

namespace engine {
namespace {
JavaBridge* gInstance = nullptr;

std::string describe(const BridgeParams& params) {
    std::string out;
    for (const auto& [k, v] : params) {
        if (!out.empty()) out += ", ";
        out += k + "=" + v;
    }
    return out;
}
}  // namespace

DesktopJavaBridge& DesktopJavaBridge::shared() {
    static DesktopJavaBridge desktop;
    return desktop;
}

JavaBridge* JavaBridge::getInstance() {
    return gInstance ? gInstance : &DesktopJavaBridge::shared();
}

void JavaBridge::setInstance(JavaBridge* bridge) {
    gInstance = bridge;
}

void DesktopJavaBridge::sendMessage(const std::string& name, const BridgeParams& params) {
    log("java bridge: message %s {%s}", name.c_str(), describe(params).c_str());
    appendBounded(messages_, Message{name, params});
    auto it = standing_.find(name);
    if (it != standing_.end()) answer(it->second.callback, &it->second.params);
}

void JavaBridgeCallbacks::addCallback(const std::string& group, const std::string& name, Callback callback,
                                      Node* target) {
    groups_[group][name] = Entry{std::move(callback), target};
}

void JavaBridgeCallbacks::removeGroup(const std::string& group) {
    groups_.erase(group);
}

bool JavaBridgeCallbacks::hasCallback(const std::string& group, const std::string& name) const {
    auto g = groups_.find(group);
    return g != groups_.end() && g->second.count(name) != 0;
}

void JavaBridgeCallbacks::answer(const std::string& name, const BridgeParams* params) {
    // The caller's parameters may be gone when the queue runs, so they are copied. The optional
    // keeps "none sent" (null) apart from an empty dictionary.
    std::optional<BridgeParams> copy;
    if (params) copy = *params;
    // Looked up when it runs, not now: a group removed in the meantime must not be called. A bridge
    // destroyed before the queue runs (a test's own) simply misses the answer.
    std::weak_ptr<int> alive = alive_;
    MainThreadQueue::getInstance().post([this, alive, name, copy] {
        if (alive.lock()) deliverNow(name, copy ? &*copy : nullptr);
    });
}

int JavaBridgeCallbacks::deliverNow(const std::string& name, const BridgeParams* params) {
    // Collect first: a callback may remove its own group (or others) while we deliver.
    std::vector<std::pair<std::string, Entry>> due;
    // The entries are copied, so a callback that removes its own group does not destroy the
    // function object it is running in.
    for (const auto& [group, entries] : groups_) {
        auto it = entries.find(name);
        if (it != entries.end()) due.emplace_back(group, it->second);
    }
    int delivered = 0;
    for (auto& [group, entry] : due) {
        // Checked again before each call. If groups "a" and "b" both listen and a's callback
        // removes "b", two entries were collected but only one runs, and the target of "b" is not
        // touched.
        if (!hasCallback(group, name)) continue;
        if (entry.callback) entry.callback(entry.target, params);
        // An entry registered with an empty callback counts too, so its answer is not logged as
        // having no listener.
        ++delivered;
    }
    if (delivered == 0) log("java bridge: answer %s has no listener", name.c_str());
    return delivered;
}

void DesktopJavaBridge::setStandingAnswer(const std::string& message, const std::string& callback,
                                          BridgeParams params) {
    standing_[message] = Standing{callback, std::move(params)};
}

int DesktopJavaBridge::count(const std::string& messageName) const {
    int n = 0;
    for (const auto& m : messages_)
        if (m.name == messageName) ++n;
    return n;
}

std::vector<std::string> JavaBridgeCallbacks::groups() const {
    std::vector<std::string> out;
    for (const auto& [group, entries] : groups_)
        if (!entries.empty()) out.push_back(group);
    return out;
}

void DesktopJavaBridge::reset() {
    messages_.clear();
    // Answers already queued still run after this, but find only callbacks registered since.
    forgetCallbacks();
    standing_.clear();
}

}  // namespace engine
