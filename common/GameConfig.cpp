#include "common/GameConfig.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>

#include "engine/base/BoundedJson.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/BrowserFrame.h"

// The build names the profile server (on the desktop the local one, on a phone its own or none);
// the shipped file leaves it to the build.
#ifndef KOBAR_PROFILE_SERVER
#define KOBAR_PROFILE_SERVER ""
#endif

// The other built-in values equal those shipped in resources/config.json: placeholders, no secrets.
const GameConfig::Key GameConfig::kKeys[] = {
    {"profileServerBaseUrl", &GameConfig::profileServerBaseUrl_, KOBAR_PROFILE_SERVER, true},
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

GameConfig::GameConfig() {
    reset();
}

void GameConfig::reset() {
    for (const Key& k : kKeys) this->*k.field = k.builtIn;
    // A page built without a server of its own asks the one it came from (./scripts/web --serve
    // puts the profile server behind the page's origin); off a page this stays empty.
    if (profileServerBaseUrl_.empty()) profileServerBaseUrl_ = engine::BrowserFrame::pageFolderAddress();
}

bool GameConfig::load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        else
            engine::log("GameConfig: %s; keeping the built-in values", why.c_str());
        return false;
    };
    auto& files = engine::FileUtils::getInstance();
    if (files.fullPathForFilename(path).empty())
        return fail("cannot find " + path + " (or it is not a file)");
    auto text = files.getContents(path, kMaxBytes);
    if (!text)
        return fail("cannot read " + path + " (unreadable, or larger than " + std::to_string(kMaxBytes) +
                    " bytes)");
    if (engine::bounded_json::nestingDepth(*text) > kMaxDepth)
        return fail(path + " nests deeper than " + std::to_string(kMaxDepth));
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text->data(), text->size());
    if (doc.HasParseError())
        return fail(path + " is not valid JSON (" + rapidjson::GetParseError_En(doc.GetParseError()) +
                    " at byte " + std::to_string(doc.GetErrorOffset()) + ")");
    if (!doc.IsObject()) return fail(path + " is not a JSON object");
    // Take every well-formed key; a wrong one is named and keeps its value.
    for (const Key& k : kKeys) {
        const rapidjson::Value* value = engine::bounded_json::member(doc, k.name);
        if (!value) {
            if (k.fromBuild) continue;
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
