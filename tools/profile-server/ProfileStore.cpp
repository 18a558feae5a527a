/*
 * Keeps users, best scores and recent logins in one SQLite connection, which open must set up
 * before anything else is called. The public operations take mutex_ first, and the helpers ending
 * in Locked rely on their caller holding it. Operations with several writes run inside a
 * Transaction, which rolls back on an early return, so a failure leaves nothing half done. Results
 * come back as optionals: null goes with a StoreError, and for database failures the SQLite
 * message is kept in lastError_. A login recorded per address and game is what scoreUserFor later
 * uses to name a caller who sent no user id.
 */
#include "ProfileStore.h"

#include <ctime>
#include <utility>

namespace profile_server {
namespace {

// Safe to run on each start, since everything is IF NOT EXISTS. The partial unique indexes allow
// one user per sign-in within a game, yet any number of users with none. The primary keys of
// scores and logins give one row per user and game and one per address and game, which the upserts
// below depend on. scores_rank has the same column order as the leaderboard's ORDER BY.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users (
    id TEXT PRIMARY KEY,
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
    created_at INTEGER NOT NULL,
    last_login_at INTEGER
);
CREATE UNIQUE INDEX IF NOT EXISTS users_fb_id ON users (game_id, fb_id) WHERE fb_id IS NOT NULL;
CREATE UNIQUE INDEX IF NOT EXISTS users_gp_id ON users (game_id, gp_id) WHERE gp_id IS NOT NULL;
CREATE TABLE IF NOT EXISTS scores (
    game_id TEXT NOT NULL,
    user_id TEXT NOT NULL REFERENCES users (id),
    score INTEGER NOT NULL,
    achieved_at INTEGER NOT NULL,
    PRIMARY KEY (game_id, user_id)
);
CREATE INDEX IF NOT EXISTS scores_rank ON scores (game_id, score DESC, achieved_at, user_id);
CREATE TABLE IF NOT EXISTS logins (
    address TEXT NOT NULL,
    game_id TEXT NOT NULL,
    user_id TEXT NOT NULL REFERENCES users (id),
    at INTEGER NOT NULL,
    PRIMARY KEY (address, game_id)
);
)sql";

// Whole seconds, so two scores can share an achieved_at; the leaderboard needs a further sort key
// for that.
long long now() {
    return static_cast<long long>(std::time(nullptr));
}

}  // namespace

// A prepared statement that finalises itself; binds are 1-based like SQLite's.
class ProfileStore::Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK;
    }
    // Finalising a null statement, as left by a failed prepare, does nothing.
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return ok_; }
    void bind(int i, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the string may be gone before the
        // statement runs.
        ok_ = ok_ && sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT) == SQLITE_OK;
    }
    // An empty optional becomes SQL NULL, which is not the same as an empty string; linkIdentity's
    // COALESCE relies on the difference.
    void bind(int i, const std::optional<std::string>& text) {
        if (text) {
            bind(i, *text);
        } else {
            ok_ = ok_ && sqlite3_bind_null(stmt_, i) == SQLITE_OK;
        }
    }
    void bind(int i, long long value) { ok_ = ok_ && sqlite3_bind_int64(stmt_, i, value) == SQLITE_OK; }

    // SQLITE_ROW or SQLITE_DONE when all is well; anything else is an error.
    int step() { return ok_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    // For statements that return no rows: a row counts as failure here.
    bool run() { return step() == SQLITE_DONE; }

    std::string text(int column) const {
        // The text is fetched before its byte count, since fetching may convert the value and
        // change its size. The copy is needed because SQLite's buffer lasts only until the next
        // step or finalise. NULL reads as an empty string.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                 : std::string();
    }
    long long integer(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3_stmt* stmt_ = nullptr;
    bool ok_ = false;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back unless committed.
class ProfileStore::Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) {
        // IMMEDIATE takes the write lock at once, so what is read inside cannot be changed by
        // another connection before the writes that depend on it.
        Statement begin(db_, "BEGIN IMMEDIATE");
        open_ = begin.run();
    }
    ~Transaction() {
        if (open_) {
            Statement rollback(db_, "ROLLBACK");
            rollback.run();
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool ok() const { return open_; }
    bool commit() {
        Statement commit(db_, "COMMIT");
        // After a failed commit open_ stays true, so the destructor still rolls back.
        if (!commit.run()) return false;
        open_ = false;
        return true;
    }

private:
    sqlite3* db_;
    bool open_ = false;
};

ProfileStore::~ProfileStore() {
    if (db_) sqlite3_close_v2(db_);
}

// Call it right after the failing call: the next SQLite call on this connection may replace the
// message.
void ProfileStore::noteErrorLocked() {
    lastError_ = db_ ? sqlite3_errmsg(db_) : "no database";
}

bool ProfileStore::open(const std::string& path, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails; it holds the message and must
        // still be closed. It is null only when no memory could be had for it, so the text then
        // comes from the code.
        error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    }
    // Waits up to two seconds for a lock held by another connection before giving up with a busy
    // error.
    sqlite3_busy_timeout(db_, 2000);
    for (const char* pragma : {"PRAGMA journal_mode = WAL", "PRAGMA foreign_keys = ON"}) {
        Statement s(db_, pragma);
        const int step = s.step();
        // Both results are fine: journal_mode answers with a row, while setting foreign_keys gives
        // none. Foreign keys are a setting of the connection, so they must be turned on at each
        // open.
        if (step != SQLITE_ROW && step != SQLITE_DONE) {
            error = sqlite3_errmsg(db_);
            return false;
        }
    }
    // The schema is several statements: prepare and run them one by one.
    const char* sql = kSchema;
    while (sql && *sql) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, &tail) != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return false;
        }
        // Null when the remaining text holds no statement, as with the line break after the last
        // semicolon; `tail` then points at the end and the loop stops.
        if (stmt) {
            const int step = sqlite3_step(stmt);
            sqlite3_finalize(stmt);
            if (step != SQLITE_DONE) {
                error = sqlite3_errmsg(db_);
                return false;
            }
        }
        sql = tail;
    }
    return true;
}

// Three words of eight hex digits make the 24 that isHexId expects. Digits come out lowest first:
// a word 0x1234abcd is written "dcba4321".
std::string ProfileStore::newIdLocked() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (int word = 0; word < 3; ++word) {
        auto bits = static_cast<unsigned>(random_());
        for (int nibble = 0; nibble < 8; ++nibble) {
            id += kHex[bits & 0xF];
            bits >>= 4;
        }
    }
    return id;
}

// Null has two meanings: with `failed` false there is no such user, with it true the query broke
// and the message is already noted, so callers need not note it again.
std::optional<UserRecord> ProfileStore::findUserLocked(const std::string& userId, bool& failed) {
    failed = false;
    Statement s(db_, "SELECT id, game_id, user_name FROM users WHERE id = ?1");
    s.bind(1, userId);
    const int step = s.step();
    if (step == SQLITE_ROW) return UserRecord{s.text(0), s.text(1), s.text(2)};
    if (step != SQLITE_DONE) {
        failed = true;
        noteErrorLocked();
    }
    return std::nullopt;
}

// Adds a user, in the caller's transaction if there is one. An empty name becomes "Guest" plus the
// first six digits of the id, so an id starting a1b2c3 gives "Guesta1b2c3".
std::optional<UserRecord> ProfileStore::insertUserLocked(const std::string& gameId,
                                                         const std::string& userName, StoreError& error) {
    {
        Statement count(db_, "SELECT COUNT(*) FROM users");
        if (count.step() != SQLITE_ROW) {
            noteErrorLocked();
            error = StoreError::Database;
            return std::nullopt;
        }
        // The limit covers users of all games together. With a limit of 100, the hundredth user is
        // still accepted and the next is refused.
        if (count.integer(0) >= maxUsers_) {
            error = StoreError::UserLimit;
            return std::nullopt;
        }
    }
    // 96 random bits: a clash is all but impossible, but a retry costs nothing.
    for (int attempt = 0; attempt < 4; ++attempt) {
        UserRecord user{newIdLocked(), gameId, userName};
        if (user.userName.empty()) user.userName = "Guest" + user.id.substr(0, 6);
        Statement s(db_, "INSERT INTO users (id, game_id, user_name, created_at) VALUES (?1, ?2, ?3, ?4)");
        s.bind(1, user.id);
        s.bind(2, user.gameId);
        s.bind(3, user.userName);
        s.bind(4, now());
        if (s.run()) return user;
        // Only a clash of ids is worth another try, since each round draws a new one; a different
        // error would just come back.
        if (sqlite3_extended_errcode(db_) != SQLITE_CONSTRAINT_PRIMARYKEY) break;
    }
    noteErrorLocked();
    error = StoreError::Database;
    return std::nullopt;
}

// The only write is a single INSERT, which SQLite commits on its own, so no Transaction is needed.
std::optional<UserRecord> ProfileStore::createUser(const std::string& gameId, StoreError& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    error = StoreError::None;
    return insertUserLocked(gameId, "", error);
}

std::optional<UserRecord> ProfileStore::login(const std::string& userId, const std::string& address,
                                              StoreError& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Assumes a database failure from here on, so the early returns below need to set the error
    // only when the reason is another one.
    error = StoreError::Database;
    Transaction tx(db_);
    if (!tx.ok()) {
        noteErrorLocked();
        return std::nullopt;
    }
    bool failed = false;
    std::optional<UserRecord> user = findUserLocked(userId, failed);
    if (!user) {
        if (!failed) error = StoreError::UnknownUser;
        return std::nullopt;
    }
    const long long at = now();
    Statement touch(db_, "UPDATE users SET last_login_at = ?1 WHERE id = ?2");
    touch.bind(1, at);
    touch.bind(2, user->id);
    // The game comes from the user's record, not from the caller. A later login from the same
    // address for the same game replaces the row, so the last user to log in there is the one
    // scoreUserFor finds.
    Statement remember(
        db_,
        "INSERT INTO logins (address, game_id, user_id, at) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT (address, game_id) DO UPDATE SET user_id = excluded.user_id, at = excluded.at");
    remember.bind(1, address);
    remember.bind(2, user->gameId);
    remember.bind(3, user->id);
    remember.bind(4, at);
    if (!touch.run() || !remember.run() || !tx.commit()) {
        noteErrorLocked();
        return std::nullopt;
    }
    error = StoreError::None;
    return user;
}

// Picks the user for a sign-in in three steps: the one who already has it in this game, else the
// current user if it has none of this kind, else a new user. `outcome` tells which it was, and the
// details are then written to that user. All of it is one transaction, so a failure at the end
// also undoes a user made on the way.
std::optional<UserRecord> ProfileStore::linkIdentity(const std::string& gameId, IdentityKind kind,
                                                     const std::string& identityId,
                                                     const ProfileDetails& details,
                                                     const std::string* currentUserId, LinkOutcome& outcome,
                                                     StoreError& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    error = StoreError::Database;
    Transaction tx(db_);
    if (!tx.ok()) {
        noteErrorLocked();
        return std::nullopt;
    }
    const bool facebook = kind == IdentityKind::Facebook;
    std::string userId;
    {
        Statement s(db_, facebook ? "SELECT id FROM users WHERE game_id = ?1 AND fb_id = ?2"
                                  : "SELECT id FROM users WHERE game_id = ?1 AND gp_id = ?2");
        s.bind(1, gameId);
        s.bind(2, identityId);
        const int step = s.step();
        if (step == SQLITE_ROW) {
            userId = s.text(0);
        } else if (step != SQLITE_DONE) {
            noteErrorLocked();
            return std::nullopt;
        }
    }
    // Stays OtherUser both when someone else already has the sign-in and when a new user is made
    // further down.
    outcome = LinkOutcome::OtherUser;
    if (!userId.empty() && currentUserId && userId == *currentUserId) outcome = LinkOutcome::AlreadyCurrent;
    if (userId.empty() && currentUserId) {
        bool failed = false;
        std::optional<UserRecord> claimed = findUserLocked(*currentUserId, failed);
        if (failed) return std::nullopt;
        if (!claimed) {
            error = StoreError::UnknownUser;
            return std::nullopt;
        }
        if (claimed->gameId != gameId) {
            error = StoreError::WrongGame;
            return std::nullopt;
        }
        // Only a user without a sign-in of this kind takes it over; else the sign-in gets its own user.
        Statement bind(db_, facebook ? "UPDATE users SET fb_id = ?1 WHERE id = ?2 AND fb_id IS NULL"
                                     : "UPDATE users SET gp_id = ?1 WHERE id = ?2 AND gp_id IS NULL");
        bind.bind(1, identityId);
        bind.bind(2, claimed->id);
        if (!bind.run()) {
            noteErrorLocked();
            return std::nullopt;
        }
        // Zero rows means the current user already has another sign-in of this kind; userId then
        // stays empty and the block below makes a new user. The count belongs to the latest write,
        // so read it before running another.
        if (sqlite3_changes(db_) == 1) {
            userId = claimed->id;
            outcome = LinkOutcome::BoundToCurrent;
        }
    }
    if (userId.empty()) {
        // A missing name is passed as empty, which gives the new user a guest name.
        std::optional<UserRecord> fresh = insertUserLocked(gameId, details.userName.value_or(""), error);
        if (!fresh) return std::nullopt;
        Statement bind(db_, facebook ? "UPDATE users SET fb_id = ?1 WHERE id = ?2"
                                     : "UPDATE users SET gp_id = ?1 WHERE id = ?2");
        bind.bind(1, identityId);
        bind.bind(2, fresh->id);
        if (!bind.run()) {
            noteErrorLocked();
            error = StoreError::Database;
            return std::nullopt;
        }
        userId = fresh->id;
    }
    // An empty user name would leave the player nameless on the board: keep the old one then.
    std::optional<std::string> userName = details.userName;
    if (userName && userName->empty()) userName.reset();
    // COALESCE keeps the old value where the bound one is NULL. A missing email leaves the stored
    // one as it is, while an empty email clears it.
    Statement update(
        db_,
        "UPDATE users SET first_name = COALESCE(?1, first_name), last_name = COALESCE(?2, last_name), "
        "email = COALESCE(?3, email), picture = COALESCE(?4, picture), "
        "user_name = COALESCE(?5, user_name), gender = COALESCE(?6, gender), "
        "location = COALESCE(?7, location) WHERE id = ?8");
    update.bind(1, details.firstName);
    update.bind(2, details.lastName);
    update.bind(3, details.email);
    update.bind(4, details.picture);
    update.bind(5, userName);
    update.bind(6, details.gender);
    update.bind(7, details.location);
    update.bind(8, userId);
    if (!update.run()) {
        noteErrorLocked();
        error = StoreError::Database;
        return std::nullopt;
    }
    bool failed = false;
    // Read back after the update, so the caller gets the name as it is now stored.
    std::optional<UserRecord> user = findUserLocked(userId, failed);
    if (!user || !tx.commit()) {
        noteErrorLocked();
        error = StoreError::Database;
        return std::nullopt;
    }
    error = StoreError::None;
    return user;
}

// Stores a score only if it beats the user's best for the game, and returns the best that then
// stands.
std::optional<long long> ProfileStore::recordScore(const std::string& gameId, const std::string& userId,
                                                   long long score, StoreError& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    error = StoreError::Database;
    Transaction tx(db_);
    if (!tx.ok()) {
        noteErrorLocked();
        return std::nullopt;
    }
    bool failed = false;
    std::optional<UserRecord> user = findUserLocked(userId, failed);
    if (failed) return std::nullopt;
    if (!user) {
        error = StoreError::UnknownUser;
        return std::nullopt;
    }
    if (user->gameId != gameId) {
        error = StoreError::WrongGame;
        return std::nullopt;
    }
    // The final WHERE makes a lower or equal score change nothing: with 500 stored, 300 leaves the
    // row alone and the SELECT still gives 500. An equal score also keeps its first achieved_at,
    // and with it its place among ties.
    Statement upsert(db_,
                     "INSERT INTO scores (game_id, user_id, score, achieved_at) VALUES (?1, ?2, ?3, ?4) "
                     "ON CONFLICT (game_id, user_id) DO UPDATE SET score = excluded.score, "
                     "achieved_at = excluded.achieved_at WHERE excluded.score > scores.score");
    upsert.bind(1, gameId);
    upsert.bind(2, userId);
    upsert.bind(3, score);
    upsert.bind(4, now());
    Statement best(db_, "SELECT score FROM scores WHERE game_id = ?1 AND user_id = ?2");
    best.bind(1, gameId);
    best.bind(2, userId);
    if (!upsert.run() || best.step() != SQLITE_ROW) {
        noteErrorLocked();
        return std::nullopt;
    }
    const long long result = best.integer(0);
    if (!tx.commit()) {
        noteErrorLocked();
        return std::nullopt;
    }
    error = StoreError::None;
    return result;
}

// Finds the user who last logged in from an address for a game. No login and one that is too old
// both give NotLoggedIn, which callers can tell from a Database error.
std::optional<std::string> ProfileStore::scoreUserFor(const std::string& gameId, const std::string& address,
                                                      long long windowSeconds, StoreError& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    Statement s(db_, "SELECT user_id, at FROM logins WHERE address = ?1 AND game_id = ?2");
    s.bind(1, address);
    s.bind(2, gameId);
    const int step = s.step();
    if (step == SQLITE_ROW) {
        // The window's end is excluded: with 600 seconds, a login at 1000 counts up to 1599 and no
        // longer at 1600.
        if (now() - s.integer(1) < windowSeconds) {
            error = StoreError::None;
            return s.text(0);
        }
        error = StoreError::NotLoggedIn;
        return std::nullopt;
    }
    if (step == SQLITE_DONE) {
        error = StoreError::NotLoggedIn;
    } else {
        noteErrorLocked();
        error = StoreError::Database;
    }
    return std::nullopt;
}

// Returns one page of a game's scores with the total count. An offset past the end gives no
// entries but still the right total.
std::optional<LeaderboardPage> ProfileStore::leaderboard(const std::string& gameId, long long offset,
                                                         long long limit, StoreError& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    error = StoreError::Database;
    LeaderboardPage page;
    Statement count(db_, "SELECT COUNT(*) FROM scores WHERE game_id = ?1");
    count.bind(1, gameId);
    if (count.step() != SQLITE_ROW) {
        noteErrorLocked();
        return std::nullopt;
    }
    page.total = count.integer(0);
    // Equal scores: whoever got there first ranks higher; the id only makes the order total.
    Statement rows(db_,
                   "SELECT s.user_id, u.user_name, s.score FROM scores s JOIN users u ON u.id = s.user_id "
                   "WHERE s.game_id = ?1 ORDER BY s.score DESC, s.achieved_at ASC, s.user_id ASC "
                   "LIMIT ?2 OFFSET ?3");
    rows.bind(1, gameId);
    rows.bind(2, limit);
    rows.bind(3, offset);
    int step = SQLITE_ROW;
    // Ranks go on from the rows skipped: offset 20 makes the first entry rank 21. Equal scores
    // still get different ranks.
    long long rank = offset;
    while ((step = rows.step()) == SQLITE_ROW) {
        page.entries.push_back(LeaderboardEntry{++rank, rows.text(0), rows.text(1), rows.integer(2)});
    }
    // The loop also ends on an error; the rows read so far are then dropped instead of being
    // passed off as a full page.
    if (step != SQLITE_DONE) {
        noteErrorLocked();
        return std::nullopt;
    }
    error = StoreError::None;
    return page;
}

}  // namespace profile_server
