#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace levels {

// A mission met when the watched score reaches a record. It carries no rewards: the campaign
// gives none through missions.
class RecordMission : public engine::Ref {
public:
    static RecordMission* create(const std::string& id, const std::string& name, const std::string& scoreId,
                                 double desiredRecord);

    const std::string& getId() const { return id_; }
    const std::string& getName() const { return name_; }
    const std::string& getScoreId() const { return scoreId_; }
    double getDesiredRecord() const { return desiredRecord_; }

private:
    template <class T, class... Args>
    friend T* engine::createRef(Args&&...);
    RecordMission() = default;
    bool init(const std::string& id, const std::string& name, const std::string& scoreId,
              double desiredRecord);

    std::string id_;
    std::string name_;
    std::string scoreId_;
    double desiredRecord_ = 0;
};

}  // namespace levels
