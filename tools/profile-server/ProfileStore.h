#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Leaderboard.h"
#include "SqlDatabase.h"

namespace profile_server {

// Why a store call gave no result; each maps to one answer of the protocol.
enum class StoreError { None, NotYours, WrongGame, UserLimit, BadCursor, Database };

struct UserRecord {
    std::string id;        // what the game calls its userId: never published
    std::string publicId;  // what the leaderboard shows: it logs nobody in
    std::string gameId;
    std::string userName;
    long long lastLoginAt = 0;  // seconds since the epoch; 0 for never
};

// The profile fields a profile update may carry; an absent one leaves the stored value alone.
struct ProfileDetails {
    std::optional<std::string> firstName, lastName, email, picture, userName, gender, location;
};

// Which sign-in a profile update comes from.
enum class IdentityKind { Facebook, GooglePlay };

// Where a verified sign-in landed, seen from the caller's account.
enum class LinkOutcome {
    BoundToCurrent,  // new to the server, now bound to the caller's account (or kept as unverified data)
    AlreadyCurrent,  // it was the caller's account's already
    OtherUser,       // it is another account's (or a fresh one's): the caller switches to it
};

// Users, their sessions (only the hash of each secret), best scores and the leaderboard, over either
// database. Every change is one transaction; nothing is kept between calls but the leaderboard's
// rank marks (a cache), so any number of server processes can share one database.
class ProfileStore {
public:
    explicit ProfileStore(SqlDatabase& db) : db_(db) {}

    // Makes or brings up to date the tables; false with `error` set.
    bool prepare(std::string& error);
    // No user is created beyond this many (a runaway client cannot fill the disk).
    void setMaxUsers(long long maxUsers) { maxUsers_ = maxUsers; }

    // A new user of this game, acting through the secret whose hash is given.
    std::optional<UserRecord> createUser(const std::string& gameId, const std::string& secretHash,
                                         StoreError& error);
    // The user a secret acts for; NotYours when it is nobody's.
    std::optional<UserRecord> userForSecret(const std::string& secretHash, StoreError& error);
    // A login: `userId` must be the user of `secretHash`. Without a secret only a user made before
    // secrets existed, which has none yet, logs in: it takes `claimHash` as its first (`claimed`).
    std::optional<UserRecord> login(const std::string& userId, const std::string* secretHash,
                                    const std::string& claimHash, bool& claimed, StoreError& error);
    // A profile update. A verified sign-in finds its account, else is bound to `current` when that has
    // none of this kind, else gets a new account (`newSecretHash` is the session made for a switch).
    // An unverified one (`verifiedId` empty) is kept as data on `current` and finds nothing.
    std::optional<UserRecord> linkIdentity(const std::string& gameId, IdentityKind kind,
                                           const std::string& verifiedId, const std::string& claimedId,
                                           const ProfileDetails& details, const UserRecord* current,
                                           const std::string& newSecretHash, LinkOutcome& outcome,
                                           StoreError& error);
    // Keeps the best score per user; answers the best.
    std::optional<long long> recordScore(const UserRecord& user, long long score, StoreError& error);
    // A page from `offset`, or after `cursor` (a page's "next") when one is given.
    std::optional<LeaderboardPage> leaderboard(const std::string& gameId, long long offset, long long limit,
                                               const std::string* cursor, StoreError& error);

    // The last database error, for the log.
    std::string lastDatabaseError() const;

private:
    bool migrateLegacy(SqlSession& s, std::string& error);
    // `countHere`: the kept count is raised in this transaction (else a place was reserved already).
    std::optional<UserRecord> insertUser(SqlSession& s, const std::string& gameId,
                                         const std::string& userName, bool countHere, StoreError& error);
    bool reserveUser(StoreError& error);
    void releaseUser();
    std::optional<UserRecord> createUserCounted(const std::string& gameId, const std::string& secretHash,
                                                bool countHere, StoreError& error);
    std::optional<UserRecord> findUser(SqlSession& s, const std::string& column, const std::string& value,
                                       bool& failed);
    void note(const SqlResult& r);

    SqlDatabase& db_;
    long long maxUsers_ = 1'000'000;

    mutable std::mutex errorMutex_;
    std::string lastError_;

    Leaderboard board_{db_};
};

// 24 lowercase hexadecimal digits from the system's entropy: user, public and game ids.
std::string newHexId();

}  // namespace profile_server
