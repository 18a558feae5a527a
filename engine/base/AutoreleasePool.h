#pragma once

#include <vector>

namespace engine {

class Ref;

// Holds the references handed over by autorelease() until the end of the frame, when the main
// loop drains it.
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();
    void addObject(Ref* object);
    void clear();
    bool contains(const Ref* object) const;
    std::size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

}  // namespace engine
