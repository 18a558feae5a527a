#pragma once

#include <map>
#include <string>

#include "engine/base/RefPtr.h"
#include "services/levels/Level.h"
#include "services/levels/World.h"

namespace engine {
class Database;
}

namespace levels {

// Holds the campaign tree and remembers, in the game's database ("level_completion"), which
// worlds are completed, by world id.
class LevelService {
public:
    // The completion kept in `db`; declares its table there.
    explicit LevelService(engine::Database& db);
    ~LevelService();
    LevelService(const LevelService&) = delete;
    LevelService& operator=(const LevelService&) = delete;

    // The root becomes the main world. A later call replaces the tree (completion stays stored).
    void initialize(World* root);
    World* getMainWorld() const { return root_.get(); }
    // Any world of the tree by id, the root included; null when none.
    World* worldById(const std::string& id) const;

    bool isCompleted(const std::string& worldId);
    void setCompleted(const std::string& worldId, bool completed);

    static constexpr const char* kTableName = "level_completion";

private:
    friend class World;
    void attach(World* world);
    void detach(World* world);

    engine::Database& db_;
    engine::RefPtr<World> root_;
    std::map<std::string, World*> byId_;
};

}  // namespace levels
