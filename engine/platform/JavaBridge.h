#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

// A parameter dictionary of a bridge message, as the Java side sees it (text keys and values).
using BridgeParams = std::map<std::string, std::string>;

// The message bridge to the app's Java part. The game sends named messages with a parameter
// dictionary ("cacheInterstitial", "showInterstitial", ...), fire and forget; the Java side answers,
// when it answers at all, by naming a callback ("awardPointsForAdView"), which the game has
// registered under a group so that a scene can drop all of its callbacks at once when it goes.
//
// Callbacks run on the main thread. The target is not retained: whoever registers a callback
// removes its group before the target goes away.
class JavaBridge {
public:
    // The target the callback was registered with, and the answer's parameters (null when the
    // Java side sent none).
    using Callback = std::function<void(Node* target, const BridgeParams* params)>;

    virtual ~JavaBridge() = default;

    virtual void sendMessage(const std::string& name, const BridgeParams& params = {}) = 0;
    // A second registration of the same name in the same group replaces the first.
    virtual void addCallback(const std::string& group, const std::string& name, Callback callback,
                             Node* target) = 0;
    virtual void removeGroup(const std::string& group) = 0;
    virtual bool hasCallback(const std::string& group, const std::string& name) const = 0;

    // The process-wide bridge; the desktop one unless another is installed (not owned).
    static JavaBridge* getInstance();
    static void setInstance(JavaBridge* bridge);
};

// What every bridge shares: callbacks registered by group, and the Java side's answers delivered to
// them on the main thread.
class JavaBridgeCallbacks : public JavaBridge {
public:
    void addCallback(const std::string& group, const std::string& name, Callback callback,
                     Node* target) override;
    void removeGroup(const std::string& group) override;
    bool hasCallback(const std::string& group, const std::string& name) const override;

    // The Java side calls back `name`, from any thread: the answer is queued on the main-thread
    // queue and reaches every callback of that name registered when it runs (in the order of their
    // groups' names). An answer nobody listens for is logged and dropped.
    void answer(const std::string& name, const BridgeParams* params = nullptr);
    // Delivers at once instead of through the queue; returns how many callbacks ran.
    int deliverNow(const std::string& name, const BridgeParams* params = nullptr);

    std::vector<std::string> groups() const;

protected:
    void forgetCallbacks() { groups_.clear(); }

private:
    struct Entry {
        Callback callback;
        Node* target = nullptr;
    };
    std::map<std::string, std::map<std::string, Entry>> groups_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Desktop stand-in for the Java side. Every message sent is logged and recorded; a test or an
// input script plays the Java side's answers with answer(), and standing answers can be set up
// for messages the Java side would always answer the same way.
class DesktopJavaBridge : public JavaBridgeCallbacks {
public:
    struct Message {
        std::string name;
        BridgeParams params;
    };

    // The one that getInstance() answers while no other bridge is installed.
    static DesktopJavaBridge& shared();

    void sendMessage(const std::string& name, const BridgeParams& params = {}) override;

    // Whenever `message` is sent, answer with `callback` (and params) as answer() would.
    void setStandingAnswer(const std::string& message, const std::string& callback, BridgeParams params = {});
    void clearStandingAnswers() { standing_.clear(); }

    const std::vector<Message>& messages() const { return messages_; }
    int count(const std::string& messageName) const;
    // Forgets the recorded messages (callbacks and standing answers stay).
    void clearMessages() { messages_.clear(); }
    // Forgets everything: messages, callbacks and standing answers (between tests).
    void reset();

private:
    struct Standing {
        std::string callback;
        BridgeParams params;
    };
    std::vector<Message> messages_;
    std::map<std::string, Standing> standing_;
};

}  // namespace engine
