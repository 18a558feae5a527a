#pragma once

// Facebook for the game: the like of the game's page, through a static call into the app's Java
// part. Sign-in and sign-out belong here too.
class FBManager {
public:
    static FBManager* getInstance();
    virtual ~FBManager();

    void init() {}
    // Calls the Java side's "fbLike"; when the class or the method cannot be found nothing happens.
    void like();

    static constexpr const char* kActivityClass = "me/drelko/kobar/AppActivity";
    static constexpr const char* kLikeMethod = "fbLike";
    static constexpr const char* kLikeSignature = "()V";

private:
    FBManager() = default;
};
