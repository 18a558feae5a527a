#pragma once

#include <cstddef>
#include <string>

// The values that depend on where the game is deployed: the profile server, the store link
// behind "MoreBtn" and the game-services achievement ids. Read from resources/config.json (or
// the file given with --config); every key left out or unreadable keeps its built-in value. The
// profile server's built-in value is the one the build names (KOBAR_PROFILE_SERVER): the shipped
// file leaves it out, so that a phone built without a server plays offline.
class GameConfig {
public:
    // The built-in values.
    GameConfig();

    // Relative paths go through FileUtils' search paths. False, with nothing changed, when the file
    // cannot be read or is not a JSON object of our keys: the reason goes to `error` when given,
    // else to the log.
    bool load(const std::string& path = kDefaultPath, std::string* error = nullptr);

    const std::string& profileServerBaseUrl() const { return profileServerBaseUrl_; }
    const std::string& profileServerGameId() const { return profileServerGameId_; }
    const std::string& moreGamesUrl() const { return moreGamesUrl_; }
    const std::string& iceAchievementId() const { return iceAchievementId_; }
    const std::string& idolAchievementId() const { return idolAchievementId_; }
    const std::string& fireballAchievementId() const { return fireballAchievementId_; }
    const std::string& killAchievementId1() const { return killAchievementId1_; }
    const std::string& killAchievementId2() const { return killAchievementId2_; }
    const std::string& killAchievementId3() const { return killAchievementId3_; }
    const std::string& killAchievementId4() const { return killAchievementId4_; }
    const std::string& nriDefeatedAchievementId() const { return nriDefeatedAchievementId_; }
    const std::string& beninDefeatedAchievementId() const { return beninDefeatedAchievementId_; }
    const std::string& beninExtraAchievementId() const { return beninExtraAchievementId_; }
    const std::string& sokotoDefeatedAchievementId() const { return sokotoDefeatedAchievementId_; }

    static constexpr const char* kDefaultPath = "config.json";
    static constexpr std::size_t kMaxBytes = 64 * 1024;
    static constexpr int kMaxDepth = 8;

private:
    void reset();

    struct Key {
        const char* name;
        std::string GameConfig::*field;
        const char* builtIn;
        bool fromBuild = false;  // the build gives it: a file need not name it
    };
    static const Key kKeys[];

    std::string profileServerBaseUrl_;
    std::string profileServerGameId_;
    std::string moreGamesUrl_;
    std::string iceAchievementId_;
    std::string idolAchievementId_;
    std::string fireballAchievementId_;
    std::string killAchievementId1_;
    std::string killAchievementId2_;
    std::string killAchievementId3_;
    std::string killAchievementId4_;
    std::string nriDefeatedAchievementId_;
    std::string beninDefeatedAchievementId_;
    std::string beninExtraAchievementId_;
    std::string sokotoDefeatedAchievementId_;
};
