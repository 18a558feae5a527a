/*
 * Runs the profile server as a process of its own and checks over HTTP how it treats accounts,
 * secrets, scores, boards and provider sign-ins. The fixture's suites share one server for all
 * their tests; tests that need flags, a restart or a prepared database start their own in a fresh
 * directory. Replies pass through toAnswer, which keeps the raw text beside the parsed JSON, so
 * tests can check single fields and also search the whole reply for something that must not be
 * there. An Account carries the secret from creation to the later calls.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FakeProvider.h"
#include "ServerProcess.h"
#include "engine/net/FormEncoding.h"

namespace {

namespace fs = std::filesystem;

// Each test plays its own game on the shared server, so their users and boards never meet.
std::string gameId(int n) {
    char buf[32];
    // Pads to 24 lower-case hex digits: 10 gives an id ending in "0a", 20 one ending in "14". A
    // new test on the shared server needs a number no other test there uses, or their boards mix.
    std::snprintf(buf, sizeof buf, "%024x", n);
    return buf;
}

// Upper-case digits do not pass, and the length must match exactly. The "<missing>" that str()
// gives for an absent field therefore fails too.
bool isHex(const std::string& s, std::size_t size) {
    return s.size() == size && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Can be moved but not copied, because a rapidjson Document cannot be copied.
struct Answer {
    long status = 0;
    rapidjson::Document json;
    std::string raw;
    std::string head;

    // An absent member, or one that is not a string, reads as "<missing>", which differs from a
    // member that is present and empty. The sign-in tests depend on that difference.
    std::string str(const char* name) const {
        auto it = json.IsObject() ? json.FindMember(name) : json.MemberEnd();
        return it != json.MemberEnd() && it->value.IsString() ? it->value.GetString() : "<missing>";
    }
    bool has(const char* name) const { return json.IsObject() && json.HasMember(name); }
    bool isSuccess() const { return str("status") == "success"; }
};

Answer toAnswer(HttpResult r) {
    Answer a;
    a.status = r.status;
    a.raw = std::move(r.body);
    a.head = std::move(r.headers);
    // Parses from a.raw, since r.body has been moved from by now. Parse copies the strings it
    // keeps, so the document does not point into raw and the whole Answer can be moved out.
    a.json.Parse(a.raw.c_str());
    return a;
}

// One account as a client holds it.
struct Account {
    // Goes into a login form and is known only to its owner; other players see the publicId
    // instead.
    std::string userId;
    // Sent as a bearer header. A score request names no user, so this alone tells the server whose
    // score it is.
    std::string secret;
    std::string publicId;
};

fs::path makeTempDir() {
    // mkdtemp writes the name it chose over the X's, so this has to be a writable array and not a
    // pointer to a literal. The returned pointer is into this array; the path copies it before the
    // array goes.
    char pattern[] = "/tmp/kobar-profile-server-XXXXXX";
    return mkdtemp(pattern);
}

class ProfileServerTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Set anew for each suite that runs on this fixture, after the tear-down of the one before
        // has deleted the old objects.
        dir_ = new fs::path(makeTempDir());
        server_ = new ServerProcess();
        ASSERT_TRUE(
            server_->start((*dir_ / "profiles.db").string(), (*dir_ / "server.log").string(), kNoRateLimits))
            << server_->listeningLine();
    }

    static void TearDownTestSuite() {
        // Stopping comes first, as the database and log lie in the directory removed below. The
        // result is checked too: a server that ends with anything but 0 fails the suite.
        EXPECT_EQ(server_->stop(), 0);
        delete server_;
        fs::remove_all(*dir_);
        delete dir_;
    }

    static std::string url(const std::string& path) { return server_->baseUrl() + path; }

    static Answer post(const std::string& path, const std::string& body, const std::string& secret = {}) {
        std::vector<std::string> headers;
        // An empty secret sends no Authorization header at all, which is how the tests make an
        // anonymous call.
        if (!secret.empty()) headers.push_back(bearer(secret));
        return toAnswer(httpPost(url(path), body, "application/x-www-form-urlencoded", headers));
    }
    static Answer get(const std::string& path) { return toAnswer(httpGet(url(path))); }

    static Account createUser(const std::string& game) {
        Answer a = post("apps/" + game + "/user", "gameId=" + game);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns one. After a failure the account holds "<missing>" and the
        // caller's own checks fail as well.
        EXPECT_TRUE(a.isSuccess()) << a.raw;
        // The order must follow the fields of Account. All three are strings, so a swap would
        // compile and put the secret where an id belongs.
        return Account{a.str("userId"), a.str("secret"), a.str("publicId")};
    }
    static Answer login(const Account& a) { return post("apps/user/login", "userId=" + a.userId, a.secret); }
    static Answer score(const std::string& game, const Account& a, int value) {
        return post("apps/score/" + game, "score=" + std::to_string(value), a.secret);
    }

    static fs::path* dir_;
    static ServerProcess* server_;
};

fs::path* ProfileServerTest::dir_ = nullptr;
ServerProcess* ProfileServerTest::server_ = nullptr;

TEST_F(ProfileServerTest, UserCreationAnswersAFreshIdANameAPublicIdAndASecret) {
    const std::string game = gameId(1);
    Answer first = post("apps/" + game + "/user", "gameId=" + game);
    Answer second = post("apps/" + game + "/user", "gameId=" + game);
    ASSERT_EQ(first.status, 200) << first.raw;
    EXPECT_TRUE(first.isSuccess());
    EXPECT_TRUE(isHex(first.str("userId"), 24)) << first.raw;
    EXPECT_TRUE(isHex(first.str("publicId"), 24)) << first.raw;
    // 64 hex digits are 32 bytes.
    EXPECT_TRUE(isHex(first.str("secret"), 64)) << first.raw;
    // The public id is shown to everyone on the board. Were it equal to the user id, the board
    // would give away what a login names.
    EXPECT_NE(first.str("publicId"), first.str("userId"));
    EXPECT_FALSE(first.str("userName").empty());
    EXPECT_NE(first.str("userId"), second.str("userId"));
    EXPECT_NE(first.str("secret"), second.str("secret"));
}

TEST_F(ProfileServerTest, ALoginActsOnlyWithItsAccountsSecret) {
    const std::string game = gameId(2);
    const Account me = createUser(game), other = createUser(game);
    Answer ok = login(me);
    EXPECT_EQ(ok.status, 200) << ok.raw;
    EXPECT_EQ(ok.str("userId"), me.userId);
    EXPECT_FALSE(ok.has("secret"));  // it has one already

    // Each row departs from the good login above in its user id, its header or both. The malformed
    // secret is the right one less its first digit, 63 digits long; the Basic row has the right
    // secret under the wrong scheme.
    const struct {
        const char* what;
        std::string userId;
        std::vector<std::string> headers;
    } refused[] = {
        {"no secret", me.userId, {}},
        {"another account's secret", me.userId, {bearer(other.secret)}},
        {"an unknown user", "ffffffffffffffffffffffff", {bearer(me.secret)}},
        {"an unknown user without a secret", "ffffffffffffffffffffffff", {}},
        {"a secret of no one", me.userId, {bearer(std::string(64, 'a'))}},
        {"a malformed secret", me.userId, {"Authorization: Bearer " + me.secret.substr(1)}},
        {"another scheme", me.userId, {"Authorization: Basic " + me.secret}},
    };
    // Collects the distinct bodies. Seven refusals must leave one entry, so even a different
    // message for one of them fails the test.
    std::set<std::string> bodies;
    for (const auto& r : refused) {
        Answer a = toAnswer(httpPost(url("apps/user/login"), "userId=" + r.userId,
                                     "application/x-www-form-urlencoded", r.headers));
        EXPECT_EQ(a.status, 401) << r.what << ": " << a.raw;
        EXPECT_EQ(a.str("status"), "error") << r.what;
        bodies.insert(a.raw);
    }
    // Known and unknown users get the same answer: a login tells nobody which ids exist.
    EXPECT_EQ(bodies.size(), 1u) << *bodies.begin();
}

TEST_F(ProfileServerTest, ScoresGoToTheSecretsAccountAndTheBoardShowsOnlyPublicIds) {
    const std::string game = gameId(3);
    const Account a = createUser(game), b = createUser(game), c = createUser(game);
    // Sent in the order 50, 300, 120, which is neither rising nor falling, so a board that merely
    // listed scores as they came, or backwards, would not match the expected b, c, a.
    for (auto [account, value] : {std::pair{a, 50}, {b, 300}, {c, 120}}) {
        Answer s = score(game, account, value);
        ASSERT_TRUE(s.isSuccess()) << s.raw;
        // The request names no user, so this id shows which account the server found by the
        // secret.
        EXPECT_EQ(s.str("userId"), account.userId);
    }
    // A worse game later leaves b's best alone.
    EXPECT_EQ(score(game, b, 10).json["bestScore"].GetInt64(), 300);

    Answer board = get("apps/score/" + game + "?offset=0&limit=10");
    ASSERT_TRUE(board.isSuccess()) << board.raw;
    EXPECT_EQ(board.json["total"].GetInt64(), 3);
    const auto& rows = board.json["scores"];
    // Has to stop the test on a mismatch: the loop below indexes expected by row, and a fourth row
    // would read past its end.
    ASSERT_EQ(rows.Size(), 3u);
    const std::vector<std::pair<std::string, int>> expected = {
        {b.publicId, 300}, {c.publicId, 120}, {a.publicId, 50}};
    for (rapidjson::SizeType i = 0; i < rows.Size(); ++i) {
        EXPECT_EQ(rows[i]["rank"].GetInt64(), i + 1);
        EXPECT_EQ(rows[i]["publicId"].GetString(), expected[i].first);
        EXPECT_EQ(rows[i]["score"].GetInt64(), expected[i].second);
        EXPECT_TRUE(rows[i]["userName"].IsString());
    }
    EXPECT_FALSE(board.has("next"));  // the page did not fill: the board ends here
    // Searches the whole reply and not named fields, so an id or secret that slipped in under any
    // name is found.
    for (const Account& x : {a, b, c}) {
        EXPECT_EQ(board.raw.find(x.userId), std::string::npos) << board.raw;
        EXPECT_EQ(board.raw.find(x.secret), std::string::npos);
    }

    // Pages by offset, and by the key a page hands on, agree.
    Answer page = get("apps/score/" + game + "?offset=1&limit=1");
    ASSERT_TRUE(page.isSuccess());
    ASSERT_EQ(page.json["scores"].Size(), 1u);
    EXPECT_EQ(page.json["scores"][0]["publicId"].GetString(), c.publicId);
    EXPECT_EQ(page.json["scores"][0]["rank"].GetInt64(), 2);
    EXPECT_EQ(page.json["total"].GetInt64(), 3);
    // With three players a page of one fills, so it must hand on a key, unlike the page of ten
    // above.
    Answer first = get("apps/score/" + game + "?limit=1");
    ASSERT_TRUE(first.has("next")) << first.raw;
    // The key goes into the query without escaping, so it has to consist of characters that can
    // stand in a URL as they are.
    Answer after = get("apps/score/" + game + "?limit=1&after=" + first.str("next"));
    ASSERT_TRUE(after.isSuccess()) << after.raw;
    ASSERT_EQ(after.json["scores"].Size(), 1u);
    EXPECT_EQ(after.json["scores"][0]["publicId"].GetString(), c.publicId);
    // The key alone must yield the right rank: no offset is sent, and c is still second.
    EXPECT_EQ(after.json["scores"][0]["rank"].GetInt64(), 2);

    // Three rows have offsets 0 to 2, so 3 is the first offset past the end. An offset past the
    // end is an empty page and not an error.
    EXPECT_EQ(get("apps/score/" + game + "?offset=3&limit=5").json["scores"].Size(), 0u);
    EXPECT_EQ(get("apps/score/" + game + "?offset=5000&limit=5").json["scores"].Size(), 0u);
    // A game nobody played has an empty board, not an error.
    Answer none = get("apps/score/" + gameId(999) + "?offset=0&limit=10");
    EXPECT_EQ(none.json["scores"].Size(), 0u);
    EXPECT_EQ(none.json["total"].GetInt64(), 0);
}

TEST_F(ProfileServerTest, AScoreNeedsTheSecretOfAnAccountOfThatGame) {
    const std::string game = gameId(4);
    const Account player = createUser(game);
    Answer anonymous = post("apps/score/" + game, "score=5");
    EXPECT_EQ(anonymous.status, 401) << anonymous.raw;
    // Naming a user in the form gives nothing: the secret decides.
    Answer named = post("apps/score/" + game, "score=7&userId=" + player.userId);
    EXPECT_EQ(named.status, 401) << named.raw;

    const Account stranger = createUser(gameId(5));
    Answer wrong = score(game, stranger, 7);
    // The secret is good, but its account was made in game 5 and the score is for game 4. Hence
    // 400 with a reason, where a request without a secret gets 401.
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.str("message"), "user belongs to another game");
}

TEST_F(ProfileServerTest, WithoutAVerifierASignInIsDataOnTheCallersAccountAndFindsNoOne) {
    const std::string game = gameId(6);
    const Account owner = createUser(game), thief = createUser(game);
    // Holds the characters that mean something in a form: & and = split fields and + stands for a
    // space. The last two bytes are one UTF-8 letter. A slip in encoding or decoding would change
    // or cut the name.
    const std::string name = "Ada & Bo = 1+1 \xC3\xBC";
    // A null caller sends no secret, so one lambda covers the owner, another account and nobody.
    auto update = [&](const Account* caller) {
        const std::string body = engine::encodeForm({{"gameId", game},
                                                     {"firstName", "Ada"},
                                                     {"picture", "https://pics.example.org/a?x=1&y=2"},
                                                     {"userName", name},
                                                     {"fb_id", "10001"},
                                                     {"fb_token", "facebook_token"}});
        return post("apps/user", body, caller ? caller->secret : std::string());
    };
    Answer bound = update(&owner);
    ASSERT_TRUE(bound.isSuccess()) << bound.raw;
    EXPECT_FALSE(bound.has("newUserId"));  // stays who it is: log in again, to upload
    // The shared server is started without a verifier, so the sign-in succeeds as stored data but
    // is never reported as verified.
    EXPECT_FALSE(bound.json["verified"].GetBool());
    EXPECT_EQ(bound.str("userName"), name);

    // Someone else sending the same Facebook id with the placeholder token stays themselves ...
    Answer stolen = update(&thief);
    ASSERT_TRUE(stolen.isSuccess()) << stolen.raw;
    // Had the Facebook id been looked up, the owner's id would come back here, with a secret for
    // that account, as it does in the verified sign-in test.
    EXPECT_FALSE(stolen.has("newUserId"));
    EXPECT_FALSE(stolen.has("secret"));
    // ... and with no account at all it finds none.
    Answer nobody = update(nullptr);
    EXPECT_EQ(nobody.status, 401) << nobody.raw;

    // The name survives form decoding and shows on the board.
    ASSERT_TRUE(score(game, owner, 42).isSuccess());
    Answer board = get("apps/score/" + game + "?offset=0&limit=10");
    // The thief has an account in this game but no score, and only players with a score have a
    // row.
    ASSERT_EQ(board.json["scores"].Size(), 1u);
    EXPECT_EQ(board.json["scores"][0]["userName"].GetString(), name);
}

struct BadRequest {
    const char* method;
    const char* path;  // "G" stands for the game id
    // Here "$G" stands for the game id.
    const char* body;
    long status;
    const char* message;  // a part of the answer's message
};

// GoogleTest prints a failing case through this operator. It must stay in the namespace of
// BadRequest to be found; without it the failure shows the struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const BadRequest& b) {
    return os << b.method << " " << b.path << " [" << b.body << "]";
}

// Counts as a suite of its own, so the inherited set-up starts another server for these cases,
// with its own directory, through the same static pointers.
class ProfileServerBadRequestTest : public ProfileServerTest,
                                    public testing::WithParamInterface<BadRequest> {};

TEST_P(ProfileServerBadRequestTest, AnswersAClearJsonError) {
    const BadRequest& b = GetParam();
    const std::string game = gameId(8);
    std::string path = b.path;
    // Replaces each capital G, so a path in the table can use that letter for nothing else. The
    // loop ends because the id is lower-case hex and brings in no new G: "apps/G/user" takes one
    // round.
    for (std::size_t at; (at = path.find('G')) != std::string::npos;) path.replace(at, 1, game);
    std::string body = b.body;
    for (std::size_t at; (at = body.find("$G")) != std::string::npos;) body.replace(at, 2, game);
    // For GET cases the body column is not sent; it stays empty in the table.
    const Answer a = std::string(b.method) == "GET" ? get(path) : post(path, body);
    EXPECT_EQ(a.status, b.status) << a.raw;
    EXPECT_EQ(a.str("status"), "error") << a.raw;
    EXPECT_NE(a.str("message").find(b.message), std::string::npos) << a.raw;
}

// Near neighbours tell the checks apart. Twenty-four a's are a well-formed id that differs from
// the path's, while "not-a-game" agrees with its path and fails as an id. "%zz" is no escape at
// all; "%ff%fe" decodes, but to bytes that are not UTF-8. In a form "+5" is a space and a 5.
// 2147483648 is one more than a signed 32-bit integer holds. The last row asks with GET for a path
// that answers POST, and gets 404.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileServerBadRequestTest,
    testing::Values(BadRequest{"POST", "apps/G/user", "", 400, "missing field: gameId"},
                    BadRequest{"POST", "apps/G/user", "gameId=aaaaaaaaaaaaaaaaaaaaaaaa", 400,
                               "does not match"},
                    BadRequest{"POST", "apps/not-a-game/user", "gameId=not-a-game", 400, "bad game id"},
                    BadRequest{"POST", "apps/user/login", "", 400, "missing field: userId"},
                    BadRequest{"POST", "apps/user/login", "userId=%zz", 400, "malformed"},
                    BadRequest{"POST", "apps/user/login", "userId=a&userId=b", 400, "repeated field"},
                    BadRequest{"POST", "apps/user/login", "userId=%ff%fe", 400, "UTF-8"},
                    BadRequest{"POST", "apps/user", "firstName=x", 400, "missing field: gameId"},
                    BadRequest{"POST", "apps/user", "gameId=$G", 400, "missing field: fb_id or gp_id"},
                    BadRequest{"POST", "apps/user", "gameId=$G&fb_id=1", 400, "missing field: fb_token"},
                    BadRequest{"POST", "apps/user", "gameId=$G&fb_id=&fb_token=t", 400, "empty field: fb_id"},
                    BadRequest{"POST", "apps/user", "gameId=$G&gp_id=1", 400, "missing field: gp_token"},
                    BadRequest{"POST", "apps/score/G", "", 400, "missing field: score"},
                    BadRequest{"POST", "apps/score/G", "score=", 400, "bad number"},
                    BadRequest{"POST", "apps/score/G", "score=abc", 400, "bad number"},
                    BadRequest{"POST", "apps/score/G", "score=12x", 400, "bad number"},
                    BadRequest{"POST", "apps/score/G", "score=-1", 400, "bad number"},
                    BadRequest{"POST", "apps/score/G", "score=+5", 400, "bad number"},
                    BadRequest{"POST", "apps/score/G", "score=2147483648", 400, "bad number"},
                    BadRequest{"GET", "apps/score/G?offset=-1&limit=10", "", 400, "bad number: offset"},
                    BadRequest{"GET", "apps/score/G?offset=x&limit=10", "", 400, "bad number: offset"},
                    BadRequest{"GET", "apps/score/G?offset=0&limit=0", "", 400, "bad number: limit"},
                    BadRequest{"GET", "apps/score/G?offset=0&limit=101", "", 400, "bad number: limit"},
                    BadRequest{"GET", "apps/score/G?offset=0&limit=1&limit=2", "", 400, "repeated field"},
                    BadRequest{"GET", "apps/score/G?after=1.2", "", 400, "bad cursor"},
                    BadRequest{"GET", "apps/score/G?after=x.-5.0.ab", "", 400, "bad cursor"},
                    BadRequest{"GET", "apps/score/zz?offset=0&limit=10", "", 400, "bad game id"},
                    BadRequest{"GET", "apps/nothing/here", "", 404, "not found"},
                    BadRequest{"GET", "apps/user/login", "", 404, "not found"}));

TEST_F(ProfileServerTest, RefusesBodiesThatAreNotFormsTooLargeOrCompressed) {
    // The content type alone is wrong here, and the answer is 415 where a missing field would give
    // 400. The refusal must still be JSON.
    const HttpResult json = httpPost(url("apps/user/login"), R"({"userId":"x"})", "application/json");
    EXPECT_EQ(json.status, 415);
    EXPECT_NE(json.body.find(R"("status":"error")"), std::string::npos);

    // 102,407 bytes with the field name. The content type is the accepted one, so size is the only
    // ground for refusal.
    const HttpResult huge = httpPost(url("apps/user/login"), "userId=" + std::string(100 * 1024, 'a'));
    EXPECT_EQ(huge.status, 413);
    EXPECT_NE(huge.body.find(R"("status":"error")"), std::string::npos);

    // The body is plain form text and only the header says otherwise, so the refusal must come
    // from the header and not from a failed attempt to unpack.
    for (const char* encoding : {"gzip", "br", "deflate"}) {
        const HttpResult packed =
            httpPost(url("apps/user/login"), "userId=abc", "application/x-www-form-urlencoded",
                     {std::string("Content-Encoding: ") + encoding});
        EXPECT_EQ(packed.status, 415) << encoding;
        EXPECT_NE(packed.body.find("compressed bodies are not accepted"), std::string::npos) << packed.body;
    }
}

// Its own server: restarts, flags and the log file.
TEST(ProfileServerProcessTest, KeepsUsersScoresAndSecretsAcrossRestartsAndLogsEachRequest) {
    const fs::path dir = makeTempDir();
    const std::string db = (dir / "profiles.db").string();
    const std::string log = (dir / "server.log").string();
    const std::string game = gameId(10);

    // Declared outside the blocks, so that the second server is asked with the id and secret the
    // first one gave out.
    std::string user, secret;
    {
        ServerProcess server;
        ASSERT_TRUE(server.start(db, log)) << server.listeningLine();
        Answer created = toAnswer(httpPost(server.baseUrl() + "apps/" + game + "/user", "gameId=" + game));
        user = created.str("userId");
        secret = created.str("secret");
        ASSERT_TRUE(toAnswer(httpPost(server.baseUrl() + "apps/score/" + game, "score=900",
                                      "application/x-www-form-urlencoded", {bearer(secret)}))
                        .isSuccess());
        // The first server must be gone before the second starts, as both use the same database
        // and log.
        EXPECT_EQ(server.stop(), 0);
    }
    {
        ServerProcess server;
        ASSERT_TRUE(server.start(db, log)) << server.listeningLine();
        EXPECT_TRUE(toAnswer(httpPost(server.baseUrl() + "apps/user/login", "userId=" + user,
                                      "application/x-www-form-urlencoded", {bearer(secret)}))
                        .isSuccess());
        // Sent without a secret to put a refused request in the log for the checks below.
        EXPECT_EQ(httpPost(server.baseUrl() + "apps/score/" + game, "score=1").status, 401);
        Answer board = toAnswer(httpGet(server.baseUrl() + "apps/score/" + game + "?offset=0&limit=10"));
        ASSERT_TRUE(board.isSuccess()) << board.raw;
        ASSERT_EQ(board.json["scores"].Size(), 1u);
        EXPECT_EQ(board.json["scores"][0]["score"].GetInt64(), 900);
        EXPECT_EQ(server.stop(), 0);
    }

    // Read after both servers have stopped, so the log holds all that they wrote.
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    // The user was created under the first server only, so this line also shows that the second
    // one added to the log and did not start it over.
    EXPECT_NE(text.str().find("POST /apps/" + game + "/user 200 user=" + user + "\n"), std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("POST /apps/user/login 200 user=" + user + "\n"), std::string::npos);
    EXPECT_NE(text.str().find("POST /apps/score/" + game + " 200 user=" + user + "\n"), std::string::npos);
    // The status ends the line: with no secret there was no account to name.
    EXPECT_NE(text.str().find("POST /apps/score/" + game + " 401\n"), std::string::npos);
    // The request carried offset and limit, yet the logged path ends before the question mark.
    EXPECT_NE(text.str().find("GET /apps/score/" + game + " 200\n"), std::string::npos);
    // The secret is handed out once and never written down: the database holds only its hash.
    EXPECT_EQ(text.str().find(secret), std::string::npos);
    // Reads the database as plain bytes, so the secret's text is found in whatever table or page
    // it might lie.
    std::ifstream file(db, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    EXPECT_EQ(bytes.str().find(secret), std::string::npos);
    fs::remove_all(dir);
}

TEST(ProfileServerProcessTest, RefusesNewUsersBeyondItsLimitByAKeptCount) {
    const fs::path dir = makeTempDir();
    const std::string game = gameId(12);
    {
        ServerProcess server;
        // The limit counts users kept in the file, so two creations fill it and the third is
        // refused with 503 and a message naming the limit.
        ASSERT_TRUE(server.start((dir / "profiles.db").string(), "/dev/null", {"--max-users", "2"}))
            << server.listeningLine();
        const std::string create = server.baseUrl() + "apps/" + game + "/user";
        EXPECT_TRUE(toAnswer(httpPost(create, "gameId=" + game)).isSuccess());
        EXPECT_TRUE(toAnswer(httpPost(create, "gameId=" + game)).isSuccess());
        Answer refused = toAnswer(httpPost(create, "gameId=" + game));
        EXPECT_EQ(refused.status, 503);
        EXPECT_NE(refused.str("message").find("user limit"), std::string::npos) << refused.raw;
        EXPECT_EQ(server.stop(), 0);
    }
    // The count is kept in the file: a restart with a higher limit counts on from two.
    ServerProcess server;
    ASSERT_TRUE(server.start((dir / "profiles.db").string(), "/dev/null", {"--max-users", "3"}));
    const std::string create = server.baseUrl() + "apps/" + game + "/user";
    // Two users from the first run and this one make three. A count that began at zero again would
    // also accept the next creation, which has to fail.
    EXPECT_TRUE(toAnswer(httpPost(create, "gameId=" + game)).isSuccess());
    EXPECT_EQ(httpPost(create, "gameId=" + game).status, 503);
    EXPECT_EQ(server.stop(), 0);
    fs::remove_all(dir);
}

TEST(ProfileServerProcessTest, FailsClearlyOnABadDatabasePath) {
    ServerProcess server;
    // SQLite creates a missing file but not missing directories, so the database cannot be opened.
    EXPECT_FALSE(server.start("/nonexistent-dir/sub/profiles.db", "/dev/null"));
    // The orderly runs in the other tests end with 0; a failed start has to be told apart by its
    // exit status.
    EXPECT_EQ(server.stop(), 1);
}

// A file the server kept before accounts had secrets: ids were all a login asked for.
TEST(ProfileServerProcessTest, AnOlderFileKeepsItsPlayersAndEachTakesASecretAtItsFirstLogin) {
    const fs::path dir = makeTempDir();
    const std::string db = (dir / "profiles.db").string();
    const std::string game = gameId(13);
    const std::string oldUser = "0123456789abcdef01234567";
    {
        sqlite3* file = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &file), SQLITE_OK);
        // Tables as they were then: no secrets, no public ids, no negated score and no kept player
        // count. Starting the server on this file has to supply what the board and login below
        // rely on. The user comes before the score that refers to it.
        const std::string sql =
            "CREATE TABLE users (id TEXT PRIMARY KEY, game_id TEXT NOT NULL, user_name TEXT NOT NULL, "
            "first_name TEXT NOT NULL DEFAULT '', last_name TEXT NOT NULL DEFAULT '', email TEXT NOT NULL "
            "DEFAULT '', "
            "picture TEXT NOT NULL DEFAULT '', gender TEXT NOT NULL DEFAULT '', location TEXT NOT NULL "
            "DEFAULT '', "
            "fb_id TEXT, gp_id TEXT, created_at INTEGER NOT NULL, last_login_at INTEGER);"
            "CREATE UNIQUE INDEX users_fb_id ON users (game_id, fb_id) WHERE fb_id IS NOT NULL;"
            "CREATE TABLE scores (game_id TEXT NOT NULL, user_id TEXT NOT NULL REFERENCES users (id), "
            "score INTEGER NOT NULL, achieved_at INTEGER NOT NULL, PRIMARY KEY (game_id, user_id));"
            "CREATE INDEX scores_rank ON scores (game_id, score DESC, achieved_at, user_id);"
            "CREATE TABLE logins (address TEXT NOT NULL, game_id TEXT NOT NULL, user_id TEXT NOT NULL, "
            "at INTEGER NOT NULL, PRIMARY KEY (address, game_id));"
            "INSERT INTO users (id, game_id, user_name, fb_id, created_at) VALUES ('" +
            oldUser + "', '" + game + "', 'Old Timer', 'fb-old', 1);" + "INSERT INTO scores VALUES ('" +
            game + "', '" + oldUser + "', 4200, 2);";
        ASSERT_EQ(sqlite3_exec(file, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        // Closed before the server starts, so the test holds no connection to the file while the
        // server works on it.
        sqlite3_close(file);
    }
    ServerProcess server;
    ASSERT_TRUE(server.start(db, (dir / "server.log").string())) << server.listeningLine();
    // Allowed without a secret because this account has none yet. The answer hands one out, which
    // an ordinary login does not.
    Answer first = toAnswer(httpPost(server.baseUrl() + "apps/user/login", "userId=" + oldUser));
    ASSERT_TRUE(first.isSuccess()) << first.raw;
    const std::string secret = first.str("secret");
    EXPECT_TRUE(isHex(secret, 64)) << first.raw;
    // Taken once: the id alone does not log in again, the secret does.
    EXPECT_EQ(httpPost(server.baseUrl() + "apps/user/login", "userId=" + oldUser).status, 401);
    EXPECT_TRUE(toAnswer(httpPost(server.baseUrl() + "apps/user/login", "userId=" + oldUser,
                                  "application/x-www-form-urlencoded", {bearer(secret)}))
                    .isSuccess());
    Answer board = toAnswer(httpGet(server.baseUrl() + "apps/score/" + game));
    ASSERT_EQ(board.json["scores"].Size(), 1u) << board.raw;
    EXPECT_EQ(board.json["scores"][0]["userName"].GetString(), std::string("Old Timer"));
    EXPECT_EQ(board.json["scores"][0]["score"].GetInt64(), 4200);
    // The old file kept no count, so this 1 has to come from the rows found in it.
    EXPECT_EQ(board.json["total"].GetInt64(), 1);
    // The row must carry a public id the player never had before, and not the old user id.
    EXPECT_EQ(board.raw.find(oldUser), std::string::npos);
    // Its Facebook id was taken on trust then: now it is data, and finds no account.
    const HttpResult signIn =
        httpPost(server.baseUrl() + "apps/user", "gameId=" + game + "&fb_id=fb-old&fb_token=facebook_token");
    EXPECT_EQ(signIn.status, 401) << signIn.body;
    EXPECT_EQ(server.stop(), 0);
    fs::remove_all(dir);
}

// With a provider that checks tokens (a fake one here), a sign-in is an account of its own.
TEST(ProfileServerVerifiedSignInTest,
     AVerifiedSignInFindsItsAccountFromAnyDeviceAndAPlaceholderTokenFindsNone) {
    // Declared before the server, so it is destroyed after it: when an ASSERT leaves the test
    // early, the provider still outlives the server that asks it.
    FakeProvider provider;
    const fs::path dir = makeTempDir();
    ServerProcess server;
    std::vector<std::string> args = kNoRateLimits;
    // The app id has to equal the one FakeProvider puts in its answers. The address ends in
    // "input_token=", and the token is added to it.
    args.insert(args.end(),
                {"--facebook-verifier", provider.verifierAddress(), "--facebook-app-id", "kobar-app"});
    ASSERT_TRUE(server.start((dir / "profiles.db").string(), (dir / "server.log").string(), args))
        << server.listeningLine();
    const std::string game = gameId(20);
    // Does the work of the fixture's post, which always goes to the shared server; this test has
    // its own.
    auto post = [&](const std::string& path, const std::string& body, const std::string& secret) {
        std::vector<std::string> headers;
        if (!secret.empty()) headers.push_back(bearer(secret));
        return toAnswer(
            httpPost(server.baseUrl() + path, body, "application/x-www-form-urlencoded", headers));
    };
    auto create = [&] {
        Answer a = post("apps/" + game + "/user", "gameId=" + game, "");
        return Account{a.str("userId"), a.str("secret"), a.str("publicId")};
    };
    auto signIn = [&](const std::string& fbId, const std::string& token, const std::string& secret) {
        return post(
            "apps/user",
            engine::encodeForm({{"gameId", game}, {"userName", "Ify"}, {"fb_id", fbId}, {"fb_token", token}}),
            secret);
    };

    const Account phone = create();
    Answer bound = signIn("fb-1", "good:fb-1", phone.secret);
    ASSERT_TRUE(bound.isSuccess()) << bound.raw;
    // Nobody held fb-1 before, so it is tied to the phone's account and the caller stays who it
    // is.
    EXPECT_FALSE(bound.has("newUserId"));
    EXPECT_TRUE(bound.json["verified"].GetBool());
    // Here newUserId is present and empty. Were it absent, as in the first sign-in, str() would
    // give "<missing>" and this would fail.
    EXPECT_EQ(signIn("fb-1", "good:fb-1", phone.secret).str("newUserId"), "");  // that account's already

    // A second device, and a fresh install with no account: each is handed the account, and a secret.
    const Account tablet = create();
    // The empty string stands for the fresh install, which sends no secret.
    for (const std::string& caller : {tablet.secret, std::string()}) {
        Answer moved = signIn("fb-1", "good:fb-1", caller);
        ASSERT_TRUE(moved.isSuccess()) << moved.raw;
        EXPECT_EQ(moved.str("newUserId"), phone.userId);
        const std::string secret = moved.str("secret");
        ASSERT_TRUE(isHex(secret, 64)) << moved.raw;
        // Each device gets a secret of its own, and handing one out must not end the phone's,
        // which is tried again after the loop.
        EXPECT_NE(secret, phone.secret);
        EXPECT_TRUE(post("apps/user/login", "userId=" + phone.userId, secret).isSuccess());
    }
    EXPECT_TRUE(post("apps/user/login", "userId=" + phone.userId, phone.secret).isSuccess());  // still works

    // The placeholder token the game sends proves nothing: no account is found through it.
    const Account stranger = create();
    Answer placeholder = signIn("fb-1", "facebook_token", stranger.secret);
    ASSERT_TRUE(placeholder.isSuccess()) << placeholder.raw;
    // The token lacks "good:", so the provider calls it invalid. The sign-in then counts as mere
    // data on the stranger's account: it succeeds but leads nowhere.
    EXPECT_FALSE(placeholder.has("newUserId"));
    EXPECT_FALSE(placeholder.has("secret"));
    EXPECT_FALSE(placeholder.json["verified"].GetBool());
    // With neither an account nor a valid token there is nothing to act on, so the same token now
    // gets 401.
    EXPECT_EQ(signIn("fb-1", "facebook_token", "").status, 401);
    // A real token of someone else's account does not take this one.
    EXPECT_EQ(signIn("fb-1", "good:fb-2", stranger.secret).status, 403);
    // Seven sign-ins were sent above. At least six must have reached the provider, which shows
    // that the answers rest on its word.
    EXPECT_GE(provider.asked(), 6);
    EXPECT_EQ(server.stop(), 0);
    fs::remove_all(dir);
}

TEST(ProfileServerVerifiedSignInTest, AProviderThatDoesNotAnswerIsAPassingFault) {
    const fs::path dir = makeTempDir();
    ServerProcess server;
    std::vector<std::string> args = kNoRateLimits;
    // Nothing listens on port 1 of loopback.
    args.insert(args.end(), {"--facebook-verifier", "http://127.0.0.1:1/debug_token?input_token="});
    ASSERT_TRUE(server.start((dir / "profiles.db").string(), "/dev/null", args));
    const std::string game = gameId(21);
    // The caller is a real account with its secret, so the provider is the one thing that fails.
    Answer created = toAnswer(httpPost(server.baseUrl() + "apps/" + game + "/user", "gameId=" + game));
    Answer a = toAnswer(httpPost(server.baseUrl() + "apps/user", "gameId=" + game + "&fb_id=1&fb_token=t",
                                 "application/x-www-form-urlencoded", {bearer(created.str("secret"))}));
    // An unreachable provider says nothing about the token. The answer is therefore 503 with a
    // time to retry, and neither a refusal like 403 nor an unverified success.
    EXPECT_EQ(a.status, 503) << a.raw;
    EXPECT_NE(a.head.find("Retry-After:"), std::string::npos) << a.head;
    EXPECT_EQ(server.stop(), 0);
    fs::remove_all(dir);
}

}  // namespace
