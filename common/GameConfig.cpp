#include "common/GameConfig.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>

#include "engine/base/BoundedJson.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

// The built-in values equal those shipped in resources/config.json: placeholders, no secrets.
const GameConfig::Key GameConfig::kKeys[] = {
    {"profileServerBaseUrl", &GameConfig::profileServerBaseUrl_, "http://127.0.0.1:8765/"},
    {"profileServerGameId", &GameConfig::profileServerGameId_, "6b6f62617200000000000001"},
    {"moreGamesUrl", &GameConfig::moreGamesUrl_, "https://example.com/kobar/more-games"},
    {"iceAchievementId", &GameConfig::iceAchievementId_, "kobar.achievement.ice"},
    {"idolAchievementId", &GameConfig::idolAchievementId_, "kobar.achievement.idol"},
    {"fireballAchievementId", &GameConfig::fireballAchievementId_, "kobar.achievement.fireball"},
    {"killAchievementId1", &GameConfig::killAchievementId1_, "kobar.achievement.kill1"},
    {"killAchievementId2", &GameConfig::killAchievementId2_, "kobar.achievement.kill2"},
    {"killAchievementId3", &GameConfig::killAchievementId3_, "kobar.achievement.kill3"},
    {"killAchievementId4", &GameConfig::killAchievementId4_, "kobar.achievement.kill4"},
    {"nriDefeatedAchievementId", &GameConfig::nriDefeatedAchievementId_, "kobar.achievement.nri_defeated"},
    {"beninDefeatedAchievementId", &GameConfig::beninDefeatedAchievementId_,
     "kobar.achievement.benin_defeated"},
    {"beninExtraAchievementId", &GameConfig::beninExtraAchievementId_, "kobar.achievement.benin_extra"},
    {"sokotoDefeatedAchievementId", &GameConfig::sokotoDefeatedAchievementId_,
     "kobar.achievement.sokoto_defeated"},
};

GameConfig& GameConfig::getInstance() {
    static GameConfig config;
    return config;
}

GameConfig::GameConfig() {
    reset();
}

void GameConfig::reset() {
    for (const Key& k : kKeys) this->*k.field = k.builtIn;
}

bool GameConfig::load(const std::string& path) {
    auto& files = engine::FileUtils::getInstance();
    if (files.fullPathForFilename(path).empty()) {
        engine::log("GameConfig: cannot find %s; keeping the built-in values", path.c_str());
        return false;
    }
    auto text = files.getContents(path, kMaxBytes);
    if (!text) {
        engine::log("GameConfig: cannot read %s (larger than %zu bytes?); keeping the built-in values",
                    path.c_str(), kMaxBytes);
        return false;
    }
    if (engine::bounded_json::nestingDepth(*text) > kMaxDepth) {
        engine::log("GameConfig: %s nests deeper than %d; keeping the built-in values", path.c_str(),
                    kMaxDepth);
        return false;
    }
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text->data(), text->size());
    if (doc.HasParseError()) {
        engine::log("GameConfig: %s is not valid JSON (%s at byte %zu); keeping the built-in values",
                    path.c_str(), rapidjson::GetParseError_En(doc.GetParseError()), doc.GetErrorOffset());
        return false;
    }
    if (!doc.IsObject()) {
        engine::log("GameConfig: %s is not a JSON object; keeping the built-in values", path.c_str());
        return false;
    }
    // Take every well-formed key; a wrong one is named and keeps its value.
    for (const Key& k : kKeys) {
        const rapidjson::Value* value = engine::bounded_json::member(doc, k.name);
        if (!value) {
            engine::log("GameConfig: %s has no \"%s\"; keeping \"%s\"", path.c_str(), k.name,
                        (this->*k.field).c_str());
            continue;
        }
        if (!value->IsString()) {
            engine::log("GameConfig: \"%s\" in %s is not a string; keeping \"%s\"", k.name, path.c_str(),
                        (this->*k.field).c_str());
            continue;
        }
        this->*k.field = std::string(value->GetString(), value->GetStringLength());
    }
    return true;
}
