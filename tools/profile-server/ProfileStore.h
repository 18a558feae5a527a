#pragma once

#include <sqlite3.h>

#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace profile_server {

// Why a store call gave no result; each maps to one answer of the protocol.
enum class StoreError { None, UnknownUser, WrongGame, NotLoggedIn, UserLimit, Database };

struct UserRecord {
    std::string id;
    std::string gameId;
    std::string userName;
};

// The profile fields a profile update may carry; an absent one leaves the stored value alone.
struct ProfileDetails {
    std::optional<std::string> firstName, lastName, email, picture, userName, gender, location;
};

// Which sign-in a profile update comes from: each is its own column, unique per game.
enum class IdentityKind { Facebook, GooglePlay };

// Where a profile update's sign-in landed, seen from the user the caller plays as now.
enum class LinkOutcome {
    BoundToCurrent,  // a sign-in new to the server, now bound to the caller's user
    AlreadyCurrent,  // the sign-in was the caller's user's already
    OtherUser,       // the sign-in is another user's (or a fresh one's): the caller switches to it
};

struct LeaderboardEntry {
    long long rank = 0;
    std::string userId;
    std::string userName;
    long long score = 0;
};

struct LeaderboardPage {
    long long total = 0;
    std::vector<LeaderboardEntry> entries;
};

// Users, best scores and recent logins in one SQLite file. One connection, one lock: the server's
// handler threads take turns, and every change is its own transaction.
class ProfileStore {
public:
    ProfileStore() = default;
    ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    // Opens or creates the database and its tables; false with `error` set when it cannot.
    bool open(const std::string& path, std::string& error);

    std::optional<UserRecord> createUser(const std::string& gameId, StoreError& error);
    // Records that `address` is now playing as this user (see scoreUserFor).
    std::optional<UserRecord> login(const std::string& userId, const std::string& address, StoreError& error);
    // The user bound to this sign-in, else `currentUserId` (the caller's user, when known) if it has no
    // sign-in of this kind yet, else a new user; the details are stored on whichever it is.
    std::optional<UserRecord> linkIdentity(const std::string& gameId, IdentityKind kind,
                                           const std::string& identityId, const ProfileDetails& details,
                                           const std::string* currentUserId, LinkOutcome& outcome,
                                           StoreError& error);
    // Keeps the best score per user and game; answers the best.
    std::optional<long long> recordScore(const std::string& gameId, const std::string& userId,
                                         long long score, StoreError& error);
    // The user that last logged in from `address` for this game, less than `windowSeconds` ago.
    std::optional<std::string> scoreUserFor(const std::string& gameId, const std::string& address,
                                            long long windowSeconds, StoreError& error);
    std::optional<LeaderboardPage> leaderboard(const std::string& gameId, long long offset, long long limit,
                                               StoreError& error);

    const std::string& lastDatabaseError() const { return lastError_; }

    // No user is created beyond this many in the file (a runaway client cannot fill the disk).
    void setMaxUsers(long long maxUsers) { maxUsers_ = maxUsers; }

private:
    class Statement;
    class Transaction;

    std::optional<UserRecord> findUserLocked(const std::string& userId, bool& failed);
    std::optional<UserRecord> insertUserLocked(const std::string& gameId, const std::string& userName,
                                               StoreError& error);
    std::string newIdLocked();
    void noteErrorLocked();

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    // User ids are all a client shows to log in, so they come straight from the system's entropy.
    std::random_device random_;
    std::string lastError_;
    long long maxUsers_ = 1'000'000;
};

}  // namespace profile_server
