/*
 * Runs actions on nodes, holding one entry per target with its action list and pause flag, and
 * steps the unpaused entries on each update call. An entry retains its node, so a node cannot die
 * while its actions run; purgeEmpty gives that reference back once the list is empty. Removing
 * during a step just nulls the slot, which keeps the indexes in update valid until purgeEmpty
 * compacts the lists at the end. Emptied lists go to a spare pool that addAction draws from.
 */
#include "engine/node/ActionManager.h"

#include <algorithm>

#include "engine/node/Action.h"
#include "engine/node/Node.h"

namespace engine {

ActionManager::~ActionManager() {
    removeAllActions();
}

ActionManager::Entry* ActionManager::find(const Node* target) {
    for (auto& e : entries_)
        if (e.target == target) return &e;
    return nullptr;
}

const ActionManager::Entry* ActionManager::find(const Node* target) const {
    for (auto& e : entries_)
        if (e.target == target) return &e;
    return nullptr;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Entry* e = find(target);
    if (!e) {
        target->retain();  // a node with running actions stays alive until they end or are removed
        // The paused argument counts for a new entry alone; a target that already has actions
        // keeps its current flag.
        entries_.push_back(Entry{target, {}, paused});
        e = &entries_.back();
        if (!spareLists_.empty()) {
            e->actions.swap(spareLists_.back());
            spareLists_.pop_back();
        }
    }
    e->actions.emplace_back(action);
    // Started after it is listed, so a lookup by tag from inside the start already finds it.
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& e : entries_) {
        for (auto& a : e.actions) {
            if (a.get() == action) {
                a->stop();
                a.reset();  // the slot is compacted after the frame's step
                // During update the slot stays null, as the loops there walk by index; outside it
                // nothing else would compact, so purge now.
                if (!updating_) purgeEmpty();
                return;
            }
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (auto& a : e->actions)
        if (a) {
            // The copy keeps the action alive through stop(), and the slot is cleared first so a
            // call back into the manager no longer finds it.
            RefPtr<Action> keep = a;
            a.reset();
            keep->stop();
        }
    if (!updating_) purgeEmpty();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (auto& a : e->actions)
        if (a && a->getTag() == tag) {
            RefPtr<Action> keep = a;
            a.reset();
            keep->stop();
            break;
        }
    if (!updating_) purgeEmpty();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Entry* e = find(target);
    if (!e) return nullptr;
    for (auto& a : e->actions)
        if (a && a->getTag() == tag) return a.get();
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Entry* e = find(target);
    if (!e) return 0;
    return static_cast<std::size_t>(
        std::count_if(e->actions.begin(), e->actions.end(), [](auto& a) { return a; }));
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = false;
}

void ActionManager::removeAllActions() {
    // Swapped out so that stop() calling back into the manager meets an empty list, not the one
    // being walked.
    std::vector<Entry> old;
    old.swap(entries_);
    for (auto& e : old) {
        for (auto& a : e.actions)
            if (a) a->stop();
        e.actions.clear();
        e.target->release();
    }
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Entries may be appended while stepping (an action starts another on a new node), so walk by
    // index and re-read the entry after every step.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].paused) continue;
        for (std::size_t j = 0; j < entries_[i].actions.size(); ++j) {
            // Holds the action in case its own step removes it from the slot.
            RefPtr<Action> a = entries_[i].actions[j];
            if (!a) continue;
            a->step(dt);
            if (entries_[i].paused) break;
            // The step may have removed this action, which has then been stopped already;
            // comparing the slot avoids a second stop().
            if (j < entries_[i].actions.size() && entries_[i].actions[j] == a && a->isDone()) {
                entries_[i].actions[j].reset();
                a->stop();
            }
        }
    }
    updating_ = false;
    purgeEmpty();
}

void ActionManager::reserve(std::size_t targets, std::size_t actionsPerTarget) {
    entries_.reserve(targets);
    toRelease_.reserve(targets);
    spareLists_.reserve(targets);
    while (spareLists_.size() < targets) {
        spareLists_.emplace_back();
        spareLists_.back().reserve(actionsPerTarget);
    }
}

void ActionManager::purgeEmpty() {
    // A release below may destroy a node whose clean-up comes back here; it then works on its own
    // (empty) list while this one is being walked.
    std::vector<Node*> releasing;
    releasing.swap(toRelease_);
    for (auto& e : entries_) {
        e.actions.erase(std::remove_if(e.actions.begin(), e.actions.end(), [](auto& a) { return !a; }),
                        e.actions.end());
        if (e.actions.empty()) {
            releasing.push_back(e.target);
            // Moving the list out leaves this one empty, so the erase below still drops the entry.
            if (e.actions.capacity() > 0) spareLists_.push_back(std::move(e.actions));
        }
    }
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [](auto& e) { return e.actions.empty(); }),
        entries_.end());
    // Released last: a node's destructor may touch the action manager.
    for (Node* n : releasing) n->release();
    releasing.clear();
    // Hands the buffer back with its capacity for the next purge.
    if (toRelease_.empty()) toRelease_.swap(releasing);
}

}  // namespace engine
