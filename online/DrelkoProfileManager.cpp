/*
 * Keeps the player's account, profile and score in step with a profile server, and fills the
 * profile from Facebook. init logs in with the stored id or creates an anonymous account; requests
 * to the server go out through send, and their answers return to onHttpRequestCompleted, which
 * picks a handler by tag and method. The handlers chain further requests: an accepted creation or
 * profile update leads to a login, and a login may upload the high score. Once offlineReason_ is
 * set, send logs the request and drops it.
 */
#include "online/DrelkoProfileManager.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <utility>

#include "common/GameConfig.h"
#include "engine/base/BoundedJson.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/net/FormEncoding.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/FacebookPlugin.h"
#include "engine/scene/Director.h"
#include "engine/storage/SettingsStore.h"
#include "online/ServerSecret.h"
#include "online/UserProfile.h"

namespace bounded_json = engine::bounded_json;

namespace {

// A detail has to be named here to be asked for; fetchDetailsFBCallback reads each of these.
constexpr const char* kFacebookDetailFields = "id,name,email,gender,last_name,first_name,picture,location";

// Takes exactly 24 characters of 0-9 and a-f, so upper case is refused. The id becomes part of two
// request paths, and this keeps slashes and blanks out of them.
bool isHexGameId(const std::string& id) {
    if (id.size() != 24) return false;
    for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// The IPv6 form is compared with its brackets, since checkBaseUrl leaves them on the host.
bool isLoopbackHost(const std::string& host) {
    return host == "localhost" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

// Why the configured address cannot be used, or empty. The user id is all a client shows to be that
// player, so it never goes in clear text beyond this machine: plain http only for loopback.
std::string checkBaseUrl(const std::string& url) {
    // An empty address is how a deployment (or a test) says there is no server: play offline.
    if (url.empty()) return "no address is configured";
    for (char c : url) {
        // Compared as unsigned: where char is signed, bytes above 127 would be negative and count
        // as control characters.
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            return "the address holds blanks or control characters";
    }
    std::string rest;
    bool secure = false;
    if (url.rfind("https://", 0) == 0) {
        secure = true;
        rest = url.substr(8);
    } else if (url.rfind("http://", 0) == 0) {
        rest = url.substr(7);
    } else {
        return "the address is not http:// or https://";
    }
    // The constructor appends paths such as apps/user without a separator, so the slash has to be
    // there already.
    if (url.empty() || url.back() != '/') return "the address does not end in \"/\"";
    const std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    // Must come before the host is cut out: in localhost:x@other the first colon would leave
    // localhost as the host, though the request would go to other.
    if (authority.find('@') != std::string::npos) return "the address carries credentials";
    std::string host = authority;
    // An IPv6 host has colons of its own, so it is cut after its bracket: [::1]:8080 gives [::1],
    // and localhost:8080 gives localhost. With the bracket unclosed, npos + 1 wraps to 0, the host
    // comes out empty and is refused below.
    if (!host.empty() && host.front() == '[') {
        host = host.substr(0, host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    if (host.empty()) return "the address has no host";
    if (!secure && !isLoopbackHost(host)) return "plain http is only for a server on this machine; use https";
    return {};
}

// An answer to one of our posts counts when it is a JSON object whose "status" is "success".
bool accepted(const rapidjson::Document& doc) {
    const rapidjson::Value* status = bounded_json::member(doc, "status");
    return status && status->IsString() &&
           std::string(status->GetString(), status->GetStringLength()) == "success";
}

// The answer's body as JSON, or false with a log line naming the exchange.
bool parseAnswer(rapidjson::Document& doc, const engine::HttpResponse& response) {
    std::string why;
    // Size and depth are both bounded, so an answer that is too long or nested too deeply is
    // refused with a reason in `why`.
    if (bounded_json::parse(doc, response.body, engine::HttpClient::kMaxResponseBytes,
                            DrelkoProfileManager::kMaxAnswerDepth, &why)) {
        return true;
    }
    engine::log("drelko profile manager: answer to %s ignored: %s", response.tag.c_str(), why.c_str());
    return false;
}

std::string answerText(const rapidjson::Value& object, const char* name) {
    return bounded_json::text(object, name, DrelkoProfileManager::kMaxAnswerText);
}

}  // namespace

// Builds the four addresses once; they serve as tags too, which is how an answer finds its
// handler. Then it settles whether the server is used at all: the game id is judged only when the
// address passed, and missing wiring replaces either reason.
DrelkoProfileManager::DrelkoProfileManager(Setup setup)
    : setup_(std::move(setup)), _userProfile(setup_.userProfile) {
    const std::string& b = setup_.baseUrl;
    const std::string& g = setup_.gameId;
    userCreationAddress_ = b + "apps/" + g + "/user";
    profileAddress_ = b + "apps/user";
    loginAddress_ = b + "apps/user/login";
    scoreAddress_ = b + "apps/score/" + g;

    offlineReason_ = checkBaseUrl(b);
    if (offlineReason_.empty() && !isHexGameId(g))
        offlineReason_ = "the game id is not 24 lowercase hexadecimal digits";
    // With one of these missing nothing is sent, so the answer handlers can count on the profile
    // and the settings being there.
    if (!setup_.userProfile || !setup_.settings || !setup_.http)
        offlineReason_ = "the manager is not wired up";
    // Needs only the settings, so it may be null; the other methods test it before use.
    if (setup_.settings) secret_ = std::make_unique<ServerSecret>(*setup_.settings, b);
    if (!offlineReason_.empty()) {
        engine::log("drelko profile manager: profile server \"%s\" with game id \"%s\" not used: %s",
                    b.c_str(), g.c_str(), offlineReason_.c_str());
    }
}

// Defined where ServerSecret is a complete type, as deleting it through the unique_ptr requires.
DrelkoProfileManager::~DrelkoProfileManager() = default;

std::string DrelkoProfileManager::serverSecret() const {
    return secret_ ? secret_->get() : std::string();
}

// A plugin given in the setup takes precedence over the shared instance; the callers still test
// the result for null.
engine::FacebookPlugin* DrelkoProfileManager::facebook() const {
    return setup_.facebook ? setup_.facebook : engine::FacebookPlugin::getInstance();
}

engine::EventDispatcher* DrelkoProfileManager::events() const {
    return setup_.events ? setup_.events : engine::Director::getInstance()->getEventDispatcher();
}

// A stored id means there is an account to log in to; without one an account is made first, and
// its answer leads to the login. The login made here asks for no score upload.
void DrelkoProfileManager::init() {
    _userProfile = setup_.userProfile;
    if (!_userProfile) return;
    if (!_userProfile->getID().empty()) {
        engine::log("drelko profile manager: attempting user login");
        userLogin(false);
    } else {
        engine::log("drelko profile manager: attempting anonymous profile creation");
        createAnonymousProfile();
    }
}

// The one way out to the profile server. The tag must be one of the stored addresses, without a
// query, because onHttpRequestCompleted compares it with them.
void DrelkoProfileManager::send(Method method, const std::string& url, const std::string& tag,
                                const std::string& body) {
    if (!offlineReason_.empty()) {
        engine::log("drelko profile manager: %s not sent: %s", tag.c_str(), offlineReason_.c_str());
        return;
    }
    engine::HttpRequest request;
    request.method = method == Method::Post ? engine::HttpMethod::Post : engine::HttpMethod::Get;
    request.url = url;
    request.body = body;
    request.tag = tag;
    // The account's secret rides beside the forms, to the server that issued it only.
    if (secret_) request.headers = secret_->headers();
    // The protocol has no redirects; following one could hand the user id to another host.
    request.followRedirects = false;
    engine::HttpClient* client = setup_.http;
    // The answer may come after this manager is gone. The weak pointer expires with alive_, and
    // the callback tests it before it touches any member.
    std::weak_ptr<int> alive = alive_;
    request.callback = [this, alive, client](const engine::HttpResponse& response) {
        if (alive.expired()) return;
        onHttpRequestCompleted(client, &response);
    };
    client->send(std::move(request));
}

void DrelkoProfileManager::createAnonymousProfile() {
    send(Method::Post, userCreationAddress_, userCreationAddress_,
         engine::encodeForm({{"gameId", setup_.gameId}}));
}

// The wish to upload is kept in a member because the answer comes later and says nothing of it;
// handleUserLogin reads it then.
void DrelkoProfileManager::userLogin(bool uploadScoreAfterLogin) {
    const std::string id = _userProfile ? _userProfile->getID() : std::string();
    send(Method::Post, loginAddress_, loginAddress_, engine::encodeForm({{"userId", id}}));
    uploadScoreAfterLogin_ = uploadScoreAfterLogin;
}

// Sends the whole profile and not just what changed, so an empty field goes out empty.
void DrelkoProfileManager::updateDrelkoProfile() {
    if (!_userProfile) return;
    const UserProfile& p = *_userProfile;
    const std::string body = engine::encodeForm({{"gameId", setup_.gameId},
                                                 {"firstName", p.getFirstName()},
                                                 {"lastName", p.getLastName()},
                                                 {"email", p.getEmail()},
                                                 {"picture", p.getPicture()},
                                                 {"userName", p.getUserName()},
                                                 {"gender", p.getGender()},
                                                 {"location", p.getLocation()},
                                                 {"fb_id", p.getFacebookID()},
                                                 {"fb_token", "facebook_token"}});
    send(Method::Post, profileAddress_, profileAddress_, body);
}

// Posts to the same address as updateDrelkoProfile, but from the bridge's details, and leaves
// _userProfile as it is. The keys must match the Java side's spelling, in which Gender and
// Location begin with a capital.
void DrelkoProfileManager::uploadGooglePlayProfile(const engine::BridgeParams& details) {
    // A key the Java side left out is sent as empty text.
    auto detail = [&details](const char* key) {
        auto it = details.find(key);
        return it == details.end() ? std::string() : it->second;
    };
    const std::string body = engine::encodeForm({{"gameId", setup_.gameId},
                                                 {"firstName", detail("firstname")},
                                                 {"lastName", detail("lastname")},
                                                 {"email", detail("email")},
                                                 {"picture", detail("image")},
                                                 {"userName", detail("name")},
                                                 {"gender", detail("Gender")},
                                                 {"location", detail("Location")},
                                                 {"gp_id", detail("userID")},
                                                 {"gp_token", "playgames_token"}});
    engine::log("Google Play: %s", body.c_str());
    engine::log("Making profile update request");
    send(Method::Post, profileAddress_, profileAddress_, body);
}

// The two uploads are independent: while the profile server is not in use, a player logged in to
// Facebook still has the score posted there. The outcome of that post is ignored.
void DrelkoProfileManager::updateScore(int score) {
    const std::string decimal = std::to_string(score);
    send(Method::Post, scoreAddress_, scoreAddress_, engine::encodeForm({{"score", decimal}}));
    engine::FacebookPlugin* fb = facebook();
    if (fb && fb->isLoggedIn()) {
        fb->api("/me/scores", engine::GraphMethod::Post, {{"score", decimal}},
                [](int, const std::string&) {});
    }
}

void DrelkoProfileManager::fetchLeaderboard(int offset, int limit) {
    // Room for the largest values: 15 fixed characters, two ints of at most 11 each and the
    // closing zero make 38.
    char query[64];
    std::snprintf(query, sizeof query, "?offset=%d&limit=%d", offset, limit);
    // The page goes into the address only. The tag stays the bare score address, so the answer is
    // recognised whatever the offset and limit.
    send(Method::Get, scoreAddress_ + query, scoreAddress_, {});
}

void DrelkoProfileManager::doAfterFBLogin() {
    engine::FacebookPlugin* fb = facebook();
    if (!fb || !fb->isLoggedIn()) return;
    std::weak_ptr<int> alive = alive_;
    fb->api("/me", engine::GraphMethod::Get, {{"fields", kFacebookDetailFields}},
            [this, alive](int resultCode, const std::string& result) {
                if (alive.expired()) return;
                engine::log("facebook details result code: %d", resultCode);
                // A failed query ends here, with the profile neither changed, saved nor sent.
                if (resultCode != 0) return;
                engine::log("%s", result.c_str());
                fetchDetailsFBCallback(result);
            });
}

// Copies the details into the profile, saves it and posts it to the server. Details that cannot be
// read change nothing in the profile, but the save and the post still follow.
void DrelkoProfileManager::fetchDetailsFBCallback(const std::string& resultText) {
    engine::log("fetchDetailsFBCallback result: %s", resultText.c_str());
    if (!_userProfile) return;
    UserProfile& p = *_userProfile;
    rapidjson::Document doc;
    std::string why;
    if (!bounded_json::parse(doc, resultText, engine::HttpClient::kMaxResponseBytes, kMaxAnswerDepth, &why)) {
        engine::log("facebook details ignored: %s", why.c_str());
    } else if (!doc.IsObject()) {
        engine::log("facebook details ignored: not a JSON object");
    } else {
        // A detail Facebook left out (or sent as something else than text) is taken as empty.
        p.setFirstName(answerText(doc, "first_name"));
        p.setLastName(answerText(doc, "last_name"));
        p.setUserName(answerText(doc, "name"));
        p.setEmail(answerText(doc, "email"));
        p.setGender(answerText(doc, "gender"));
        p.setFacebookID(answerText(doc, "id"));
        // Facebook nests these two: the place is in location.name and the picture's address in
        // picture.data.url. Without the outer member the profile keeps its value, while a picture
        // without data empties it.
        if (const rapidjson::Value* location = bounded_json::member(doc, "location")) {
            p.setLocation(answerText(*location, "name"));
        }
        if (const rapidjson::Value* picture = bounded_json::member(doc, "picture")) {
            const rapidjson::Value* data = bounded_json::member(*picture, "data");
            p.setPicture(data ? answerText(*data, "url") : std::string());
        }
    }
    engine::log("After login callback: before data save");
    p.saveData();
    engine::log("After login callback: after data save");
    updateDrelkoProfile();
}

// Score uploads and leaderboard reads share one address, so the method tells them apart. A failed
// exchange reaches no handler, and an answer with an unknown tag is dropped.
void DrelkoProfileManager::onHttpRequestCompleted(engine::HttpClient*, const engine::HttpResponse* response) {
    if (!response) return;
    if (!response->succeeded) {
        engine::log("drelko profile manager: %s %s failed: %s", engine::toString(response->method),
                    response->tag.c_str(), response->errorText.c_str());
        // The server knows no account of this device's: the stored id is of no use, and keeping it
        // would only be refused at every launch. A new one is made, as on a first launch.
        // Once a run: a server that refuses even the account it just made gets no second one.
        if (response->tag == loginAddress_ && response->responseCode == 401 && _userProfile &&
            !remadeAccount_) {
            // Set before the new request goes out, so no answer to it can start another round.
            remadeAccount_ = true;
            engine::log("drelko profile manager: the server refused this device's account; making a new one");
            _userProfile->setID("");
            createAnonymousProfile();
        }
        return;
    }
    const std::string& tag = response->tag;
    if (tag == userCreationAddress_) {
        handleAnonProfileResponse(*response);
    } else if (tag == profileAddress_) {
        handleProfileUpdate(*response);
    } else if (tag == loginAddress_) {
        handleUserLogin(*response);
    } else if (tag == scoreAddress_ && response->method == engine::HttpMethod::Post) {
        handleUpdateScore(*response);
    } else if (tag == scoreAddress_ && response->method == engine::HttpMethod::Get) {
        handleFetchLeaderboard(*response);
    }
}

// Adopts the account the server made and logs in with it. An answer that cannot be read or is not
// a success leaves the profile as it was.
void DrelkoProfileManager::handleAnonProfileResponse(const engine::HttpResponse& response) {
    rapidjson::Document doc;
    if (!parseAnswer(doc, response) || !accepted(doc)) return;
    const std::string userId = answerText(doc, "userId");
    const std::string userName = answerText(doc, "userName");
    // A creation that names no user gave nothing: logging in with an empty id would only be refused.
    if (userId.empty()) {
        engine::log("drelko profile manager: user creation answer without a user id ignored");
        return;
    }
    // The secret first: a crash between the two saves leaves no id without its secret.
    if (secret_) secret_->take(answerText(doc, "secret"));
    _userProfile->setID(userId);
    // An answer without a name keeps the one the profile has.
    if (!userName.empty()) _userProfile->setUserName(userName);
    _userProfile->saveData();
    // False at launch; set only when a refused login made this new account, whose login then uploads.
    userLogin(uploadScoreAfterLogin_);
}

// The server may answer an update with another account's id. That id and its secret are then
// stored before the login, which would otherwise go out under the old one. With or without a new
// id, the login asks for the score to be uploaded.
void DrelkoProfileManager::handleProfileUpdate(const engine::HttpResponse& response) {
    rapidjson::Document doc;
    if (!parseAnswer(doc, response) || !accepted(doc)) return;
    if (bounded_json::member(doc, "newUserId")) {
        const std::string newUserId = answerText(doc, "newUserId");
        // A new id that is present but empty stops everything here: the stored id stays and no
        // login follows.
        if (newUserId.empty()) return;
        if (secret_) secret_->take(answerText(doc, "secret"));
        _userProfile->setID(newUserId);
        _userProfile->saveData();
        userLogin(true);
        return;
    }
    userLogin(true);
}

void DrelkoProfileManager::handleUserLogin(const engine::HttpResponse& response) {
    rapidjson::Document doc;
    if (!parseAnswer(doc, response) || !accepted(doc)) return;
    engine::log("Login successful");
    // An account made before the server issued secrets takes its first at its first login.
    if (secret_) secret_->take(answerText(doc, "secret"));
    // With no high score stored this uploads 0.
    if (uploadScoreAfterLogin_) updateScore(setup_.settings->getIntegerForKey(kHighScoreKey, 0));
    // Cleared after use, so one wish to upload leads to one upload.
    uploadScoreAfterLogin_ = false;
}

// Only an accepted upload is announced; after a refusal the listeners hear nothing.
void DrelkoProfileManager::handleUpdateScore(const engine::HttpResponse& response) {
    rapidjson::Document doc;
    if (!parseAnswer(doc, response) || !accepted(doc)) return;
    events()->dispatchCustomEvent(kScoresUploadedEvent);
}

// Unlike the other handlers this one does not look at the status: whatever parses as JSON is
// passed on, so the listeners have to check its shape.
void DrelkoProfileManager::handleFetchLeaderboard(const engine::HttpResponse& response) {
    rapidjson::Document doc;
    if (!parseAnswer(doc, response)) return;
    // The listeners get a pointer to a local document that is gone once this method returns, so
    // they must copy what they want to keep.
    events()->dispatchCustomEvent(kLeaderboardFetchedEvent, &doc);
}
