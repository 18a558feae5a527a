#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "common/HighScore.h"
#include "engine/platform/JavaBridge.h"

namespace engine {
class EventDispatcher;
class FacebookPlugin;
class HttpClient;
class SettingsStore;
struct HttpResponse;
}  // namespace engine

class ServerSecret;
class UserProfile;

// The player's identity on the maker's profile and score server: user creation or login at every
// launch, profile updates after a Facebook or Google Play sign-in, score uploads and the leaderboard.
// Every exchange is fire and forget: a failure is logged and dropped, and nothing is retried (a
// player left without an id is given one at the next launch).
class DrelkoProfileManager {
public:
    // What a manager talks to; the game's core hands it its own and the deployment config.
    struct Setup {
        UserProfile* userProfile = nullptr;
        engine::SettingsStore* settings = nullptr;
        engine::HttpClient* http = nullptr;
        std::string baseUrl;  // profileServerBaseUrl
        std::string gameId;   // profileServerGameId
        // Null: the process-wide Facebook plugin and the director's event dispatcher.
        engine::FacebookPlugin* facebook = nullptr;
        engine::EventDispatcher* events = nullptr;
    };

    // Sends nothing until init() or another operation is called.
    explicit DrelkoProfileManager(Setup setup);
    ~DrelkoProfileManager();
    DrelkoProfileManager(const DrelkoProfileManager&) = delete;
    DrelkoProfileManager& operator=(const DrelkoProfileManager&) = delete;

    // The launch exchange: a login for a player with an id, else an anonymous user creation.
    void init();

    void createAnonymousProfile();
    void userLogin(bool uploadScoreAfterLogin);
    void updateDrelkoProfile();
    // `details` is the dictionary the Java side sends with "getPlayGameUserInfo".
    void uploadGooglePlayProfile(const engine::BridgeParams& details);
    void updateScore(int score);
    void fetchLeaderboard(int offset, int limit);

    void doAfterFBLogin();
    void fetchDetailsFBCallback(const std::string& resultText);

    // The completion of every request; `response` may be null.
    void onHttpRequestCompleted(engine::HttpClient* client, const engine::HttpResponse* response);

    bool uploadScoreAfterLogin() const { return uploadScoreAfterLogin_; }
    // The secret this server issued for the player's account, or empty.
    std::string serverSecret() const;
    // False when the configured address or game id cannot be used; nothing is sent then.
    bool isOnline() const { return offlineReason_.empty(); }
    const std::string& userCreationAddress() const { return userCreationAddress_; }
    const std::string& profileAddress() const { return profileAddress_; }
    const std::string& loginAddress() const { return loginAddress_; }
    const std::string& scoreAddress() const { return scoreAddress_; }

    // The score a login with upload sends: the best victory payout (common/HighScore.h).
    static constexpr const char* kHighScoreKey = ::kHighScoreKey;
    static constexpr const char* kScoresUploadedEvent = "SCORES_UPLOADED_EVENT";
    static constexpr const char* kLeaderboardFetchedEvent = "LEADERBOARD_FETCHED_EVENT";
    // A text taken from an answer beyond this is no id, name or address of ours: it reads as empty.
    static constexpr std::size_t kMaxAnswerText = 2048;
    static constexpr int kMaxAnswerDepth = 16;

private:
    enum class Method { Get, Post };
    void send(Method method, const std::string& url, const std::string& tag, const std::string& body);
    void handleAnonProfileResponse(const engine::HttpResponse& response);
    void handleProfileUpdate(const engine::HttpResponse& response);
    void handleUserLogin(const engine::HttpResponse& response);
    void handleUpdateScore(const engine::HttpResponse& response);
    void handleFetchLeaderboard(const engine::HttpResponse& response);
    engine::FacebookPlugin* facebook() const;
    engine::EventDispatcher* events() const;

    Setup setup_;
    UserProfile* _userProfile;
    bool uploadScoreAfterLogin_ = false;
    std::string offlineReason_;
    std::string userCreationAddress_;
    std::string profileAddress_;
    std::string loginAddress_;
    std::string scoreAddress_;
    std::unique_ptr<ServerSecret> secret_;
    bool remadeAccount_ = false;
    // Completions still in flight when a manager goes away (tests) find this expired and do nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
