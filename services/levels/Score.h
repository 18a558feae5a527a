#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace levels {

// A score a world keeps, by id; the game makes one and records nothing in it.
class Score : public engine::Ref {
public:
    static Score* create(const std::string& id, const std::string& name, bool higherIsBetter);

    const std::string& getId() const { return id_; }
    const std::string& getName() const { return name_; }
    bool isHigherBetter() const { return higherIsBetter_; }

private:
    template <class T, class... Args>
    friend T* engine::createRef(Args&&...);
    Score() = default;
    bool init(const std::string& id, const std::string& name, bool higherIsBetter);

    std::string id_;
    std::string name_;
    bool higherIsBetter_ = true;
};

}  // namespace levels
