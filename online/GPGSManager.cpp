/*
 * Reports each operation to an optional call hook through note() before doing anything else. The
 * achievement operations then go on to engine::GameServices, while the others end with the report.
 * The hook is one process-wide function shared by all the static methods.
 */
#include "online/GPGSManager.h"

#include <utility>

#include "engine/platform/GameServices.h"

namespace {
// A function-local static is built on first use, so setCallHook() works even during another file's
// static initialisation.
GPGSManager::CallHook& hook() {
    static GPGSManager::CallHook h;
    return h;
}
void note(const char* operation, const char* id = nullptr, unsigned steps = 0, std::uint64_t score = 0) {
    if (!hook()) return;
    GPGSManager::Call call;
    call.operation = operation;
    // std::string cannot be built from a null pointer, so a null id leaves Call::id empty.
    if (id) call.id = id;
    call.steps = steps;
    call.score = score;
    hook()(call);
}
}  // namespace

void GPGSManager::setCallHook(CallHook h) {
    hook() = std::move(h);
}

void GPGSManager::InitServices(gpg::AndroidPlatformConfiguration&) {
    note("InitServices");
}

gpg::GameServices* GPGSManager::GetGameServices() {
    note("GetGameServices");
    return gameServices;
}

void GPGSManager::BeginUserInitiatedSignIn() {
    note("BeginUserInitiatedSignIn");
}
void GPGSManager::SignOut() {
    note("SignOut");
}
void GPGSManager::UnlockAchievement(const char* achievementId) {
    note("UnlockAchievement", achievementId);
    // The hook has already seen the call; a null id skips just the platform part.
    if (!achievementId) return;
    engine::GameServices::getInstance()->unlockAchievement(achievementId);
}
void GPGSManager::IncrementAchievement(const char* achievementId, unsigned steps) {
    note("IncrementAchievement", achievementId, steps);
    if (!achievementId) return;
    engine::GameServices::getInstance()->incrementAchievement(achievementId, steps);
}
void GPGSManager::SubmitHighScore(std::uint64_t score) {
    note("SubmitHighScore", nullptr, 0, score);
}
void GPGSManager::ShowAchievements() {
    note("ShowAchievements");
    engine::GameServices::getInstance()->showAchievements();
}
void GPGSManager::ShowLeaderboard() {
    note("ShowLeaderboard");
}

void OnAuthActionStarted(gpg::AuthOperation) {}
void OnAuthActionFinished(gpg::AuthOperation, gpg::AuthStatus) {}
