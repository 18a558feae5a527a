#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "services/levels/RecordMission.h"
#include "services/levels/Score.h"

namespace levels {

class Level;
class LevelService;

// A node of the campaign tree: an id, ordered inner worlds, scores, missions and a completion
// flag. Once the tree is handed to a LevelService the flag lives in the database, by id.
class World : public engine::Ref {
public:
    static World* create(const std::string& id);

    const std::string& getId() const { return id_; }

    // Appended after the inner worlds added before.
    void addInnerWorld(World* world);
    // Appends `count` levels, in order, with ids made from this world's id and their place
    // ("worldA_ID_level1"), so the same tree gets the same ids at every launch.
    void addGeneratedLevels(int count);
    int innerWorldCount() const { return static_cast<int>(innerWorlds_.size()); }
    // Null outside 0 .. innerWorldCount() - 1.
    World* innerWorldAt(int index) const;

    void addScore(Score* score);
    const engine::Vector<Score>& getScores() const { return scores_; }
    void addMission(RecordMission* mission);
    const engine::Vector<RecordMission>& getMissions() const { return missions_; }

    bool isCompleted() const;
    void setCompleted(bool completed);

    // This world as a level, or null when it is not one.
    virtual Level* asLevel() { return nullptr; }

protected:
    World() = default;
    bool init(const std::string& id);

private:
    template <class T, class... Args>
    friend T* engine::createRef(Args&&...);
    friend class LevelService;

    std::string id_;
    engine::Vector<World> innerWorlds_;
    engine::Vector<Score> scores_;
    engine::Vector<RecordMission> missions_;
    // Set while the world belongs to a service's tree; until then completion is kept here.
    LevelService* service_ = nullptr;
    bool completedInMemory_ = false;
};

}  // namespace levels
