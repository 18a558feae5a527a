/*
 * Creates a score description; init stores the id, name and direction, and no score value is kept.
 */
#include "services/levels/Score.h"

namespace levels {

Score* Score::create(const std::string& id, const std::string& name, bool higherIsBetter) {
    return engine::createRef<Score>(id, name, higherIsBetter);
}

bool Score::init(const std::string& id, const std::string& name, bool higherIsBetter) {
    id_ = id;
    name_ = name;
    higherIsBetter_ = higherIsBetter;
    return true;
}

}  // namespace levels
