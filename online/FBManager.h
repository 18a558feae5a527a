#pragma once

namespace engine {
class FacebookPlugin;
}
class DrelkoProfileManager;

// Facebook for the game: sign-in (which brings the player's details to the profile server),
// sign-out, and the like of the game's page through a static call into the app's Java part.
class FBManager {
public:
    // Signs in through `plugin` (null: the process-wide Facebook plugin) and brings the details to
    // the player's profile through `profileManager`.
    explicit FBManager(DrelkoProfileManager* profileManager, engine::FacebookPlugin* plugin = nullptr)
        : plugin_(plugin), profileManager_(profileManager) {}
    virtual ~FBManager();
    FBManager(const FBManager&) = delete;
    FBManager& operator=(const FBManager&) = delete;

    void init() {}
    // Signs in with kPermissions. On success the profile client fetches the player's details, then
    // "FB_LOGIN_COMPLETE_EVENT" is dispatched; a failed sign-in does neither.
    void login();
    void logout();
    // Calls the Java side's "fbLike"; when the class or the method cannot be found nothing happens.
    void like();

    // Tests point these elsewhere; a null plugin is the process-wide one.
    void setPlugin(engine::FacebookPlugin* plugin) { plugin_ = plugin; }
    void setProfileManager(DrelkoProfileManager* manager) { profileManager_ = manager; }

    static constexpr const char* kPermissions =
        "email,user_location,user_likes,publish_actions, publish_stream";
    static constexpr const char* kLoginCompleteEvent = "FB_LOGIN_COMPLETE_EVENT";
    static constexpr const char* kActivityClass = "me/drelko/kobar/AppActivity";
    static constexpr const char* kLikeMethod = "fbLike";
    static constexpr const char* kLikeSignature = "()V";

private:
    engine::FacebookPlugin* plugin() const;

    engine::FacebookPlugin* plugin_ = nullptr;
    DrelkoProfileManager* profileManager_ = nullptr;
};
