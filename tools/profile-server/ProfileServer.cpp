/*
 * Answers HTTP requests about accounts, sign-ins, scores and leaderboards with JSON. HttpServer
 * calls handle() on its worker threads, and handle() picks one of five methods by verb and path.
 * These check their input step by step; a helper that refuses has already written the answer, so
 * its caller just returns. What passes goes to the ProfileStore, and storeFailure() turns the
 * store's errors into answers. Several requests can run at once, so whatever belongs to one stays
 * in local variables, while the store, the options and the two rate limiters are shared.
 */
#include "ProfileServer.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <optional>

#include "FormBody.h"
#include "Secret.h"

namespace profile_server {
namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Bounds for the leaderboard's query numbers. A number beyond them is refused and not clamped:
// limit=101 gets a 400, not a page of 100.
constexpr long long kMaxLeaderboardPage = 100;
constexpr long long kMaxOffset = 1'000'000'000;

// The length is passed along so that a zero byte inside the text is escaped and does not end it.
void text(Writer& w, const std::string& s) {
    w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
}

// Every answer is one JSON object beginning with its "status"; `fill` adds the rest.
void answer(HttpResponse& res, int httpStatus, const char* status, const std::function<void(Writer&)>& fill) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("status");
    w.String(status);
    // `fill` writes whole key and value pairs into the open object and has to close whatever it
    // opens itself.
    if (fill) fill(w);
    w.EndObject();
    res.status = httpStatus;
    res.contentType = "application/json";
    res.body.assign(buffer.GetString(), buffer.GetSize());
}

void success(HttpResponse& res, const std::function<void(Writer&)>& fill) {
    answer(res, 200, "success", fill);
}

void failure(HttpResponse& res, int httpStatus, const std::string& message) {
    answer(res, httpStatus, "error", [&](Writer& w) {
        w.Key("message");
        text(w, message);
    });
}

// Can come before or after failure(), because answer() sets status, type and body and leaves the
// headers alone.
void retryAfter(HttpResponse& res, int seconds) {
    res.headers.emplace_back("Retry-After", std::to_string(seconds));
}

// The client gets a fixed message for each error; the database's own words go to stderr only.
void storeFailure(HttpResponse& res, StoreError error, const ProfileStore& store) {
    switch (error) {
        case StoreError::NotYours:
            // The same answer for an unknown user and for someone else's: ids cannot be told apart.
            failure(res, 401, "not your account: send the secret this server issued for it");
            return;
        case StoreError::WrongGame: failure(res, 400, "user belongs to another game"); return;
        case StoreError::UserLimit:
            failure(res, 503, "user limit reached: this server takes no new users");
            return;
        case StoreError::BadCursor: failure(res, 400, "bad cursor: use a page's \"next\" as it is"); return;
        // None ends in the 500 as well, so a store call that failed without giving a reason still
        // gets an answer.
        case StoreError::None:
        case StoreError::Database: break;
    }
    std::fprintf(stderr, "database error: %s\n", store.lastDatabaseError().c_str());
    failure(res, 500, "database error");
}

// The body as a form, or a 4xx already written.
std::optional<FormBody> readForm(const HttpRequest& req, HttpResponse& res) {
    const std::string* type = req.header("content-type");
    // Only the beginning is compared, so a "; charset=..." after the type passes. A missing or
    // empty type is taken as a form.
    if (type && !type->empty() && type->rfind("application/x-www-form-urlencoded", 0) != 0) {
        failure(res, 415, "expected an application/x-www-form-urlencoded body");
        return std::nullopt;
    }
    std::string error;
    std::optional<FormBody> form = FormBody::parse(req.body, error);
    if (!form) failure(res, 400, error);
    return form;
}

// A required form field, or a 400 already written.
const std::string* required(const FormBody& form, const char* name, HttpResponse& res) {
    // Only a missing field is refused here. Whether an empty value will do is for the caller to
    // check, as updateProfile() does for the identity's id.
    const std::string* value = form.find(name);
    if (!value) failure(res, 400, std::string("missing field: ") + name);
    return value;
}

bool checkGame(const std::string& gameId, HttpResponse& res) {
    if (isHexId(gameId)) return true;
    failure(res, 400, "bad game id: expected 24 lowercase hexadecimal digits");
    return false;
}

std::optional<long long> queryNumber(const FormBody& query, HttpResponse& res, const char* name,
                                     long long fallback, long long min, long long max) {
    const std::string* value = query.find(name);
    // The fallback is returned as it is, without a check against min and max. An empty result
    // means that the 400 is already written.
    if (!value) return fallback;
    std::optional<long long> n = parseInteger(*value, min, max);
    if (!n) {
        failure(res, 400,
                "bad number: " + std::string(name) + " must be a whole number from " + std::to_string(min) +
                    " to " + std::to_string(max));
    }
    return n;
}

// The secret a request carries ("Authorization: Bearer SECRET"): none, or its hash. A header that
// holds no secret of ours is an error (401 written), never a request without one.
struct Credential {
    bool given = false;
    std::string hash;
};
std::optional<Credential> credentialOf(const HttpRequest& req, HttpResponse& res) {
    const std::string* header = req.header("authorization");
    if (!header) return Credential{};
    const std::string& h = *header;
    // HTTP treats scheme names as case-insensitive, hence the lowering below. The space is part of
    // the constant, so a secret starts at the eighth character.
    constexpr std::string_view kScheme = "bearer ";
    std::string scheme = h.substr(0, kScheme.size());
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const std::string secret = h.size() > kScheme.size() ? h.substr(kScheme.size()) : std::string();
    // The form is checked before hashing, so a malformed header costs no lookup in the store.
    if (scheme != kScheme || !isSecretForm(secret)) {
        failure(res, 401, "not your account: send the secret this server issued for it");
        return std::nullopt;
    }
    // Only the hash goes on from here; the plain secret does not leave this function.
    return Credential{true, secretHash(secret)};
}

// The members that the answers of createUser() and login() share. The leaderboard names players by
// publicId and does not give out the userId.
void userMembers(Writer& w, const UserRecord& user) {
    w.Key("userId");
    text(w, user.id);
    w.Key("userName");
    text(w, user.userName);
    w.Key("publicId");
    text(w, user.publicId);
}

}  // namespace

// The limiters read options_, since the parameter has been moved from by then. Members are
// initialised in the order the class declares them, so options_ has to be declared before both.
ProfileServer::ProfileServer(ProfileStore& store, Options options)
    : store_(store),
      options_(std::move(options)),
      creations_(options_.creationsPerMinute),
      logins_(options_.loginsPerMinute) {
    // Neither headers nor bodies are written to the log, and those are where secrets and provider
    // tokens travel.
    auto logger = [](const HttpRequest& req, const HttpResponse& res) {
        if (res.logNote.empty()) {
            std::fprintf(stderr, "%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
        } else {
            std::fprintf(stderr, "%s %s %d %s\n", req.method.c_str(), req.path.c_str(), res.status,
                         res.logNote.c_str());
        }
    };
    // Gives the answers HttpServer makes by itself the same JSON shape as the handlers' own, so a
    // client needs to parse only one kind of error.
    auto errors = [](int status, const std::string& message) {
        HttpResponse res;
        failure(res, status, message);
        return res;
    };
    // The handler keeps `this` and runs on the worker threads, so this object must stay where it
    // is for as long as the server runs.
    http_ = std::make_unique<HttpServer>(
        options_.limits, [this](const HttpRequest& req, HttpResponse& res) { handle(req, res); }, logger,
        errors);
}

ProfileServer::~ProfileServer() = default;

int ProfileServer::bind(const std::string& address, int port) {
    return http_->bind(address, port);
}

// Needs a successful bind() first, then blocks the calling thread until stop() is called from
// elsewhere.
bool ProfileServer::listen() {
    return http_->run();
}

void ProfileServer::stop() {
    http_->stop();
}

bool ProfileServer::isRunning() const {
    return http_->isRunning();
}

// Whose allowance a request uses. The header counts only when the connection itself comes from a
// listed proxy; anyone else could write a new address into it each time and never reach a limit.
std::string ProfileServer::clientOf(const HttpRequest& req) const {
    const auto& proxies = options_.trustedProxies;
    if (std::find(proxies.begin(), proxies.end(), req.peer) != proxies.end()) {
        if (const std::string* real = req.header("x-real-ip")) {
            // An empty value or one over 45 characters is ignored, and the proxy's own address
            // counts instead; such requests then share one allowance.
            if (!real->empty() && real->size() <= 45) return *real;
        }
    }
    return req.peer;
}

// Callers come here after checking the input and before asking the store, so a malformed request
// uses up none of the allowance. The wait appears both in the message and in Retry-After.
bool ProfileServer::withinRate(RateLimiter& limiter, const HttpRequest& req, HttpResponse& res,
                               const char* what) {
    int wait = 0;
    if (limiter.allow(clientOf(req), wait)) return true;
    failure(
        res, 429,
        std::string("too many ") + what + " from this address: try again in " + std::to_string(wait) + " s");
    retryAfter(res, wait);
    return false;
}

void ProfileServer::handle(const HttpRequest& req, HttpResponse& res) {
    const std::string& path = req.path;
    const bool post = req.method == "POST";
    constexpr std::string_view kApps = "/apps/";
    constexpr std::string_view kScore = "/apps/score/";
    if (post && path == "/apps/user/login") return login(req, res);
    if (post && path == "/apps/user") return updateProfile(req, res);
    // Matches exactly one segment after "/apps/score/". It has to stand before the rule for new
    // users, because "/apps/score/user" fits both. Methods other than POST and GET fall through to
    // the 404.
    if (path.rfind(kScore, 0) == 0 && path.find('/', kScore.size()) == std::string::npos) {
        const std::string gameId = path.substr(kScore.size());
        if (post) return uploadScore(req, res, gameId);
        if (req.method == "GET") return leaderboard(req, res, gameId);
    }
    // "/apps/" is 6 characters and "/user" is 5, so a path must be longer than 11 to have an id in
    // between. Without that test "/apps/user", with 10, would match both ends on the same slash
    // and the length below would wrap around.
    if (post && path.rfind(kApps, 0) == 0 && path.size() > kApps.size() + 5 &&
        path.compare(path.size() - 5, 5, "/user") == 0) {
        const std::string gameId = path.substr(kApps.size(), path.size() - kApps.size() - 5);
        if (!gameId.empty() && gameId.find('/') == std::string::npos) return createUser(req, res, gameId);
    }
    failure(res, 404, "not found");
}

void ProfileServer::createUser(const HttpRequest& req, HttpResponse& res, const std::string& gameId) {
    if (!checkGame(gameId, res)) return;
    std::optional<FormBody> form = readForm(req, res);
    if (!form) return;
    const std::string* bodyGame = required(*form, "gameId", res);
    if (!bodyGame) return;
    if (*bodyGame != gameId) {
        failure(res, 400, "gameId does not match the address");
        return;
    }
    if (!withinRate(creations_, req, res, "new users")) return;
    // The store gets only the hash, so the answer below is the one place where the client learns
    // the secret.
    const std::string secret = newSecret();
    StoreError error = StoreError::None;
    std::optional<UserRecord> user = store_.createUser(gameId, secretHash(secret), error);
    if (!user) {
        storeFailure(res, error, store_);
        return;
    }
    res.logNote = "user=" + user->id;
    success(res, [&](Writer& w) {
        userMembers(w, *user);
        w.Key("secret");
        text(w, secret);
    });
}

void ProfileServer::login(const HttpRequest& req, HttpResponse& res) {
    std::optional<FormBody> form = readForm(req, res);
    if (!form) return;
    const std::string* userId = required(*form, "userId", res);
    if (!userId) return;
    std::optional<Credential> credential = credentialOf(req, res);
    if (!credential) return;
    if (!withinRate(logins_, req, res, "logins")) return;
    // Made before it is known whether it will be needed, because the store has to have the hash
    // during the call. It is sent only if the store reports it as claimed, and otherwise dropped.
    const std::string claim = newSecret();
    bool claimed = false;
    StoreError error = StoreError::None;
    // A null pointer tells the store that no secret was sent, which is not the same as a wrong
    // one; a malformed header has already ended in a 401.
    std::optional<UserRecord> user = store_.login(*userId, credential->given ? &credential->hash : nullptr,
                                                  secretHash(claim), claimed, error);
    if (!user) {
        storeFailure(res, error, store_);
        return;
    }
    res.logNote = "user=" + user->id;
    success(res, [&](Writer& w) {
        userMembers(w, *user);
        if (claimed) {
            w.Key("secret");
            text(w, claim);
        }
    });
}

void ProfileServer::updateProfile(const HttpRequest& req, HttpResponse& res) {
    std::optional<FormBody> form = readForm(req, res);
    if (!form) return;
    const std::string* gameId = required(*form, "gameId", res);
    if (!gameId || !checkGame(*gameId, res)) return;
    // A Facebook sign-in sends fb_id and fb_token, a Google Play one gp_id and gp_token.
    const bool facebook = form->has("fb_id");
    // With both ids in the form the Facebook one is used and the other ignored.
    if (!facebook && !form->has("gp_id")) {
        failure(res, 400, "missing field: fb_id or gp_id");
        return;
    }
    const char* idField = facebook ? "fb_id" : "gp_id";
    // One of the two fields is known to be there, so the pointer is not null.
    const std::string* identityId = form->find(idField);
    if (identityId->empty()) {
        failure(res, 400, std::string("empty field: ") + idField);
        return;
    }
    const std::string* token = required(*form, facebook ? "fb_token" : "gp_token", res);
    if (!token) return;
    std::optional<Credential> credential = credentialOf(req, res);
    if (!credential) return;
    // Uses the same limiter as login(), so both draw on one allowance per client.
    if (!withinRate(logins_, req, res, "sign-ins")) return;

    StoreError error = StoreError::None;
    std::optional<UserRecord> current;
    // Settled before the provider is asked, so an unknown secret or a user of another game ends
    // here without a call outside.
    if (credential->given) {
        current = store_.userForSecret(credential->hash, error);
        if (!current) {
            storeFailure(res, error, store_);
            return;
        }
        if (current->gameId != *gameId) {
            failure(res, 400, "user belongs to another game");
            return;
        }
    }

    // Only the provider can say whose a token is; without its word the id proves nothing.
    std::string verifiedId;
    // Without a verifier set up for the provider, verifiedId stays empty and the sign-in goes on
    // as unverified, just as with a verdict that is neither Unavailable nor Verified. A token that
    // is verified but belongs to another id is refused outright.
    if (ProviderVerifier* verifier = facebook ? options_.facebook : options_.google) {
        const ProviderVerifier::Result verdict = verifier->verify(*token);
        if (verdict.verdict == ProviderVerifier::Verdict::Unavailable) {
            failure(res, 503, "the sign-in provider did not answer: try again shortly");
            retryAfter(res, 5);
            return;
        }
        if (verdict.verdict == ProviderVerifier::Verdict::Verified) {
            if (verdict.providerId != *identityId) {
                failure(res, 403, std::string("the token is not for this ") + idField);
                return;
            }
            verifiedId = *identityId;
        }
    }
    // Past this point there is a verified identity, a user proved by a secret, or both. A secret
    // alone is enough to go on, but the identity is then passed on as unverified.
    if (verifiedId.empty() && !current) {
        failure(res, 401, "an unverified sign-in finds no account: send the secret of yours");
        return;
    }

    // Keeps a field that was not sent (nullopt) apart from one that was sent empty, so the store
    // can tell the two cases apart.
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

    // Made up front as in login(); it reaches the client only when the outcome is OtherUser.
    const std::string secret = newSecret();
    LinkOutcome outcome = LinkOutcome::BoundToCurrent;
    // Both ids are passed: verifiedId is empty unless the provider confirmed it, while identityId
    // is what the client claims.
    std::optional<UserRecord> user = store_.linkIdentity(
        *gameId, facebook ? IdentityKind::Facebook : IdentityKind::GooglePlay, verifiedId, *identityId,
        details, current ? &*current : nullptr, secretHash(secret), outcome, error);
    if (!user) {
        storeFailure(res, error, store_);
        return;
    }
    res.logNote = "user=" + user->id;
    // "newUserId" tells the caller which user to be from now on: none when the sign-in was just bound
    // to its user (log in again, to upload), empty when it was that user's already (nothing to do).
    success(res, [&](Writer& w) {
        if (outcome != LinkOutcome::BoundToCurrent) {
            w.Key("newUserId");
            text(w, outcome == LinkOutcome::AlreadyCurrent ? std::string() : user->id);
        }
        // The caller is to go on as a different user and needs a secret for that account; in the
        // other cases none is sent.
        if (outcome == LinkOutcome::OtherUser) {
            w.Key("secret");
            text(w, secret);
        }
        w.Key("userName");
        text(w, user->userName);
        w.Key("publicId");
        text(w, user->publicId);
        w.Key("verified");
        w.Bool(!verifiedId.empty());
    });
}

void ProfileServer::uploadScore(const HttpRequest& req, HttpResponse& res, const std::string& gameId) {
    if (!checkGame(gameId, res)) return;
    std::optional<FormBody> form = readForm(req, res);
    if (!form) return;
    const std::string* scoreText = required(*form, "score", res);
    if (!scoreText) return;
    // The upper bound is included: with a 32-bit int, 2147483647 passes and 2147483648 gets the
    // 400.
    const std::optional<long long> score = parseInteger(*scoreText, 0, INT_MAX);
    if (!score) {
        failure(res, 400, "bad number: score must be a whole number from 0 to " + std::to_string(INT_MAX));
        return;
    }
    std::optional<Credential> credential = credentialOf(req, res);
    if (!credential) return;
    // credentialOf() lets a request without the header pass, because login() and updateProfile()
    // can go on without one. Here it is required.
    if (!credential->given) {
        failure(res, 401, "a score needs the secret of its account");
        return;
    }
    StoreError error = StoreError::None;
    // The user is found by the secret alone and not by a field of the form, so a score can only go
    // to the account whose secret was sent.
    std::optional<UserRecord> user = store_.userForSecret(credential->hash, error);
    if (!user) {
        storeFailure(res, error, store_);
        return;
    }
    if (user->gameId != gameId) {
        failure(res, 400, "user belongs to another game");
        return;
    }
    // The answer carries the value the store returns, not the score that was uploaded.
    std::optional<long long> best = store_.recordScore(*user, *score, error);
    if (!best) {
        storeFailure(res, error, store_);
        return;
    }
    res.logNote = "user=" + user->id;
    success(res, [&](Writer& w) {
        w.Key("userId");
        text(w, user->id);
        w.Key("bestScore");
        w.Int64(*best);
    });
}

void ProfileServer::leaderboard(const HttpRequest& req, HttpResponse& res, const std::string& gameId) {
    if (!checkGame(gameId, res)) return;
    std::string error;
    // The query string has the same encoding as a form body, so the same parser reads it. No
    // secret is asked for here.
    std::optional<FormBody> query = FormBody::parse(req.query, error);
    if (!query) {
        failure(res, 400, error);
        return;
    }
    const std::optional<long long> offset = queryNumber(*query, res, "offset", 0, 0, kMaxOffset);
    if (!offset) return;
    const std::optional<long long> limit = queryNumber(*query, res, "limit", 10, 1, kMaxLeaderboardPage);
    if (!limit) return;
    // Null when absent. The offset is checked even when a cursor is given, although
    // Leaderboard::page() then starts from the cursor.
    const std::string* after = query->find("after");
    StoreError storeError = StoreError::None;
    std::optional<LeaderboardPage> page = store_.leaderboard(gameId, *offset, *limit, after, storeError);
    if (!page) {
        storeFailure(res, storeError, store_);
        return;
    }
    success(res, [&](Writer& w) {
        w.Key("gameId");
        text(w, gameId);
        w.Key("offset");
        // With a cursor the requested offset says nothing about the page, so it is worked out from
        // the first entry: rank 701 gives 700. An empty page has no entry to go by and repeats the
        // requested one.
        w.Int64(page->entries.empty() ? *offset : page->entries.front().rank - 1);
        w.Key("limit");
        w.Int64(*limit);
        w.Key("total");
        w.Int64(page->total);
        w.Key("scores");
        w.StartArray();
        for (const LeaderboardEntry& e : page->entries) {
            w.StartObject();
            w.Key("rank");
            w.Int64(e.rank);
            w.Key("publicId");
            text(w, e.publicId);
            w.Key("userName");
            text(w, e.userName);
            w.Key("score");
            w.Int64(e.score);
            w.EndObject();
        }
        w.EndArray();
        // The key is left out when there is no further page, so a client can go on asking until it
        // is missing.
        if (!page->next.empty()) {
            w.Key("next");
            text(w, page->next);
        }
    });
}

}  // namespace profile_server
