/*
 * Builds the tree of worlds and tracks the state of playable levels. A world attached to a service
 * reads and writes its completion there by id; one without a service uses a flag in memory. Worlds
 * added to an attached parent are attached at once, so a tree can grow after the service was
 * initialised.
 */
#include "services/levels/World.h"

#include "engine/base/Log.h"
#include "services/levels/Level.h"
#include "services/levels/LevelService.h"

namespace levels {

World* World::create(const std::string& id) {
    return engine::createRef<World>(id);
}

bool World::init(const std::string& id) {
    id_ = id;
    return true;
}

void World::addInnerWorld(World* world) {
    if (!world) return;
    if (world == this) {
        engine::log("levels: world %s cannot hold itself", id_.c_str());
        return;
    }
    innerWorlds_.pushBack(world);
    if (service_) service_->attach(world);
}

void World::addGeneratedLevels(int count) {
    for (int i = 0; i < count; ++i) {
        // Numbering continues from the inner worlds already there, whatever their kind: a world w
        // holding two gets w_level3 and w_level4 for a count of 2.
        std::string id = id_ + "_level" + std::to_string(innerWorldCount() + 1);
        Level* level = Level::create(id);
        if (level) addInnerWorld(level);
    }
}

World* World::innerWorldAt(int index) const {
    if (index < 0 || index >= innerWorldCount()) return nullptr;
    return innerWorlds_[static_cast<std::size_t>(index)];
}

void World::addScore(Score* score) {
    scores_.pushBack(score);
}

void World::addMission(RecordMission* mission) {
    missions_.pushBack(mission);
}

bool World::isCompleted() const {
    // Attaching copies nothing between the two places, so the answer can change when a world joins
    // or leaves a service.
    return service_ ? service_->isCompleted(id_) : completedInMemory_;
}

void World::setCompleted(bool completed) {
    if (service_)
        service_->setCompleted(id_, completed);
    else
        completedInMemory_ = completed;
}

Level* Level::create(const std::string& id) {
    return engine::createRef<Level>(id);
}

void Level::start() {
    state_ = State::Running;
}

void Level::pause() {
    // Pausing an idle or ended level changes nothing, so a late pause cannot reopen a finished
    // battle.
    if (state_ == State::Running) state_ = State::Paused;
}

void Level::end(bool completed) {
    if (state_ != State::Running && state_ != State::Paused)
        engine::log("levels: level %s ended without running", getId().c_str());
    // A win is recorded even so: losing a finished battle to a missed start would be worse.
    state_ = State::Ended;
    if (completed) setCompleted(true);
}

}  // namespace levels
