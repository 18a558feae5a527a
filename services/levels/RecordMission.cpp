/*
 * Creates a mission from its ids, name and target record; init only stores these values, so
 * comparing a score with the record is left to the caller.
 */
#include "services/levels/RecordMission.h"

namespace levels {

RecordMission* RecordMission::create(const std::string& id, const std::string& name,
                                     const std::string& scoreId, double desiredRecord) {
    return engine::createRef<RecordMission>(id, name, scoreId, desiredRecord);
}

bool RecordMission::init(const std::string& id, const std::string& name, const std::string& scoreId,
                         double desiredRecord) {
    id_ = id;
    name_ = name;
    scoreId_ = scoreId;
    desiredRecord_ = desiredRecord;
    return true;
}

}  // namespace levels
