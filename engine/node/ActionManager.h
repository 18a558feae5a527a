#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/node/Action.h"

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
    // Room for this many targets with actions at once, each with a few, so that running actions
    // during play allocates nothing (a game with pools calls it when it builds them).
    void reserve(std::size_t targets, std::size_t actionsPerTarget = 4);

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
    // Emptied action lists of targets that had their last action end, kept with their capacity for
    // the next target that gets one.
    std::vector<std::vector<RefPtr<Action>>> spareLists_;
    std::vector<Node*> toRelease_;
    bool updating_ = false;
};

}  // namespace engine
