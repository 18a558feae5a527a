/*
 * Holds one bearer secret in memory and mirrors it in the settings store as a small JSON object
 * naming its issuer. The constructor reads it back, take() replaces it and headers() turns it into
 * a request header. Both ways in go through isSecretForm(), so secret_ is either empty or well
 * formed.
 */
#include "online/ServerSecret.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/BoundedJson.h"
#include "engine/base/Log.h"
#include "engine/storage/SettingsStore.h"

namespace bounded_json = engine::bounded_json;

ServerSecret::ServerSecret(engine::SettingsStore& settings, std::string server)
    : settings_(settings), server_(std::move(server)) {
    const std::string stored = settings_.getStringForKey(kSettingsKey);
    if (stored.empty()) return;
    rapidjson::Document doc;
    if (!bounded_json::parse(doc, stored, 4096, 2) || !doc.IsObject()) {
        engine::log("drelko profile manager: the stored server secret is unreadable; left alone");
        return;
    }
    const std::string issuer = bounded_json::text(doc, "server", 2048);
    const std::string secret = bounded_json::text(doc, "secret", 128);
    // A secret of another server stays where it is, unsent: the configuration may point back there.
    if (issuer == server_ && isSecretForm(secret)) secret_ = secret;
}

// Exactly 64 lowercase hex digits: 63 digits or a single 'A' is refused. No space, quote or line
// break can therefore reach the Authorization line.
bool ServerSecret::isSecretForm(const std::string& text) {
    if (text.size() != 64) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool ServerSecret::take(const std::string& secret) {
    if (!isSecretForm(secret)) {
        if (!secret.empty()) engine::log("drelko profile manager: a secret that is not one was ignored");
        return false;
    }
    // The new document overwrites whatever the key held, including a secret kept for another
    // server. The flush makes it last beyond this run.
    secret_ = secret;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("server");
    w.String(server_.data(), static_cast<rapidjson::SizeType>(server_.size()));
    w.Key("secret");
    w.String(secret_.data(), static_cast<rapidjson::SizeType>(secret_.size()));
    w.EndObject();
    settings_.setStringForKey(kSettingsKey, std::string(buffer.GetString(), buffer.GetSize()));
    settings_.flush();
    return true;
}

std::vector<std::string> ServerSecret::headers() const {
    if (secret_.empty()) return {};
    return {"Authorization: Bearer " + secret_};
}
