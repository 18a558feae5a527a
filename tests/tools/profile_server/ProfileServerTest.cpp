/*
 * Runs the real profile-server binary as a child process and checks its HTTP answers, exit
 * statuses and request log. The fixture keeps one server and one temporary directory for a whole
 * suite, and its helpers post or get a path and hand back the reply parsed as JSON. Tests that
 * need a restart, special flags or a failed start run servers of their own instead. A score that
 * names no user is credited to whoever logged in just before, so the order of login and score
 * calls matters in these tests. The launch test sends the same exchange through the engine's
 * asynchronous client, which needs the main-thread queue pumped by hand.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ServerProcess.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/net/FormEncoding.h"
#include "engine/net/HttpClient.h"

namespace {

namespace fs = std::filesystem;

// Each test plays its own game on the shared server, so their users and boards never meet.
std::string gameId(int n) {
    // 24 hex digits and the terminator take 25 bytes, so 32 is enough. The number is padded with
    // zeros on the left: 10 gives 23 characters up to the last, which is "a", and 999 ends in
    // "3e7".
    char buf[32];
    std::snprintf(buf, sizeof buf, "%024x", n);
    return buf;
}

// A parsed reply that also keeps its raw text, so a failing check can print what the server really
// sent. The RapidJSON document cannot be copied, so an Answer can only be moved.
struct Answer {
    long status = 0;
    rapidjson::Document json;
    std::string raw;

    // A member that is absent or is not a string reads as "<missing>". That keeps it apart from a
    // member that is present but empty, a difference the sign-in tests below depend on.
    std::string str(const char* name) const {
        auto it = json.IsObject() ? json.FindMember(name) : json.MemberEnd();
        return it != json.MemberEnd() && it->value.IsString() ? it->value.GetString() : "<missing>";
    }
    bool isSuccess() const { return str("status") == "success"; }
};

// A request that failed in transport arrives here with status 0, so a check for 200 or for an
// error code fails on it too.
Answer toAnswer(HttpResult r) {
    Answer a;
    a.status = r.status;
    a.raw = std::move(r.body);
    // Parse copies the strings it decodes into the document, unlike ParseInsitu, so json does not
    // point into raw and both can move out together with the Answer.
    a.json.Parse(a.raw.c_str());
    return a;
}

// GoogleTest runs the static hooks once per suite. The parameterised suite derived from this class
// therefore gets a server and a directory of its own, held in the same two static pointers after
// the first suite has let go of them.
class ProfileServerTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // mkdtemp writes the chosen name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/kobar-profile-server-XXXXXX";
        dir_ = new fs::path(mkdtemp(pattern));
        server_ = new ServerProcess();
        ASSERT_TRUE(server_->start((*dir_ / "profiles.db").string(), (*dir_ / "server.log").string()))
            << server_->listeningLine();
    }

    static void TearDownTestSuite() {
        // The exit status is checked here because the destructor throws it away. Stopping comes
        // before the directory is removed, so the server no longer has its database open there;
        // the second stop made by the destructor finds nothing left to do.
        EXPECT_EQ(server_->stop(), 0);
        delete server_;
        fs::remove_all(*dir_);
        delete dir_;
    }

    // The base URL already ends in a slash, so paths are passed without a leading one.
    static std::string url(const std::string& path) { return server_->baseUrl() + path; }

    static Answer post(const std::string& path, const std::string& body) {
        return toAnswer(httpPost(url(path), body));
    }
    static Answer get(const std::string& path) { return toAnswer(httpGet(url(path))); }

    // Uses EXPECT because the ASSERT macros return without a value and do not compile in a
    // function that returns a string. After a failed creation the caller goes on with the id
    // "<missing>".
    static std::string createUser(const std::string& game) {
        Answer a = post("apps/" + game + "/user", "gameId=" + game);
        EXPECT_TRUE(a.isSuccess()) << a.raw;
        return a.str("userId");
    }
    static Answer login(const std::string& userId) { return post("apps/user/login", "userId=" + userId); }
    // Sends no user id, so the server has to work out the player from an earlier login. A test
    // that wants a certain user credited must log that user in first.
    static Answer score(const std::string& game, int value) {
        return post("apps/score/" + game, "score=" + std::to_string(value));
    }

    static fs::path* dir_;
    static ServerProcess* server_;
};

fs::path* ProfileServerTest::dir_ = nullptr;
ServerProcess* ProfileServerTest::server_ = nullptr;

TEST_F(ProfileServerTest, UserCreationAnswersAFreshIdAndName) {
    const std::string game = gameId(1);
    Answer first = post("apps/" + game + "/user", "gameId=" + game);
    Answer second = post("apps/" + game + "/user", "gameId=" + game);
    ASSERT_EQ(first.status, 200) << first.raw;
    EXPECT_TRUE(first.isSuccess());
    EXPECT_EQ(first.str("userId").size(), 24u);
    // No character outside lowercase hex is found, which together with the length check gives ids
    // the same shape as the game ids made above.
    EXPECT_EQ(first.str("userId").find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_FALSE(first.str("userName").empty());
    EXPECT_NE(first.str("userId"), second.str("userId"));
}

TEST_F(ProfileServerTest, LoginAcceptsKnownUsersOnly) {
    const std::string user = createUser(gameId(2));
    Answer ok = login(user);
    EXPECT_EQ(ok.status, 200);
    EXPECT_TRUE(ok.isSuccess()) << ok.raw;

    // Well formed but never handed out, so the expected answer is 404 for an unknown user and not
    // 400 for a bad field.
    Answer unknown = login("ffffffffffffffffffffffff");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.str("status"), "error");
    EXPECT_EQ(unknown.str("message"), "unknown user");
}

TEST_F(ProfileServerTest, ScoresGoToTheUserJustLoggedInAndTheBestIsKept) {
    const std::string game = gameId(3);
    const std::string a = createUser(game), b = createUser(game), c = createUser(game);
    // The values are sent out of order, 50, 300, 120, so a board that merely kept the order of
    // arrival would fail the ranking check below. Each login directly precedes its score, and the
    // userId in the reply shows who was credited.
    for (auto [user, value] : {std::pair{a, 50}, {b, 300}, {c, 120}}) {
        ASSERT_TRUE(login(user).isSuccess());
        Answer s = score(game, value);
        ASSERT_TRUE(s.isSuccess()) << s.raw;
        EXPECT_EQ(s.str("userId"), user);
    }
    // A worse game later leaves b's best alone.
    ASSERT_TRUE(login(b).isSuccess());
    // The reply reports the best score and not the one just sent: after 300, sending 10 still
    // answers 300.
    EXPECT_EQ(score(game, 10).json["bestScore"].GetInt64(), 300);

    Answer board = get("apps/score/" + game + "?offset=0&limit=10");
    ASSERT_TRUE(board.isSuccess()) << board.raw;
    EXPECT_EQ(board.json["total"].GetInt64(), 3);
    const auto& rows = board.json["scores"];
    ASSERT_EQ(rows.Size(), 3u);
    // Highest score first. Ranks count from 1, so the row at index 1 is c with 120 points and rank
    // 2.
    const std::vector<std::pair<std::string, int>> expected = {{b, 300}, {c, 120}, {a, 50}};
    for (rapidjson::SizeType i = 0; i < rows.Size(); ++i) {
        EXPECT_EQ(rows[i]["rank"].GetInt64(), i + 1);
        EXPECT_EQ(rows[i]["userId"].GetString(), expected[i].first);
        EXPECT_EQ(rows[i]["score"].GetInt64(), expected[i].second);
        EXPECT_TRUE(rows[i]["userName"].IsString());
    }

    // Skipping one row and taking one leaves c alone. Its rank stays 2 and the total stays 3,
    // because both describe the whole board and not the page.
    Answer page = get("apps/score/" + game + "?offset=1&limit=1");
    ASSERT_TRUE(page.isSuccess());
    ASSERT_EQ(page.json["scores"].Size(), 1u);
    EXPECT_EQ(page.json["scores"][0]["userId"].GetString(), c);
    EXPECT_EQ(page.json["scores"][0]["rank"].GetInt64(), 2);
    EXPECT_EQ(page.json["total"].GetInt64(), 3);

    // An offset equal to the number of players is just past the last row and gives an empty page.
    EXPECT_EQ(get("apps/score/" + game + "?offset=3&limit=5").json["scores"].Size(), 0u);
    // A game nobody played has an empty board, not an error.
    EXPECT_EQ(get("apps/score/" + gameId(999) + "?offset=0&limit=10").json["scores"].Size(), 0u);
}

TEST_F(ProfileServerTest, ScoreNeedsARecentLoginOrAUserId) {
    const std::string game = gameId(4);
    // Sent before this game has any user. Other tests may have logged in players of other games
    // from the same address, and the 409 also shows that such a login does not count here.
    Answer orphan = score(game, 5);
    EXPECT_EQ(orphan.status, 409);
    EXPECT_EQ(orphan.str("status"), "error");

    const std::string user = createUser(game);
    // No login takes place in this test; naming the user in the body is enough.
    Answer named = post("apps/score/" + game, "score=7&userId=" + user);
    EXPECT_TRUE(named.isSuccess()) << named.raw;
    EXPECT_EQ(named.str("userId"), user);

    // A user of another game cannot score here.
    const std::string stranger = createUser(gameId(5));
    // The stranger exists, only in another game, so this is a 400. An id that no user has gets
    // 404, as a row of the bad request table checks.
    Answer wrong = post("apps/score/" + game, "score=7&userId=" + stranger);
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.str("status"), "error");
}

TEST_F(ProfileServerTest, ProfileUpdateBindsASignInToOneUser) {
    const std::string game = gameId(6);
    // Picked to break careless form handling: an unescaped ampersand would start a new field, an
    // unescaped plus would decode to a space, and the last two bytes are one UTF-8 character
    // outside ASCII.
    const std::string name = "Ada & Bo = 1+1 \xC3\xBC";
    const std::string body = engine::encodeForm({{"gameId", game},
                                                 {"firstName", "Ada"},
                                                 {"lastName", "Bo"},
                                                 {"email", "ada@example.org"},
                                                 {"picture", "https://pics.example.org/a?x=1&y=2"},
                                                 {"userName", name},
                                                 {"gender", "female"},
                                                 {"location", "Lagos"},
                                                 {"fb_id", "10001"},
                                                 {"fb_token", "facebook_token"}});
    // Nobody has logged in to this game and the body names no user, so the sign-in has no current
    // user to attach to and the server creates one, returned as newUserId.
    Answer first = post("apps/user", body);
    ASSERT_TRUE(first.isSuccess()) << first.raw;
    const std::string user = first.str("newUserId");
    EXPECT_EQ(user.size(), 24u);
    EXPECT_EQ(first.str("userName"), name);

    // The same Facebook account, from any device, is the same user.
    EXPECT_EQ(post("apps/user", body).str("newUserId"), user);

    // The name survives form decoding and shows on the board.
    ASSERT_TRUE(login(user).isSuccess());
    ASSERT_TRUE(score(game, 42).isSuccess());
    Answer board = get("apps/score/" + game + "?offset=0&limit=10");
    ASSERT_EQ(board.json["scores"].Size(), 1u);
    EXPECT_EQ(board.json["scores"][0]["userName"].GetString(), name);
}

TEST_F(ProfileServerTest, GooglePlayProfileMayClaimTheCurrentUser) {
    const std::string game = gameId(7);
    // Creating a user is not a login. The first profile post below therefore must not pick this
    // user up, which the comparison with its id verifies.
    const std::string anon = createUser(game);
    const std::string body = engine::encodeForm({{"gameId", game},
                                                 {"firstName", "Chi"},
                                                 {"userName", "Chi"},
                                                 {"gp_id", "g-77"},
                                                 {"gp_token", "playgames_token"}});
    // Without a user id a new sign-in gets a user of its own ...
    Answer fresh = post("apps/user", body);
    ASSERT_TRUE(fresh.isSuccess()) << fresh.raw;
    EXPECT_NE(fresh.str("newUserId"), anon);

    // ... with one, a sign-in not yet known is bound to that user, and the answer names no new one.
    const std::string claim = engine::encodeForm(
        {{"gameId", game}, {"gp_id", "g-78"}, {"gp_token", "playgames_token"}, {"userId", anon}});
    // newUserId has three outcomes in these tests: an id when the client has to use that user, no
    // such member when the sign-in has just been bound to the current user, and an empty string
    // when it was bound to that user before.
    Answer claimed = post("apps/user", claim);
    ASSERT_TRUE(claimed.isSuccess()) << claimed.raw;
    EXPECT_EQ(claimed.str("newUserId"), "<missing>");
    // The same again: the sign-in is that user's already, so there is nothing to switch to.
    EXPECT_EQ(post("apps/user", claim).str("newUserId"), "");
}

TEST_F(ProfileServerTest, ProfileUpdateTakesTheUserJustLoggedInFromTheSameAddress) {
    const std::string game = gameId(11);
    const std::string player = createUser(game);
    // This login stands in for the userId field that the body leaves out. Without it the post
    // would create a new user, as in the Google Play test above.
    ASSERT_TRUE(login(player).isSuccess());
    const std::string body = engine::encodeForm(
        {{"gameId", game}, {"userName", "Ify"}, {"fb_id", "fb-11"}, {"fb_token", "facebook_token"}});
    // The first post binds the account to the player and names no new user; the repeat finds it
    // already bound and answers an empty newUserId.
    Answer bound = post("apps/user", body);
    ASSERT_TRUE(bound.isSuccess()) << bound.raw;
    EXPECT_EQ(bound.str("newUserId"), "<missing>");
    EXPECT_EQ(bound.str("userName"), "Ify");
    EXPECT_EQ(post("apps/user", body).str("newUserId"), "");

    // Another player logs in here; the Facebook account is still the first one's, so they switch to it.
    const std::string other = createUser(game);
    // Replaces the player as the current user. The account's existing owner still wins over the
    // current user, so the reply names the player and the account is not bound a second time.
    ASSERT_TRUE(login(other).isSuccess());
    EXPECT_EQ(post("apps/user", body).str("newUserId"), player);
}

// One request the server must refuse, with the status and message it should give. GET rows leave
// the body empty, since it is not sent.
struct BadRequest {
    const char* method;
    const char* path;  // "G" stands for the game id
    // Here the game id is written "$G", not a bare "G" as in the path.
    const char* body;
    long status;
    const char* message;  // a part of the answer's message
};

// GoogleTest prints the parameter of a failing case through this. It has to sit in the namespace
// of BadRequest to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const BadRequest& b) {
    return os << b.method << " " << b.path << " [" << b.body << "]";
}

class ProfileServerBadRequestTest : public ProfileServerTest,
                                    public testing::WithParamInterface<BadRequest> {};

TEST_P(ProfileServerBadRequestTest, AnswersAClearJsonError) {
    const BadRequest& b = GetParam();
    const std::string game = gameId(8);
    std::string path = b.path;
    // Each pass searches from the start again. It ends because a game id has only digits and
    // lowercase letters, so a replacement never brings in another capital G; the same holds for
    // "$G" below.
    for (std::size_t at; (at = path.find('G')) != std::string::npos;) path.replace(at, 1, game);
    std::string body = b.body;
    for (std::size_t at; (at = body.find("$G")) != std::string::npos;) body.replace(at, 2, game);
    const Answer a = std::string(b.method) == "GET" ? get(path) : post(path, body);
    EXPECT_EQ(a.status, b.status) << a.raw;
    EXPECT_EQ(a.str("status"), "error") << a.raw;
    // Only a fragment has to match, so the server may add detail around it.
    EXPECT_NE(a.str("message").find(b.message), std::string::npos) << a.raw;
}

// Rows that look alike test different stages. "%zz" is not a valid escape, while "%ff%fe" decodes
// but is not UTF-8; "fb_id=" is present but empty, while a body without it is missing the field.
// 2147483648 is one more than a signed 32-bit integer holds, so a score has to fit that type.
// Limits of 0 and 101 are both refused. A known path asked for with the wrong method answers 404,
// like an unknown path.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileServerBadRequestTest,
    testing::Values(
        BadRequest{"POST", "apps/G/user", "", 400, "missing field: gameId"},
        BadRequest{"POST", "apps/G/user", "gameId=aaaaaaaaaaaaaaaaaaaaaaaa", 400, "does not match"},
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
        BadRequest{"POST", "apps/score/G", "score=1&userId=ffffffffffffffffffffffff", 404, "unknown user"},
        BadRequest{"GET", "apps/score/G?offset=-1&limit=10", "", 400, "bad number: offset"},
        BadRequest{"GET", "apps/score/G?offset=x&limit=10", "", 400, "bad number: offset"},
        BadRequest{"GET", "apps/score/G?offset=0&limit=0", "", 400, "bad number: limit"},
        BadRequest{"GET", "apps/score/G?offset=0&limit=101", "", 400, "bad number: limit"},
        BadRequest{"GET", "apps/score/G?offset=0&limit=1&limit=2", "", 400, "repeated field"},
        BadRequest{"GET", "apps/score/zz?offset=0&limit=10", "", 400, "bad game id"},
        BadRequest{"GET", "apps/nothing/here", "", 404, "not found"},
        BadRequest{"GET", "apps/user/login", "", 404, "not found"}));

TEST_F(ProfileServerTest, RefusesBodiesThatAreNotFormsOrTooLarge) {
    // The path is valid, so the refusal comes from the content type: 415, and still with a JSON
    // error body.
    const HttpResult json = httpPost(url("apps/user/login"), R"({"userId":"x"})", "application/json");
    EXPECT_EQ(json.status, 415);
    EXPECT_NE(json.body.find(R"("status":"error")"), std::string::npos);

    // The body is 102,407 bytes, seven for the field name and equals sign plus 100 * 1024 letters.
    // It is a well-formed form, so the 413 is about size alone.
    const HttpResult huge = httpPost(url("apps/user/login"), "userId=" + std::string(100 * 1024, 'a'));
    EXPECT_EQ(huge.status, 413);
    EXPECT_NE(huge.body.find(R"("status":"error")"), std::string::npos);
}

TEST_F(ProfileServerTest, GameClientExchangeAtLaunch) {
    // What the game does on a first launch, through its own asynchronous client.
    const std::string game = gameId(9);
    engine::HttpClient& client = *engine::HttpClient::getInstance();
    std::vector<engine::HttpResponse> answers;
    // Makes the asynchronous client look blocking: it sends one request, then waits until one more
    // answer has been collected. Calls must not overlap, because answers are told apart only by
    // their count.
    auto send = [&](const std::string& path, std::string body) {
        engine::HttpRequest r;
        r.method = engine::HttpMethod::Post;
        r.url = url(path);
        // The tag comes back with the response, which the first exchange checks. It is copied from
        // the URL before the request is moved away.
        r.tag = r.url;
        r.body = std::move(body);
        r.callback = [&](const engine::HttpResponse& response) { answers.push_back(response); };
        client.send(std::move(r));
        // Counted after send returns, so this relies on the callback running later, from the queue
        // pumped below, and not inside send.
        const size_t want = answers.size() + 1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (answers.size() < want && std::chrono::steady_clock::now() < deadline) {
            // No engine loop runs in this test, so the queue has to be drained on this thread for
            // the callback to arrive. The five-second deadline turns a lost answer into a failed
            // test instead of a hang.
            engine::MainThreadQueue::getInstance().runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return answers.size() == want ? answers.back() : engine::HttpResponse{};
    };

    const engine::HttpResponse created =
        send("apps/" + game + "/user", engine::encodeForm({{"gameId", game}}));
    ASSERT_TRUE(created.succeeded) << created.errorText;
    EXPECT_EQ(created.tag, url("apps/" + game + "/user"));
    rapidjson::Document doc;
    doc.Parse(created.body.c_str());
    // Checked before the member is read, because RapidJSON asserts when operator[] is given a name
    // the object lacks.
    ASSERT_TRUE(doc.IsObject() && doc.HasMember("userId") && doc["userId"].IsString());

    const engine::HttpResponse loggedIn =
        send("apps/user/login", engine::encodeForm({{"userId", doc["userId"].GetString()}}));
    ASSERT_TRUE(loggedIn.succeeded) << loggedIn.errorText;
    EXPECT_NE(loggedIn.body.find(R"("status":"success")"), std::string::npos);

    // Names no user, as in the game; it succeeds because of the login just before it.
    const engine::HttpResponse scored = send("apps/score/" + game, engine::encodeForm({{"score", "77"}}));
    EXPECT_TRUE(scored.succeeded) << scored.errorText;
}

// Its own server: restarts, flags and the log file.
TEST(ProfileServerProcessTest, KeepsUsersAndScoresAcrossRestartsAndLogsEachRequest) {
    char pattern[] = "/tmp/kobar-profile-server-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    const std::string db = (dir / "profiles.db").string();
    const std::string log = (dir / "server.log").string();
    const std::string game = gameId(10);

    // Declared outside both blocks, since the second server must still know the user created by
    // the first.
    std::string user;
    {
        ServerProcess server;
        ASSERT_TRUE(server.start(db, log)) << server.listeningLine();
        Answer created = toAnswer(httpPost(server.baseUrl() + "apps/" + game + "/user", "gameId=" + game));
        user = created.str("userId");
        ASSERT_TRUE(toAnswer(httpPost(server.baseUrl() + "apps/user/login", "userId=" + user)).isSuccess());
        ASSERT_TRUE(toAnswer(httpPost(server.baseUrl() + "apps/score/" + game, "score=900")).isSuccess());
        // Stopped explicitly to check the exit status, and so that the first process is gone
        // before the second opens the same database.
        EXPECT_EQ(server.stop(), 0);
    }
    {
        // A window of 0 s: a login never covers a later score.
        ServerProcess server;
        // Same database and same log. The log is opened for appending, so the lines of both runs
        // end up in one file and are checked together at the end.
        ASSERT_TRUE(server.start(db, log, {"--login-window", "0"})) << server.listeningLine();
        EXPECT_TRUE(toAnswer(httpPost(server.baseUrl() + "apps/user/login", "userId=" + user)).isSuccess());
        // The login one line earlier succeeded, so this 409 comes from the zero window. The board
        // read next still shows 900 from the first run.
        EXPECT_EQ(httpPost(server.baseUrl() + "apps/score/" + game, "score=1").status, 409);
        Answer board = toAnswer(httpGet(server.baseUrl() + "apps/score/" + game + "?offset=0&limit=10"));
        ASSERT_TRUE(board.isSuccess()) << board.raw;
        ASSERT_EQ(board.json["scores"].Size(), 1u);
        EXPECT_EQ(board.json["scores"][0]["userId"].GetString(), user);
        EXPECT_EQ(board.json["scores"][0]["score"].GetInt64(), 900);
        EXPECT_EQ(server.stop(), 0);
    }

    // Read after both servers have exited, so no line is still waiting to be written.
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    // A line holds the method, path and status, then the user when there is one. The newline in
    // the search text makes sure that nothing follows.
    EXPECT_NE(text.str().find("POST /apps/" + game + "/user 200 user=" + user + "\n"), std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("POST /apps/user/login 200 user=" + user + "\n"), std::string::npos);
    EXPECT_NE(text.str().find("POST /apps/score/" + game + " 200 user=" + user + "\n"), std::string::npos);
    EXPECT_NE(text.str().find("POST /apps/score/" + game + " 409\n"), std::string::npos);
    // The request carried an offset and a limit, but the log line ends the path before the query.
    EXPECT_NE(text.str().find("GET /apps/score/" + game + " 200\n"), std::string::npos);
    fs::remove_all(dir);
}

TEST(ProfileServerProcessTest, RefusesNewUsersBeyondItsLimit) {
    char pattern[] = "/tmp/kobar-profile-server-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    const std::string game = gameId(12);
    ServerProcess server;
    // The limit is one user, so the first creation fills it and the second must get 503. The log
    // goes to /dev/null because this test does not read it.
    ASSERT_TRUE(server.start((dir / "profiles.db").string(), "/dev/null", {"--max-users", "1"}))
        << server.listeningLine();
    const std::string create = server.baseUrl() + "apps/" + game + "/user";
    EXPECT_TRUE(toAnswer(httpPost(create, "gameId=" + game)).isSuccess());
    Answer refused = toAnswer(httpPost(create, "gameId=" + game));
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.str("status"), "error");
    EXPECT_NE(refused.str("message").find("user limit"), std::string::npos);
    EXPECT_EQ(server.stop(), 0);
    fs::remove_all(dir);
}

TEST(ProfileServerProcessTest, FailsClearlyOnABadDatabasePath) {
    ServerProcess server;
    EXPECT_FALSE(server.start("/nonexistent-dir/sub/profiles.db", "/dev/null"));
    // A failed start leaves the child for stop to collect, so its own exit status of 1 can still
    // be read here.
    EXPECT_EQ(server.stop(), 1);
}

}  // namespace
