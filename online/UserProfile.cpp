#include "online/UserProfile.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/BoundedJson.h"
#include "engine/base/Log.h"
#include "engine/storage/SettingsStore.h"

namespace bounded_json = engine::bounded_json;

UserProfile::UserProfile(engine::SettingsStore& settings) : settings_(settings) {
    engine::log("creating user profile instance");
    loadData();
}

std::string UserProfile::toDocument() const {
    rapidjson::StringBuffer buffer(nullptr, 256);
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    auto put = [&w](const char* name, const std::string& value) {
        w.Key(name);
        // The explicit length lets a value with an embedded null character be written whole.
        w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    };
    w.StartObject();
    put("id", id_);
    put("userName", userName_);
    put("email", email_);
    // No setter exists for this field, so its value comes from a stored document and is carried
    // through each save.
    put("phoneNo", phoneNo_);
    put("gender", gender_);
    put("firstName", firstName_);
    put("lastName", lastName_);
    put("picture", picture_);
    put("location", location_);
    put("facebookId", facebookId_);
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

void UserProfile::saveData() {
    settings_.setStringForKey(kSettingsKey, toDocument());
    settings_.flush();
}

bool UserProfile::readDocument(std::string_view text) {
    rapidjson::Document doc;
    std::string why;
    if (!bounded_json::parse(doc, text, kMaxDocumentBytes, kMaxDepth, &why)) {
        engine::log("stored user profile ignored: %s", why.c_str());
        return false;
    }
    // This check stands before the first assignment, which is what keeps a refused document from
    // changing half the fields. Presence is enough: {"id":5} passes and leaves id_ empty, and
    // {"id":"7"} sets id_ to 7 and clears the other nine.
    if (!bounded_json::member(doc, "id")) return false;
    // Every member of a document we wrote is a string; anything else reads as empty text.
    constexpr std::size_t kAnyLength = kMaxDocumentBytes;
    id_ = bounded_json::text(doc, "id", kAnyLength);
    userName_ = bounded_json::text(doc, "userName", kAnyLength);
    email_ = bounded_json::text(doc, "email", kAnyLength);
    phoneNo_ = bounded_json::text(doc, "phoneNo", kAnyLength);
    gender_ = bounded_json::text(doc, "gender", kAnyLength);
    firstName_ = bounded_json::text(doc, "firstName", kAnyLength);
    lastName_ = bounded_json::text(doc, "lastName", kAnyLength);
    picture_ = bounded_json::text(doc, "picture", kAnyLength);
    location_ = bounded_json::text(doc, "location", kAnyLength);
    facebookId_ = bounded_json::text(doc, "facebookId", kAnyLength);
    return true;
}

void UserProfile::loadData() {
    engine::log("loading user profile data");
    const std::string stored = settings_.getStringForKey(kSettingsKey, "");
    engine::log("profileString: %s", stored.c_str());
    // On a first launch nothing is stored and the fields stay as they are.
    if (!stored.empty()) readDocument(stored);
    engine::log("after loading user profile data");
}
