/*
 * Keeps accounts, hashed login secrets, linked sign-ins and best scores in one SQL schema that
 * serves SQLite and PostgreSQL. prepare() has to succeed first, since the other operations expect
 * its tables and the seeded user count. Operations made of several writes lease a session and open
 * a transaction, so a user, its secret and its count are stored together or not at all, apart from
 * the count on PostgreSQL, which createUser() reserves ahead. Callers get an empty optional with a
 * StoreError, while the database's own text goes through note() into lastError_, shared under a
 * mutex. Board pages are left to board_.
 */
#include "ProfileStore.h"

#include <sys/random.h>

#include <ctime>
#include <utility>

namespace profile_server {
namespace {

// One schema for both databases (BIGINT is an integer to SQLite too).
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users (
    id TEXT PRIMARY KEY,
    public_id TEXT NOT NULL,
    game_id TEXT NOT NULL,
    user_name TEXT NOT NULL,
    first_name TEXT NOT NULL DEFAULT '',
    last_name TEXT NOT NULL DEFAULT '',
    email TEXT NOT NULL DEFAULT '',
    picture TEXT NOT NULL DEFAULT '',
    gender TEXT NOT NULL DEFAULT '',
    location TEXT NOT NULL DEFAULT '',
    fb_id TEXT,
    gp_id TEXT,
    fb_claim TEXT,
    gp_claim TEXT,
    legacy INTEGER NOT NULL DEFAULT 0,
    created_at BIGINT NOT NULL,
    last_login_at BIGINT
);
CREATE UNIQUE INDEX IF NOT EXISTS users_public_id ON users (public_id);
CREATE UNIQUE INDEX IF NOT EXISTS users_fb_id ON users (game_id, fb_id) WHERE fb_id IS NOT NULL;
CREATE UNIQUE INDEX IF NOT EXISTS users_gp_id ON users (game_id, gp_id) WHERE gp_id IS NOT NULL;
CREATE TABLE IF NOT EXISTS sessions (
    secret_hash TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users (id),
    created_at BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS sessions_user ON sessions (user_id);
CREATE TABLE IF NOT EXISTS scores (
    game_id TEXT NOT NULL,
    user_id TEXT NOT NULL REFERENCES users (id),
    public_id TEXT NOT NULL,
    score BIGINT NOT NULL,
    neg_score BIGINT NOT NULL,
    achieved_at BIGINT NOT NULL,
    PRIMARY KEY (game_id, user_id)
);
CREATE INDEX IF NOT EXISTS scores_board ON scores (game_id, neg_score, achieved_at, public_id, user_id, score);
CREATE TABLE IF NOT EXISTS games (
    game_id TEXT PRIMARY KEY,
    players BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS counters (
    name TEXT PRIMARY KEY,
    value BIGINT NOT NULL
);
INSERT INTO counters (name, value) SELECT 'users', COUNT(*) FROM users WHERE true ON CONFLICT (name) DO NOTHING;
)sql";

// A file of the server before secrets: logins by address, ids published on the board, sign-ins
// taken on trust. Its users keep their ids and scores; their sign-ins become unverified data, and
// each takes a secret at its first login.
constexpr const char* kLegacyMigration = R"sql(
BEGIN IMMEDIATE;
ALTER TABLE users ADD COLUMN public_id TEXT;
ALTER TABLE users ADD COLUMN fb_claim TEXT;
ALTER TABLE users ADD COLUMN gp_claim TEXT;
ALTER TABLE users ADD COLUMN legacy INTEGER NOT NULL DEFAULT 0;
UPDATE users SET public_id = lower(hex(randomblob(12))), fb_claim = fb_id, gp_claim = gp_id,
                 fb_id = NULL, gp_id = NULL, legacy = 1;
ALTER TABLE scores ADD COLUMN public_id TEXT NOT NULL DEFAULT '';
ALTER TABLE scores ADD COLUMN neg_score INTEGER NOT NULL DEFAULT 0;
UPDATE scores SET neg_score = -score, public_id = (SELECT public_id FROM users WHERE users.id = scores.user_id);
DROP INDEX IF EXISTS scores_rank;
DROP TABLE IF EXISTS logins;
CREATE TABLE games (game_id TEXT PRIMARY KEY, players BIGINT NOT NULL);
INSERT INTO games (game_id, players) SELECT game_id, COUNT(*) FROM scores GROUP BY game_id;
COMMIT;
)sql";

// Whole seconds since the Unix epoch, the unit of the stored times and of the 3600 in login().
long long now() {
    return static_cast<long long>(std::time(nullptr));
}

// Reads columns by position, so both SELECTs in findUser() must keep the order id, public_id,
// game_id, user_name, last_login_at.
UserRecord userFrom(const SqlResult& r, std::size_t row = 0) {
    return UserRecord{r.text(row, 0), r.text(row, 1), r.text(row, 2), r.text(row, 3), r.integer(row, 4)};
}

}  // namespace

// Twelve random bytes become 24 lowercase hex digits, the same form the migration gives public ids
// with lower(hex(randomblob(12))).
std::string newHexId() {
    static constexpr char kHex[] = "0123456789abcdef";
    unsigned char bytes[12];
    std::size_t got = 0;
    // getrandom() may hand over fewer bytes than asked, or -1 when a signal interrupts it. Only a
    // positive count advances got: after 5 bytes the next call asks for the remaining 7, starting
    // at bytes + 5.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0) got += static_cast<std::size_t>(n);
    }
    std::string id;
    for (unsigned char b : bytes) {
        // High half first, so the byte 0x3F is written as "3f".
        id += kHex[b >> 4];
        id += kHex[b & 0xF];
    }
    return id;
}

// Keeps only the latest failure. A result without error text comes here when a statement ran but
// did not give the rows its caller needed, as an empty best score in recordScore(); it is stored
// as "unexpected result".
void ProfileStore::note(const SqlResult& r) {
    std::lock_guard<std::mutex> lock(errorMutex_);
    lastError_ = r.error.empty() ? "unexpected result" : r.error;
}

// Returns a copy made under the lock, so another thread's note() cannot change the text while the
// caller reads it. A later success does not clear it: it tells of the last failure, not of the
// present state.
std::string ProfileStore::lastDatabaseError() const {
    std::lock_guard<std::mutex> lock(errorMutex_);
    return lastError_;
}

// Tells the age of a SQLite file by its columns. No columns at all means there is no users table
// yet, a public_id column means the layout is current, and both need nothing; only a users table
// without public_id gets the migration. Calling it again after a success therefore changes
// nothing.
bool ProfileStore::migrateLegacy(SqlSession& s, std::string& error) {
    const SqlResult users = s.run("SELECT name FROM pragma_table_info('users')");
    if (!users.ok()) {
        error = users.error;
        return false;
    }
    bool hasUsers = false, hasPublicId = false;
    for (std::size_t i = 0; i < users.rows.size(); ++i) {
        hasUsers = true;
        if (users.text(i, 0) == "public_id") hasPublicId = true;
    }
    if (!hasUsers || hasPublicId) return true;
    const SqlResult r = s.runScript(kLegacyMigration);
    if (!r.ok()) {
        // The script opens its own transaction, and a statement failing before its COMMIT leaves
        // that open. Rolling back returns the file to its old layout, so the next start finds no
        // public_id and tries again.
        s.rollback();
        error = "bringing an older file up to date: " + r.error;
        return false;
    }
    return true;
}

// Can run at every start: tables and indexes are made only if absent, and the user count is seeded
// from the table only when its row does not exist yet. Errors go to the caller's string, not to
// lastError_.
bool ProfileStore::prepare(std::string& error) {
    SqlLease s = db_.write();
    if (db_.dialect() == SqlDatabase::Dialect::SQLite) {
        // Has to come before kSchema: CREATE TABLE IF NOT EXISTS would leave an old users table as
        // it is, and the index on public_id would then fail for want of the column.
        if (!migrateLegacy(*s, error)) return false;
    } else {
        // Several processes may start at once on a fresh database: one makes the tables.
        const SqlResult lock = s->run("SELECT pg_advisory_lock(7251)");
        if (!lock.ok()) {
            error = lock.error;
            return false;
        }
    }
    const SqlResult r = s->runScript(kSchema);
    // The advisory lock belongs to the connection, not to a transaction, so it is released on the
    // same lease, and before r is checked so that a failed script does not keep it held.
    if (db_.dialect() == SqlDatabase::Dialect::PostgreSQL) s->run("SELECT pg_advisory_unlock(7251)");
    if (!r.ok()) {
        error = r.error;
        return false;
    }
    return true;
}

// The column argument never reaches the SQL: "id" searches by user id, and any other word searches
// by secret hash. Both a missing row and a database error give an empty optional; failed tells
// them apart, and only the error is noted.
std::optional<UserRecord> ProfileStore::findUser(SqlSession& s, const std::string& column,
                                                 const std::string& value, bool& failed) {
    failed = false;
    SqlResult r;
    if (column == "id") {
        r = s.run("SELECT id, public_id, game_id, user_name, last_login_at FROM users WHERE id = $1",
                  {value});
    } else {
        // Going through sessions lets one account have several secrets, each on its own row.
        // secret_hash is the primary key, so at most one user matches.
        r = s.run(
            "SELECT u.id, u.public_id, u.game_id, u.user_name, u.last_login_at FROM sessions s "
            "JOIN users u ON u.id = s.user_id "
            "WHERE s.secret_hash = $1",
            {value});
    }
    if (!r.ok()) {
        failed = true;
        note(r);
        return std::nullopt;
    }
    if (r.empty()) return std::nullopt;
    return userFrom(r);
}

// Works inside the caller's transaction and does not commit. At the user limit the row has already
// been inserted when the count is refused, so a caller that gets an empty optional must not
// commit. countHere is false when the place was reserved beforehand.
std::optional<UserRecord> ProfileStore::insertUser(SqlSession& s, const std::string& gameId,
                                                   const std::string& userName, bool countHere,
                                                   StoreError& error) {
    error = StoreError::Database;
    // 96 random bits each: a clash is all but impossible, and a retry costs nothing.
    for (int attempt = 0; attempt < 4; ++attempt) {
        UserRecord user{newHexId(), newHexId(), gameId, userName};
        // An id starting with 3fa09c gives the name "Guest3fa09c".
        if (user.userName.empty()) user.userName = "Guest" + user.id.substr(0, 6);
        // DO NOTHING turns a clash on either id into zero changed rows instead of an error. That
        // matters on PostgreSQL, where an error would spoil the whole transaction and the next
        // attempt with it.
        const SqlResult r = s.run(
            "INSERT INTO users (id, public_id, game_id, user_name, created_at) VALUES ($1, $2, $3, $4, $5) "
            "ON CONFLICT DO NOTHING",
            {user.id, user.publicId, user.gameId, user.userName, now()});
        if (!r.ok()) {
            note(r);
            return std::nullopt;
        }
        if (r.changes == 1 && !countHere) {
            error = StoreError::None;
            return user;
        }
        if (r.changes == 1) {
            // The kept count, last: its row is locked only from here to the commit.
            const SqlResult counted = s.run(
                "UPDATE counters SET value = value + 1 WHERE name = 'users' AND value < $1", {maxUsers_});
            if (!counted.ok()) {
                note(counted);
                return std::nullopt;
            }
            // The limit is tested and the count raised in one statement, so two creations cannot
            // both take the last place. With maxUsers_ at 100, a count of 99 becomes 100; the next
            // creation matches no row and gets UserLimit.
            if (counted.changes != 1) {
                error = StoreError::UserLimit;
                return std::nullopt;
            }
            error = StoreError::None;
            return user;
        }
    }
    // Four clashes leave no SQL error behind, so one is made up for note(). error still holds
    // Database from the start.
    SqlResult clash;
    clash.error = "no free user id after four tries";
    note(clash);
    return std::nullopt;
}

std::optional<UserRecord> ProfileStore::createUser(const std::string& gameId, const std::string& secretHash,
                                                   StoreError& error) {
    // On PostgreSQL the count's row would make every creation wait for the one before it to reach
    // the disk: the place is taken first, in a commit of its own that need not wait for the disk (a
    // crash of the database can leave the count a few short, never the users), and given back if
    // the creation fails.
    const bool reserved = db_.dialect() == SqlDatabase::Dialect::PostgreSQL;
    // reserveUser() commits and gives back its lease on return, so the counter's row is no longer
    // locked while the user is being written.
    if (reserved && !reserveUser(error)) return std::nullopt;
    std::optional<UserRecord> user = createUserCounted(gameId, secretHash, !reserved, error);
    if (!user && reserved) releaseUser();
    return user;
}

// Takes one place in the user count and commits it alone. True means the caller owes either a user
// or a call to releaseUser().
bool ProfileStore::reserveUser(StoreError& error) {
    SqlLease s = db_.write();
    SqlTransaction tx(*s);
    error = StoreError::Database;
    if (!tx.ok()) return false;
    // LOCAL confines the setting to this transaction; later work on the same connection commits as
    // usual.
    const SqlResult lax = s->run("SET LOCAL synchronous_commit = off");
    const SqlResult counted =
        s->run("UPDATE counters SET value = value + 1 WHERE name = 'users' AND value < $1", {maxUsers_});
    if (!lax.ok() || !counted.ok()) {
        note(lax.ok() ? counted : lax);
        return false;
    }
    if (counted.changes != 1) {
        error = StoreError::UserLimit;
        return false;
    }
    if (!tx.commit()) return false;
    error = StoreError::None;
    return true;
}

// The condition value > 0 keeps the count from going negative.
void ProfileStore::releaseUser() {
    SqlLease s = db_.write();
    s->run("UPDATE counters SET value = value - 1 WHERE name = 'users' AND value > 0");
}

// Writes the user and its first secret in one transaction. A new row has neither the legacy mark
// nor a linked sign-in, so without that secret nobody could get into the account.
std::optional<UserRecord> ProfileStore::createUserCounted(const std::string& gameId,
                                                          const std::string& secretHash, bool countHere,
                                                          StoreError& error) {
    SqlLease s = db_.write();
    SqlTransaction tx(*s);
    error = StoreError::Database;
    if (!tx.ok()) {
        SqlResult r;
        r.error = "cannot begin a transaction";
        note(r);
        return std::nullopt;
    }
    std::optional<UserRecord> user = insertUser(*s, gameId, "", countHere, error);
    if (!user) return std::nullopt;
    const SqlResult session =
        s->run("INSERT INTO sessions (secret_hash, user_id, created_at) VALUES ($1, $2, $3)",
               {secretHash, user->id, now()});
    if (!session.ok()) {
        note(session);
        // insertUser() set error to None on success, so each later failure has to set Database
        // again.
        error = StoreError::Database;
        return std::nullopt;
    }
    if (!tx.commit()) {
        SqlResult r;
        r.error = "commit failed";
        note(r);
        error = StoreError::Database;
        return std::nullopt;
    }
    return user;
}

// A secret that matches no session is NotYours, kept apart from Database so that a caller can tell
// a wrong secret from a failed query.
std::optional<UserRecord> ProfileStore::userForSecret(const std::string& secretHash, StoreError& error) {
    SqlLease s = db_.read();
    bool failed = false;
    std::optional<UserRecord> user = findUser(*s, "secret", secretHash, failed);
    error = failed ? StoreError::Database : user ? StoreError::None : StoreError::NotYours;
    return user;
}

// With a secret, it must belong to userId. Without one, only an account still marked legacy can be
// entered, and only once: claimHash becomes its secret and claimed turns true, telling the caller
// that this secret is now valid.
std::optional<UserRecord> ProfileStore::login(const std::string& userId, const std::string* secretHash,
                                              const std::string& claimHash, bool& claimed,
                                              StoreError& error) {
    claimed = false;
    const long long at = now();
    if (secretHash) {
        // The read lease ends inside userForSecret(), so none is held when the write lease is
        // taken further down.
        std::optional<UserRecord> user = userForSecret(*secretHash, error);
        if (!user) return std::nullopt;
        // A valid secret of another account gets the same error as an unknown one.
        if (user->id != userId) {
            error = StoreError::NotYours;
            return std::nullopt;
        }
        // The last login is kept to the hour: a login then costs no write most of the time.
        if (user->lastLoginAt >= at - 3600) {
            error = StoreError::None;
            return user;
        }
        // With at = 10000 the bound is 6400: a stored 7000 has already returned without a write, a
        // stored 6000 comes here. The UPDATE repeats the test, so of several logins at once one
        // writes; zero changed rows is no failure.
        SqlLease w = db_.write();
        const SqlResult touched = w->run(
            "UPDATE users SET last_login_at = $1 WHERE id = $2 AND (last_login_at IS NULL OR last_login_at < "
            "$3)",
            {at, user->id, at - 3600});
        if (!touched.ok()) {
            note(touched);
            error = StoreError::Database;
            return std::nullopt;
        }
        error = StoreError::None;
        return user;
    }
    SqlLease s = db_.write();
    SqlTransaction tx(*s);
    error = StoreError::Database;
    if (!tx.ok()) return std::nullopt;
    // Testing and clearing the mark in one statement lets just one of two simultaneous claims
    // change the row. The other, like an unknown id or an account already claimed, changes none
    // and gets NotYours.
    const SqlResult taken =
        s->run("UPDATE users SET legacy = 0, last_login_at = $2 WHERE id = $1 AND legacy = 1", {userId, at});
    if (!taken.ok()) {
        note(taken);
        return std::nullopt;
    }
    if (taken.changes != 1) {
        error = StoreError::NotYours;
        return std::nullopt;
    }
    // In the same transaction as the cleared mark: if the secret cannot be stored, the account
    // stays legacy and can be claimed again.
    const SqlResult session =
        s->run("INSERT INTO sessions (secret_hash, user_id, created_at) VALUES ($1, $2, $3)",
               {claimHash, userId, at});
    bool failed = false;
    std::optional<UserRecord> user = findUser(*s, "id", userId, failed);
    // commit() stands last, so it runs only when the secret was stored and the user read back. The
    // session error is noted after findUser(), which may have noted a follow-on error of its own;
    // the first cause is the one kept.
    if (!session.ok() || !user || !tx.commit()) {
        if (!session.ok()) note(session);
        return std::nullopt;
    }
    claimed = true;
    error = StoreError::None;
    return user;
}

// Attaches a sign-in to an account and applies the profile details to it. An empty verifiedId only
// stores claimedId on the current account. Otherwise the account already holding the sign-in wins,
// then the current one if it has none of this kind, then a new one. The returned user may thus
// differ from current; outcome says so.
std::optional<UserRecord> ProfileStore::linkIdentity(const std::string& gameId, IdentityKind kind,
                                                     const std::string& verifiedId,
                                                     const std::string& claimedId,
                                                     const ProfileDetails& details, const UserRecord* current,
                                                     const std::string& newSecretHash, LinkOutcome& outcome,
                                                     StoreError& error) {
    const bool facebook = kind == IdentityKind::Facebook;
    SqlLease s = db_.write();
    SqlTransaction tx(*s);
    error = StoreError::Database;
    if (!tx.ok()) return std::nullopt;
    std::string userId;
    outcome = LinkOutcome::BoundToCurrent;
    if (verifiedId.empty()) {
        // Unverified: data on the caller's own account, never a way to find one.
        if (!current) {
            error = StoreError::NotYours;
            return std::nullopt;
        }
        // The claim columns have no unique index, so several accounts may carry the same claimed
        // id.
        const SqlResult r = s->run(facebook ? "UPDATE users SET fb_claim = $1 WHERE id = $2"
                                            : "UPDATE users SET gp_claim = $1 WHERE id = $2",
                                   {claimedId, current->id});
        if (!r.ok()) {
            note(r);
            return std::nullopt;
        }
        userId = current->id;
    } else {
        // The search is per game, like the unique indexes: one sign-in used in two games leads to
        // two accounts.
        const SqlResult found = s->run(facebook ? "SELECT id FROM users WHERE game_id = $1 AND fb_id = $2"
                                                : "SELECT id FROM users WHERE game_id = $1 AND gp_id = $2",
                                       {gameId, verifiedId});
        if (!found.ok()) {
            note(found);
            return std::nullopt;
        }
        if (!found.empty()) {
            userId = found.text(0, 0);
            // If the caller is on account A and the sign-in belongs to B, the result is B with
            // OtherUser. A caller without an account gets OtherUser too.
            outcome =
                (current && current->id == userId) ? LinkOutcome::AlreadyCurrent : LinkOutcome::OtherUser;
        } else if (current) {
            // Only an account without a sign-in of this kind takes it; else the sign-in gets its own.
            const SqlResult bound =
                s->run(facebook ? "UPDATE users SET fb_id = $1 WHERE id = $2 AND fb_id IS NULL"
                                : "UPDATE users SET gp_id = $1 WHERE id = $2 AND gp_id IS NULL",
                       {verifiedId, current->id});
            if (!bound.ok()) {
                note(bound);
                return std::nullopt;
            }
            // Zero changed rows means the current account already has another sign-in of this
            // kind; userId then stays empty and the next step makes an account.
            if (bound.changes == 1) userId = current->id;
        }
        // Reached with or without a current account. The new user is counted in this transaction
        // on both databases, with no reservation beforehand.
        if (userId.empty()) {
            std::optional<UserRecord> fresh =
                insertUser(*s, gameId, details.userName.value_or(""), true, error);
            if (!fresh) return std::nullopt;
            // insertUser() left None here, but the returns below rely on Database being set.
            error = StoreError::Database;
            const SqlResult bound = s->run(facebook ? "UPDATE users SET fb_id = $1 WHERE id = $2"
                                                    : "UPDATE users SET gp_id = $1 WHERE id = $2",
                                           {verifiedId, fresh->id});
            if (!bound.ok()) {
                note(bound);
                return std::nullopt;
            }
            userId = fresh->id;
            outcome = LinkOutcome::OtherUser;
        }
        // The caller holds no secret for an account it has just been moved to, so newSecretHash is
        // stored for it. With the other two outcomes the present secret goes on working and
        // newSecretHash is not stored, so its secret would open nothing.
        if (outcome == LinkOutcome::OtherUser) {
            const SqlResult session =
                s->run("INSERT INTO sessions (secret_hash, user_id, created_at) VALUES ($1, $2, $3)",
                       {newSecretHash, userId, now()});
            if (!session.ok()) {
                note(session);
                return std::nullopt;
            }
        }
    }
    // An empty user name would leave the player nameless on the board: keep the old one then.
    std::optional<std::string> userName = details.userName;
    if (userName && userName->empty()) userName.reset();
    // A detail that was not sent is NULL here and keeps the stored value. An empty string is a
    // value and clears the field, except for the user name, which was reset above.
    const SqlResult updated = s->run(
        "UPDATE users SET first_name = COALESCE($1, first_name), last_name = COALESCE($2, last_name), "
        "email = COALESCE($3, email), picture = COALESCE($4, picture), user_name = COALESCE($5, user_name), "
        "gender = COALESCE($6, gender), location = COALESCE($7, location) WHERE id = $8",
        {details.firstName, details.lastName, details.email, details.picture, userName, details.gender,
         details.location, userId});
    if (!updated.ok()) {
        note(updated);
        return std::nullopt;
    }
    bool failed = false;
    // Read after the update and within the transaction, so the returned record carries the new
    // user name.
    std::optional<UserRecord> user = findUser(*s, "id", userId, failed);
    if (!user || !tx.commit()) {
        SqlResult r;
        r.error = "commit failed";
        // When failed is set, findUser() has already noted the real error, which this general text
        // would overwrite.
        if (!failed) note(r);
        return std::nullopt;
    }
    error = StoreError::None;
    return user;
}

// Keeps one row per player and game with the best score, and returns that best, not necessarily
// the score sent: with 500 stored, sending 300 returns 500 and sending 700 returns 700.
std::optional<long long> ProfileStore::recordScore(const UserRecord& user, long long score,
                                                   StoreError& error) {
    SqlLease s = db_.write();
    SqlTransaction tx(*s);
    error = StoreError::Database;
    if (!tx.ok()) return std::nullopt;
    const long long at = now();
    // Inserting first shows whether this is the player's first score in the game, without a
    // separate look that another request could overtake. neg_score lets an ascending index list
    // the highest first: -700 sorts before -500.
    const SqlResult inserted = s->run(
        "INSERT INTO scores (game_id, user_id, public_id, score, neg_score, achieved_at) "
        "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (game_id, user_id) DO NOTHING",
        {user.gameId, user.id, user.publicId, score, -score, at});
    if (!inserted.ok()) {
        note(inserted);
        return std::nullopt;
    }
    SqlResult next;
    if (inserted.changes == 1) {
        // The board's size is kept, not counted: a page never counts the table.
        next = s->run(
            "INSERT INTO games (game_id, players) VALUES ($1, 1) "
            "ON CONFLICT (game_id) DO UPDATE SET players = games.players + 1",
            {user.gameId});
    } else {
        // The strict comparison leaves an equal score alone, so it keeps its earlier achieved_at.
        next = s->run(
            "UPDATE scores SET score = $3, neg_score = $4, achieved_at = $5 "
            "WHERE game_id = $1 AND user_id = $2 AND score < $3",
            {user.gameId, user.id, score, -score, at});
    }
    const SqlResult best =
        s->run("SELECT score FROM scores WHERE game_id = $1 AND user_id = $2", {user.gameId, user.id});
    // Notes the write's error if there is one, as it came first; a best score that is merely
    // missing is noted as an unexpected result.
    if (!next.ok() || !best.ok() || best.empty()) {
        note(next.ok() ? best : next);
        return std::nullopt;
    }
    const long long result = best.integer(0, 0);
    if (!tx.commit()) {
        SqlResult r;
        r.error = "commit failed";
        note(r);
        return std::nullopt;
    }
    error = StoreError::None;
    return result;
}

// Passes the request to board_ and translates its error. failed serves only to carry the error
// text to note(), which is called for database errors alone; a bad cursor is the caller's input
// and leaves lastError_ untouched.
std::optional<LeaderboardPage> ProfileStore::leaderboard(const std::string& gameId, long long offset,
                                                         long long limit, const std::string* cursor,
                                                         StoreError& error) {
    Leaderboard::Error why = Leaderboard::Error::None;
    SqlResult failed;
    std::optional<LeaderboardPage> page = board_.page(gameId, offset, limit, cursor, why, failed.error);
    error = why == Leaderboard::Error::None        ? StoreError::None
            : why == Leaderboard::Error::BadCursor ? StoreError::BadCursor
                                                   : StoreError::Database;
    if (why == Leaderboard::Error::Database) note(failed);
    return page;
}

}  // namespace profile_server
