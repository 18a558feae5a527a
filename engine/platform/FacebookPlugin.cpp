/*
 * Stands in for Facebook sign-in and graph calls on the desktop by recording each request and
 * answering it from prepared data. A request with a standing answer is answered at once; otherwise
 * its callback waits in a queue until answerLogin or answerGraph supplies a result. Either way the
 * callback is run from a task posted to the main thread queue, not from inside the request. Posted
 * tasks carry a weak reference to the current generation, which reset() replaces to cancel them.
 */
#include "engine/platform/FacebookPlugin.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"

namespace engine {
namespace {
FacebookPlugin* gInstance = nullptr;

std::string describe(const GraphParams& params) {
    std::string out;
    for (const auto& [k, v] : params) {
        if (!out.empty()) out += ", ";
        out += k + "=" + v;
    }
    return out;
}
}  // namespace

const char* toString(GraphMethod method) {
    switch (method) {
        case GraphMethod::Get: return "GET";
        case GraphMethod::Post: return "POST";
        case GraphMethod::Delete: return "DELETE";
    }
    return "?";
}

FacebookPlugin* FacebookPlugin::getInstance() {
    // The desktop plugin is not built here while another one is installed.
    return gInstance ? gInstance : &DesktopFacebookPlugin::shared();
}

void FacebookPlugin::setInstance(FacebookPlugin* plugin) {
    gInstance = plugin;
}

DesktopFacebookPlugin& DesktopFacebookPlugin::shared() {
    static DesktopFacebookPlugin desktop;
    return desktop;
}

void DesktopFacebookPlugin::deliverLogin(LoginCallback callback, Answer answer) {
    std::weak_ptr<int> generation = generation_;
    MainThreadQueue::getInstance().post([this, generation, callback = std::move(callback), answer] {
        // Tested before anything touches this: the token expires on reset() and when the plugin is
        // destroyed.
        if (generation.expired()) return;
        // Set before the callback runs, so the callback sees the new state. A nonzero code leaves
        // an earlier sign-in as it was.
        if (answer.code == 0) loggedIn_ = true;
        log("facebook: sign-in answered with code %d", answer.code);
        if (callback) callback(answer.code, answer.text);
    });
}

void DesktopFacebookPlugin::deliverGraph(GraphCallback callback, Answer answer) {
    std::weak_ptr<int> generation = generation_;
    MainThreadQueue::getInstance().post([generation, callback = std::move(callback), answer] {
        if (generation.expired()) return;
        if (callback) callback(answer.code, answer.text);
    });
}

void DesktopFacebookPlugin::login(const std::string& permissions, LoginCallback callback) {
    log("facebook: sign-in asked with permissions \"%s\" (desktop)", permissions.c_str());
    loginPermissions_.push_back(permissions);
    if (standingLogin_) {
        deliverLogin(std::move(callback), *standingLogin_);
        return;
    }
    pendingLogins_.push_back(std::move(callback));
}

void DesktopFacebookPlugin::logout() {
    log("facebook: signed out (desktop)");
    loggedIn_ = false;
    ++logouts_;
}

void DesktopFacebookPlugin::api(const std::string& path, GraphMethod method, const GraphParams& params,
                                GraphCallback callback) {
    log("facebook: graph %s %s {%s} (desktop)", toString(method), path.c_str(), describe(params).c_str());
    graphRequests_.push_back({path, method, params});
    // Matched on the exact path alone; method and parameters are recorded but do not affect which
    // answer is chosen.
    auto it = standingGraph_.find(path);
    if (it != standingGraph_.end()) {
        deliverGraph(std::move(callback), it->second);
        return;
    }
    pendingGraph_.push_back(std::move(callback));
}

// Answers the oldest waiting sign-in: with two pending, the first call serves the first request.
// With none pending it returns false and the answer is not kept for later.
bool DesktopFacebookPlugin::answerLogin(int resultCode, const std::string& message) {
    if (pendingLogins_.empty()) return false;
    LoginCallback callback = std::move(pendingLogins_.front());
    pendingLogins_.pop_front();
    deliverLogin(std::move(callback), Answer{resultCode, message});
    return true;
}

bool DesktopFacebookPlugin::answerGraph(int resultCode, const std::string& result) {
    if (pendingGraph_.empty()) return false;
    GraphCallback callback = std::move(pendingGraph_.front());
    pendingGraph_.pop_front();
    deliverGraph(std::move(callback), Answer{resultCode, result});
    return true;
}

void DesktopFacebookPlugin::setStandingLoginAnswer(int resultCode, const std::string& message) {
    // Serves sign-ins asked from now on, until reset(); those already pending still need
    // answerLogin.
    standingLogin_ = std::make_unique<Answer>(Answer{resultCode, message});
}

void DesktopFacebookPlugin::setStandingGraphAnswer(const std::string& path, int resultCode,
                                                   const std::string& result) {
    standingGraph_[path] = Answer{resultCode, result};
}

void DesktopFacebookPlugin::reset() {
    loggedIn_ = false;
    loginPermissions_.clear();
    graphRequests_.clear();
    logouts_ = 0;
    pendingLogins_.clear();
    pendingGraph_.clear();
    standingLogin_.reset();
    standingGraph_.clear();
    // Dropping the old token expires the weak references in tasks posted but not yet run, so their
    // callbacks are never called.
    generation_ = std::make_shared<int>(0);
}

}  // namespace engine
