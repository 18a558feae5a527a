#pragma once

#include <string>
#include <vector>

namespace engine {
class SettingsStore;
}

// The secret the profile server issued for the player's account, which is what lets this device act
// for it. Kept in the save beside the profile, under its own key (so the profile's document and the
// line that logs it never hold it), with the address of the server that issued it: it is sent only
// there, and nothing is sent to a server that issued none.
class ServerSecret {
public:
    ServerSecret(engine::SettingsStore& settings, std::string server);

    // Empty when this server issued none.
    const std::string& get() const { return secret_; }
    // Keeps (and saves at once) a secret the server just issued. False, changing nothing, for a
    // text that is not one: an answer cannot put anything else into a header.
    bool take(const std::string& secret);
    // The header lines that carry it: none without a secret.
    std::vector<std::string> headers() const;

    static constexpr const char* kSettingsKey = "ProfileServerSecret";
    static bool isSecretForm(const std::string& text);

private:
    engine::SettingsStore& settings_;
    std::string server_;
    std::string secret_;
};
