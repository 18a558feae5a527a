#pragma once

#include <cstddef>
#include <vector>

#include "engine/action/Action.h"
#include "engine/base/RefPtr.h"

namespace engine {

class Action;
class Node;

// Steps every running action once a frame, targets in the order their first action was added,
// a target's actions in the order they were added.
class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
    ~ActionManager();

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void removeAllActions();

    void update(float dt);

private:
    struct Entry {
        Node* target;  // retained while it has actions
        std::vector<RefPtr<Action>> actions;
        bool paused = false;
    };
    Entry* find(const Node* target);
    const Entry* find(const Node* target) const;
    void purgeEmpty();

    std::vector<Entry> entries_;
    bool updating_ = false;
};

}  // namespace engine
