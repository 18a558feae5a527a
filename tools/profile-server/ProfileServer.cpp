/*
 * Turns HTTP requests into calls on a ProfileStore and writes the results as JSON. The constructor
 * sets the limits, routes and hooks; after that bind has to succeed before listen, which serves
 * until stop. A handler checks its input step by step, and a helper that rejects something writes
 * the error answer itself and returns null, so the handler only has to return. Errors from the
 * store go through storeFailure, which picks the HTTP status. Handlers that act for a user leave
 * its id in a thread-local string that the logger hook prints and clears.
 */
#include "ProfileServer.h"

#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <climits>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>

#include "FormBody.h"

namespace profile_server {
namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// A larger body is refused by the library with 413, which the error handler in the constructor
// turns into JSON.
constexpr std::size_t kMaxBodyBytes = 64 * 1024;
constexpr long long kMaxLeaderboardPage = 100;
// Keeps offset plus row number, which becomes the rank, far from overflowing a long long.
constexpr long long kMaxOffset = 1'000'000'000;

void key(Writer& w, const char* name) {
    w.Key(name);
}
// Passes the length along, so the writer needs no terminator; it also escapes quotes and control
// characters.
void text(Writer& w, const std::string& s) {
    w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
}

// Every answer is one JSON object beginning with its "status"; `fill` adds the rest.
void answer(httplib::Response& res, int httpStatus, const char* status,
            const std::function<void(Writer&)>& fill) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    key(w, "status");
    w.String(status);
    // Runs inside the open object, so `fill` must write whole key and value pairs and close each
    // array or object it opens. An empty function is allowed and leaves just {"status":"success"}.
    if (fill) fill(w);
    w.EndObject();
    res.status = httpStatus;
    res.set_content(buffer.GetString(), buffer.GetSize(), "application/json");
}

void success(httplib::Response& res, const std::function<void(Writer&)>& fill) {
    answer(res, 200, "success", fill);
}

// Gives, for example, {"status":"error","message":"not found"}. Capturing `message` by reference
// is fine because answer runs the lambda before it returns.
void failure(httplib::Response& res, int httpStatus, const std::string& message) {
    answer(res, httpStatus, "error", [&](Writer& w) {
        key(w, "message");
        text(w, message);
    });
}

// Maps a store error to an answer. Errors the client can act on get their own status and text; a
// database error is detailed only on stderr, and the client sees a general 500. None shares that
// path, so a null result that came without a reason still gets an answer.
void storeFailure(httplib::Response& res, StoreError error, const ProfileStore& store) {
    switch (error) {
        case StoreError::UnknownUser: failure(res, 404, "unknown user"); return;
        case StoreError::WrongGame: failure(res, 400, "user belongs to another game"); return;
        case StoreError::UserLimit:
            failure(res, 503, "user limit reached: this server takes no new users");
            return;
        case StoreError::NotLoggedIn:
            failure(res, 409, "no recent login from this address for this game: log in first or send userId");
            return;
        case StoreError::None:
        case StoreError::Database: break;
    }
    std::fprintf(stderr, "database error: %s\n", store.lastDatabaseError().c_str());
    failure(res, 500, "database error");
}

// The body as a form, or a 4xx already written.
std::optional<FormBody> readForm(const httplib::Request& req, httplib::Response& res) {
    const std::string type = req.get_header_value("Content-Type");
    // rfind with position 0 is a prefix test: "application/x-www-form-urlencoded; charset=UTF-8"
    // passes and "application/json" gets 415. A request without the header is read as a form too.
    if (!type.empty() && type.rfind("application/x-www-form-urlencoded", 0) != 0) {
        failure(res, 415, "expected an application/x-www-form-urlencoded body");
        return std::nullopt;
    }
    std::string error;
    std::optional<FormBody> form = FormBody::parse(req.body, error);
    if (!form) failure(res, 400, error);
    return form;
}

// A required form field, or a 400 already written.
const std::string* required(const FormBody& form, const char* name, httplib::Response& res) {
    // The pointer belongs to `form`, so it must not be used after the form is gone. Only absence
    // is refused here: an empty value passes, and callers that mind must check for it.
    const std::string* value = form.find(name);
    if (!value) failure(res, 400, std::string("missing field: ") + name);
    return value;
}

// The game id from the address, or a 400 already written.
std::optional<std::string> gameFromPath(const httplib::Request& req, httplib::Response& res) {
    // matches[0] is the whole path and matches[1] the first group. Without a group the id stays
    // empty and fails the check below.
    std::string gameId = req.matches.size() >= 2 ? req.matches[1].str() : std::string();
    if (!isHexId(gameId)) {
        failure(res, 400, "bad game id: expected 24 lowercase hexadecimal digits");
        return std::nullopt;
    }
    return gameId;
}

// The user a request acted for, for its log line; the logger runs on the handler's thread right after it.
thread_local std::string tRequestUser;

// Reads an optional query number. An absent one gives `fallback`, which is not checked against the
// range; one out of range is refused, not clamped, so limit=0 with a minimum of 1 is a 400. Null
// means the answer is already written.
std::optional<long long> queryNumber(const httplib::Request& req, httplib::Response& res, const char* name,
                                     long long fallback, long long min, long long max) {
    const std::size_t count = req.get_param_value_count(name);
    if (count == 0) return fallback;
    // get_param_value below reads a single value, so a second one would otherwise be ignored
    // without a word.
    if (count > 1) {
        failure(res, 400, std::string("repeated field: ") + name);
        return std::nullopt;
    }
    std::optional<long long> n = parseInteger(req.get_param_value(name), min, max);
    if (!n) {
        failure(res, 400,
                "bad number: " + std::string(name) + " must be a whole number from " + std::to_string(min) +
                    " to " + std::to_string(max));
    }
    return n;
}

}  // namespace

// Keeps a reference to `store`, which must outlive the server. The routes capture `this`, so the
// object has to stay where it is while requests are served.
ProfileServer::ProfileServer(ProfileStore& store, Options options)
    : store_(store), options_(options), http_(std::make_unique<httplib::Server>()) {
    // Wrapped in httplib::Server::Handler: a bare lambda or bind is ambiguous between Post overloads.
    auto route = [this](void (ProfileServer::*member)(const httplib::Request&, httplib::Response&)) {
        return httplib::Server::Handler([this, member](const httplib::Request& req, httplib::Response& res) {
            (this->*member)(req, res);
        });
    };
    http_->set_payload_max_length(kMaxBodyBytes);
    // Idle keep-alive connections hold up stop() until they time out: keep that short.
    http_->set_keep_alive_timeout(1);
    http_->Post(R"(/apps/user/login)", route(&ProfileServer::login));
    http_->Post(R"(/apps/user)", route(&ProfileServer::updateProfile));
    // Each [^/]+ takes exactly one path segment. The pattern does not demand 24 hex digits, so a
    // malformed id reaches gameFromPath and gets a 400 that explains it instead of a bare 404.
    http_->Post(R"(/apps/([^/]+)/user)", route(&ProfileServer::createUser));
    http_->Post(R"(/apps/score/([^/]+))", route(&ProfileServer::uploadScore));
    http_->Get(R"(/apps/score/([^/]+))", route(&ProfileServer::leaderboard));

    // Answers the library makes itself (no route, body too large) get our JSON shape too.
    http_->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&,
                                                                     httplib::Response& res) {
        // The library calls this for error statuses set by our own handlers as well. A body means
        // failure has already written the answer, and it must not be overwritten.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        const int status = res.status;
        failure(res, status, status == 404 ? "not found" : status == 413 ? "body too large" : "bad request");
        return httplib::Server::HandlerResponse::Handled;
    }));
    // The exception's text is not sent on; the client gets the usual JSON shape with a 500.
    http_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        failure(res, 500, "internal error");
    });
    // Library threads serve many requests in turn, so an id left from an earlier one must not
    // reach this one's log line. Unhandled lets normal routing go on.
    http_->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        tRequestUser.clear();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http_->set_logger([](const httplib::Request& req, const httplib::Response& res) {
        if (tRequestUser.empty()) {
            std::fprintf(stderr, "%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
        } else {
            std::fprintf(stderr, "%s %s %d user=%s\n", req.method.c_str(), req.path.c_str(), res.status,
                         tRequestUser.c_str());
        }
        tRequestUser.clear();
    });
}

// The two library calls report differently: bind_to_any_port returns the chosen port or -1, while
// bind_to_port returns a bool, turned here into the same form.
int ProfileServer::bind(const std::string& address, int port) {
    if (port == 0) return http_->bind_to_any_port(address);
    return http_->bind_to_port(address, port) ? port : -1;
}

// Uses the socket made by bind, so bind comes first. It blocks the calling thread, so stop has to
// be called from another one.
bool ProfileServer::listen() {
    return http_->listen_after_bind();
}

void ProfileServer::stop() {
    http_->stop();
}

bool ProfileServer::isRunning() const {
    return http_->is_running();
}

// Defined here, where httplib::Server is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
ProfileServer::~ProfileServer() = default;

// The game id arrives twice, in the path and in the form, and both must agree. Only the path's
// copy is checked for its format; equality then covers the other.
void ProfileServer::createUser(const httplib::Request& req, httplib::Response& res) {
    const std::optional<std::string> gameId = gameFromPath(req, res);
    if (!gameId) return;
    std::optional<FormBody> form = readForm(req, res);
    if (!form) return;
    const std::string* bodyGame = required(*form, "gameId", res);
    if (!bodyGame) return;
    if (*bodyGame != *gameId) {
        failure(res, 400, "gameId does not match the address");
        return;
    }
    StoreError error = StoreError::None;
    std::optional<UserRecord> user = store_.createUser(*gameId, error);
    if (!user) {
        storeFailure(res, error, store_);
        return;
    }
    // Set only once the store has succeeded, so a refused request is logged without a user.
    tRequestUser = user->id;
    success(res, [&](Writer& w) {
        key(w, "userId");
        text(w, user->id);
        key(w, "userName");
        text(w, user->userName);
    });
}

// Besides checking the user, this has the store remember the caller's address. Later profile
// updates and score uploads that carry no userId are matched to this user through it.
void ProfileServer::login(const httplib::Request& req, httplib::Response& res) {
    std::optional<FormBody> form = readForm(req, res);
    if (!form) return;
    const std::string* userId = required(*form, "userId", res);
    if (!userId) return;
    StoreError error = StoreError::None;
    std::optional<UserRecord> user = store_.login(*userId, req.remote_addr, error);
    if (!user) {
        storeFailure(res, error, store_);
        return;
    }
    tRequestUser = user->id;
    success(res, [&](Writer& w) {
        key(w, "userId");
        text(w, user->id);
        key(w, "userName");
        text(w, user->userName);
    });
}

// Binds a sign-in to a user and updates that user's details. It settles the game, then the kind of
// sign-in, then the current user, and leaves the choice of the final user to linkIdentity.
void ProfileServer::updateProfile(const httplib::Request& req, httplib::Response& res) {
    std::optional<FormBody> form = readForm(req, res);
    if (!form) return;
    const std::string* gameId = required(*form, "gameId", res);
    if (!gameId) return;
    if (!isHexId(*gameId)) {
        failure(res, 400, "bad game id: expected 24 lowercase hexadecimal digits");
        return;
    }
    // A Facebook sign-in sends fb_id and fb_token, a Google Play one gp_id and gp_token.
    const bool facebook = form->has("fb_id");
    if (!facebook && !form->has("gp_id")) {
        failure(res, 400, "missing field: fb_id or gp_id");
        return;
    }
    // When both kinds are sent, fb_id wins and the gp_ fields are ignored.
    const char* idField = facebook ? "fb_id" : "gp_id";
    // Cannot be null: one of the two has() tests above succeeded for this very field.
    const std::string* identityId = form->find(idField);
    if (identityId->empty()) {
        failure(res, 400, std::string("empty field: ") + idField);
        return;
    }
    // The token is taken on trust: this server is for local play and tests, not the internet.
    if (!required(*form, facebook ? "fb_token" : "gp_token", res)) return;

    // Keeps absent and empty apart: an absent field leaves the stored value alone, while an empty
    // one is passed on as an empty string.
    auto optionalField = [&](const char* name) -> std::optional<std::string> {
        const std::string* v = form->find(name);
        return v ? std::optional<std::string>(*v) : std::nullopt;
    };
    ProfileDetails details;
    details.firstName = optionalField("firstName");
    details.lastName = optionalField("lastName");
    details.email = optionalField("email");
    details.picture = optionalField("picture");
    details.userName = optionalField("userName");
    details.gender = optionalField("gender");
    details.location = optionalField("location");

    // The caller's user: the one it names, else the one that last logged in from its address. The
    // game's own form names none, so the login it made at launch tells.
    StoreError error = StoreError::None;
    std::optional<std::string> current;
    if (const std::string* given = form->find("userId")) {
        current = *given;
    } else {
        current = store_.scoreUserFor(*gameId, req.remote_addr, options_.loginWindowSeconds, error);
        // Having no recent login is not an error here: `current` stays empty and linkIdentity
        // finds or makes a user for the sign-in. Only a database failure ends the request.
        if (!current && error == StoreError::Database) {
            storeFailure(res, error, store_);
            return;
        }
    }
    LinkOutcome outcome = LinkOutcome::OtherUser;
    std::optional<UserRecord> user =
        store_.linkIdentity(*gameId, facebook ? IdentityKind::Facebook : IdentityKind::GooglePlay,
                            *identityId, details, current ? &*current : nullptr, outcome, error);
    if (!user) {
        storeFailure(res, error, store_);
        return;
    }
    tRequestUser = user->id;
    // "newUserId" tells the caller which user to be from now on: none when the sign-in was just bound
    // to its user (log in again, to upload), empty when it was that user's already (nothing to do).
    success(res, [&](Writer& w) {
        // The remaining outcome, OtherUser, sends a real id, whether that user already had the
        // sign-in or was just made for it.
        if (outcome != LinkOutcome::BoundToCurrent) {
            key(w, "newUserId");
            text(w, outcome == LinkOutcome::AlreadyCurrent ? std::string() : user->id);
        }
        key(w, "userName");
        text(w, user->userName);
    });
}

void ProfileServer::uploadScore(const httplib::Request& req, httplib::Response& res) {
    const std::optional<std::string> gameId = gameFromPath(req, res);
    if (!gameId) return;
    std::optional<FormBody> form = readForm(req, res);
    if (!form) return;
    const std::string* scoreText = required(*form, "score", res);
    if (!scoreText) return;
    // Takes "0" up to INT_MAX; "-5", "12x" and an empty value all end in the 400 below.
    const std::optional<long long> score = parseInteger(*scoreText, 0, INT_MAX);
    if (!score) {
        failure(res, 400, "bad number: score must be a whole number from 0 to " + std::to_string(INT_MAX));
        return;
    }
    StoreError error = StoreError::None;
    std::string userId;
    if (const std::string* given = form->find("userId")) {
        userId = *given;
    } else {
        // The score form names no user: it is the one who just logged in from the same address.
        std::optional<std::string> recent =
            store_.scoreUserFor(*gameId, req.remote_addr, options_.loginWindowSeconds, error);
        if (!recent) {
            storeFailure(res, error, store_);
            return;
        }
        userId = *recent;
    }
    // Checks that the user exists and belongs to this game, also when the form named it. The
    // result is the stored best, not the uploaded score: with 500 stored, uploading 300 answers
    // bestScore 500.
    std::optional<long long> best = store_.recordScore(*gameId, userId, *score, error);
    if (!best) {
        storeFailure(res, error, store_);
        return;
    }
    tRequestUser = userId;
    success(res, [&](Writer& w) {
        key(w, "userId");
        text(w, userId);
        key(w, "bestScore");
        w.Int64(*best);
    });
}

// Needs no user, so its log line names none. The game id is checked for format only: a game
// without scores answers 200 with total 0 and an empty list.
void ProfileServer::leaderboard(const httplib::Request& req, httplib::Response& res) {
    const std::optional<std::string> gameId = gameFromPath(req, res);
    if (!gameId) return;
    const std::optional<long long> offset = queryNumber(req, res, "offset", 0, 0, kMaxOffset);
    if (!offset) return;
    const std::optional<long long> limit = queryNumber(req, res, "limit", 10, 1, kMaxLeaderboardPage);
    if (!limit) return;
    StoreError error = StoreError::None;
    std::optional<LeaderboardPage> page = store_.leaderboard(*gameId, *offset, *limit, error);
    if (!page) {
        storeFailure(res, error, store_);
        return;
    }
    success(res, [&](Writer& w) {
        key(w, "gameId");
        text(w, *gameId);
        key(w, "offset");
        w.Int64(*offset);
        key(w, "limit");
        w.Int64(*limit);
        // Counts the game's scores across all pages, so a client can tell whether more follow:
        // offset 20 with limit 10 and total 35 leaves five.
        key(w, "total");
        w.Int64(page->total);
        key(w, "scores");
        w.StartArray();
        for (const LeaderboardEntry& e : page->entries) {
            w.StartObject();
            key(w, "rank");
            w.Int64(e.rank);
            key(w, "userId");
            text(w, e.userId);
            key(w, "userName");
            text(w, e.userName);
            key(w, "score");
            w.Int64(e.score);
            w.EndObject();
        }
        w.EndArray();
    });
}

}  // namespace profile_server
