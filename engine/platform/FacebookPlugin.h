#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

using GraphParams = std::map<std::string, std::string>;

enum class GraphMethod { Get, Post, Delete };

const char* toString(GraphMethod method);

// The Facebook client plugin: sign-in with a permissions string, sign-out, the logged-in test and
// Graph requests. Results come back on the main thread with a result code (0 is success) and a
// text (a message for sign-in, the answer's JSON for a Graph request).
class FacebookPlugin {
public:
    using LoginCallback = std::function<void(int resultCode, const std::string& message)>;
    using GraphCallback = std::function<void(int resultCode, const std::string& result)>;

    virtual ~FacebookPlugin() = default;

    virtual void login(const std::string& permissions, LoginCallback callback) = 0;
    virtual void logout() = 0;
    virtual bool isLoggedIn() const = 0;
    virtual void api(const std::string& path, GraphMethod method, const GraphParams& params,
                     GraphCallback callback) = 0;

    // The process-wide plugin; the desktop one unless another is installed (not owned).
    static FacebookPlugin* getInstance();
    static void setInstance(FacebookPlugin* plugin);
};

// Desktop stand-in: there is no Facebook here. Every call is logged and recorded; a sign-in and each
// Graph request wait until a test or a script answers them (answerLogin, answerGraph), or are answered
// at once by a standing answer. Answers go through the main-thread queue, as on the phone.
class DesktopFacebookPlugin : public FacebookPlugin {
public:
    struct GraphRequest {
        std::string path;
        GraphMethod method = GraphMethod::Get;
        GraphParams params;
    };

    // The one getInstance() answers while no other plugin is installed.
    static DesktopFacebookPlugin& shared();

    void login(const std::string& permissions, LoginCallback callback) override;
    void logout() override;
    bool isLoggedIn() const override { return loggedIn_; }
    void api(const std::string& path, GraphMethod method, const GraphParams& params,
             GraphCallback callback) override;

    // Answers the oldest sign-in still waiting; code 0 signs the player in. False when none waits.
    bool answerLogin(int resultCode, const std::string& message = {});
    // Answers the oldest Graph request still waiting. False when none waits.
    bool answerGraph(int resultCode, const std::string& result);
    // From now on every sign-in, or every Graph request for `path`, is answered at once like this.
    void setStandingLoginAnswer(int resultCode, const std::string& message = {});
    void setStandingGraphAnswer(const std::string& path, int resultCode, const std::string& result);
    // Signs the player in or out without a sign-in exchange (tests).
    void setLoggedIn(bool loggedIn) { loggedIn_ = loggedIn; }

    const std::vector<std::string>& loginPermissions() const { return loginPermissions_; }
    const std::vector<GraphRequest>& graphRequests() const { return graphRequests_; }
    int logoutCount() const { return logouts_; }
    std::size_t pendingLogins() const { return pendingLogins_.size(); }
    std::size_t pendingGraphRequests() const { return pendingGraph_.size(); }

    // Forgets everything: calls, waiting requests, standing answers, the signed-in state.
    void reset();

private:
    struct Answer {
        int code = 0;
        std::string text;
    };
    void deliverLogin(LoginCallback callback, Answer answer);
    void deliverGraph(GraphCallback callback, Answer answer);

    bool loggedIn_ = false;
    std::vector<std::string> loginPermissions_;
    std::vector<GraphRequest> graphRequests_;
    int logouts_ = 0;
    std::deque<LoginCallback> pendingLogins_;
    std::deque<GraphCallback> pendingGraph_;
    std::unique_ptr<Answer> standingLogin_;
    std::map<std::string, Answer> standingGraph_;
    // Answers queued before a reset() must not reach a plugin state they were not meant for.
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace engine
