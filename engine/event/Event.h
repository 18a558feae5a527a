#pragma once

#include <string>
#include <string_view>

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Event : public Ref {
public:
    enum class Type { Touch, Keyboard, Custom, Controller, Scroll };
    explicit Event(Type t) : type_(t) {}
    Type getType() const { return type_; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    // The node of the listener being called (scene-graph listeners), else null.
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* n) { currentTarget_ = n; }

private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

class EventCustom : public Event {
public:
    // Keeps its own copy of the name.
    explicit EventCustom(std::string name) : Event(Type::Custom), owned_(std::move(name)), owns_(true) {}
    // Refers to the caller's name, which must outlive the event: the dispatcher's events live for
    // one dispatch, and a copy of a long name would cost a heap block per event.
    struct BorrowName {};
    EventCustom(BorrowName, std::string_view name) : Event(Type::Custom), borrowed_(name) {}

    std::string_view getEventName() const { return owns_ ? std::string_view(owned_) : borrowed_; }
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

private:
    std::string owned_;
    std::string_view borrowed_;
    bool owns_ = false;
    void* userData_ = nullptr;
};

}  // namespace engine
