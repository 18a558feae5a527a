#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The Google Play Games native SDK lives on the phone only; the wrapper needs no more of it than
// these names.
namespace gpg {
class GameServices;
class AndroidPlatformConfiguration;
enum class AuthOperation : int;
enum class AuthStatus : int;
}  // namespace gpg

// The game's wrapper over the Google Play Games services. Achievements go to the platform's game
// services (engine/platform/GameServices.h): on this desktop they are kept in the save and listed by
// the game's own panel. Sign-in and the leaderboard still return at once. The call hook lets tests see
// every call and its order.
class GPGSManager {
public:
    static inline gpg::GameServices* gameServices = nullptr;  // nothing creates it
    static inline bool isSignedIn = false;                    // nothing sets it

    static void InitServices(gpg::AndroidPlatformConfiguration& platformConfig);
    static gpg::GameServices* GetGameServices();
    static void BeginUserInitiatedSignIn();
    static void SignOut();
    static void UnlockAchievement(const char* achievementId);
    static void IncrementAchievement(const char* achievementId, unsigned steps = 1);
    static void SubmitHighScore(std::uint64_t score);
    static void ShowAchievements();
    static void ShowLeaderboard();

    struct Call {
        std::string operation;  // the operation's name, "IncrementAchievement", ...
        std::string id;         // achievement id, when the call has one
        unsigned steps = 0;
        std::uint64_t score = 0;
    };
    using CallHook = std::function<void(const Call&)>;
    // Called on every operation, in order; an empty hook turns it off.
    static void setCallHook(CallHook hook);
};

// Shaped like the SDK's sign-in callbacks; they do nothing and nothing registers them.
void OnAuthActionStarted(gpg::AuthOperation op);
void OnAuthActionFinished(gpg::AuthOperation op, gpg::AuthStatus status);
