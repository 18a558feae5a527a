/*
 * Runs the profile manager against a real HTTP server on this machine whose answers are broken,
 * oversized, late or of the wrong shape, and checks that profile, save and events stay as they
 * were. Each test starts the server with a handler, makes the manager send requests and then waits
 * until traffic has died down. The handlers run on the server's threads, while answers are handled
 * on the test's thread through the main-thread queue. One table of answers serves both the
 * creation test and the test of the other requests, with flags saying which checks apply.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/HighScore.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/event/EventDispatcher.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/FacebookPlugin.h"
#include "engine/scene/Director.h"
#include "engine/storage/SettingsStore.h"
#include "engine/testing/Harness.h"
#include "online/DrelkoProfileManager.h"
#include "online/UserProfile.h"
#include "support/GameHarness.h"

namespace {

using namespace std::chrono_literals;

// Both ids have the form of 24 lowercase hexadecimal digits. The game id needs it for the manager
// to go online at all.
constexpr const char* kGame = "00000000000000000000beef";
constexpr const char* kKnownUser = "0123456789abcdef01234567";

// A server that answers every request of the protocol with what the test says: the stand-in for a
// broken or hostile profile server.
class HostileServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit HostileServer(Handler handler) : handler_(std::move(handler)) {
        auto route = [this](const httplib::Request& req, httplib::Response& res) {
            // Counted before the handler runs, so a slow request counts from its arrival and not
            // from its answer. The counter is atomic because server threads raise it while the
            // test's thread reads it.
            ++requests_;
            handler_(req, res);
        };
        // Limits how long an idle connection can hold up the shutdown of the server.
        server_.set_keep_alive_timeout(1);
        server_.Post(R"(/.*)", route);
        server_.Get(R"(/.*)", route);
        // Binding comes before the thread starts, so the port is known and baseUrl() can be used
        // as soon as the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~HostileServer() {
        // The order matters: join() waits for the listening loop to end, and stop() is what ends
        // it. The thread must be joined, since destroying a running std::thread terminates the
        // program.
        server_.stop();
        thread_.join();
    }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int requests() const { return requests_; }

private:
    Handler handler_;
    httplib::Server server_;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::thread thread_;
};

class HostileAnswerTest : public testing::Test {
protected:
    void SetUp() override {
        // Well below the 1500 ms that a slow handler sleeps, so those answers reach a client that
        // has already given up.
        http_.setTotalTimeout(400ms);
        http_.setRecorder([this](const engine::HttpRequest& r) { sent_.push_back(r); });
        auto* events = engine::Director::getInstance()->getEventDispatcher();
        // One counter serves both events, as the tests here expect neither of them.
        events->addCustomEventListener(DrelkoProfileManager::kScoresUploadedEvent,
                                       [this](engine::EventCustom*) { ++events_; });
        events->addCustomEventListener(DrelkoProfileManager::kLeaderboardFetchedEvent,
                                       [this](engine::EventCustom*) { ++events_; });
    }

    // The steps build on each other: the server's port goes into the address, and the stored id
    // has to be in the settings before the profile is built, because that is when it is read. The
    // snapshot is taken last and is what the save is compared with afterwards.
    void start(const HostileServer::Handler& handler, const std::string& storedId = {}) {
        server_ = std::make_unique<HostileServer>(handler);
        if (!storedId.empty()) {
            h_.game().settings().setStringForKey("UserProfile", R"({"id":")" + storedId + "\"}");
        }
        profile_ = std::make_unique<UserProfile>(h_.game().settings());
        DrelkoProfileManager::Setup setup;
        setup.userProfile = profile_.get();
        setup.settings = &h_.game().settings();
        setup.http = &http_;
        setup.baseUrl = server_->baseUrl();
        setup.gameId = kGame;
        setup.facebook = &fb_;
        manager_ = std::make_unique<DrelkoProfileManager>(setup);
        storedBefore_ = h_.game().settings().getStringForKey("UserProfile");
    }

    // Runs main-thread work until the server has seen every request sent and nothing new has gone out
    // for longer than the client's time-out: every answer has then been handled or given up on.
    void settle() {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        std::size_t seen = sent_.size();
        auto quietSince = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < deadline) {
            engine::MainThreadQueue::getInstance().runPending();
            // The quiet time starts again when a new request has gone out, and also while a sent
            // one has not yet reached the server. The 600 ms of silence that then has to pass is
            // longer than the client's 400 ms limit.
            if (sent_.size() != seen || server_->requests() != static_cast<int>(sent_.size())) {
                seen = sent_.size();
                quietSince = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - quietSince > 600ms) {
                return;
            }
            // A short pause between passes leaves the processor to the server and client threads.
            std::this_thread::sleep_for(2ms);
        }
        // Marks the test as failed but still returns, so the checks after settle() run as well.
        ADD_FAILURE() << "requests still going after 10 s";
    }

    void expectNothingChanged(std::size_t requests) {
        EXPECT_EQ(sent_.size(), requests);
        EXPECT_EQ(h_.game().settings().getStringForKey("UserProfile"), storedBefore_);
        EXPECT_FALSE(h_.log().contains("Login successful"));
        EXPECT_EQ(events_, 0);
    }

    // Members are destroyed from the bottom up, so the manager goes before the profile, server,
    // plugin and client it was set up with.
    GameHarness h_;
    engine::HttpClient http_;
    engine::DesktopFacebookPlugin fb_;
    std::unique_ptr<HostileServer> server_;
    std::unique_ptr<UserProfile> profile_;
    std::unique_ptr<DrelkoProfileManager> manager_;
    std::vector<engine::HttpRequest> sent_;
    std::string storedBefore_;
    int events_ = 0;
};

struct Hostile {
    const char* name;
    // A function and not a string, so the very large bodies are built when a request is answered
    // and not when the table is set up.
    std::function<std::string()> body;  // what the server answers, with a 200
    bool slow = false;                  // answers only after the client has given up
    bool unreadable = false;            // no JSON comes of it at all (not even for the leaderboard)
    bool saysSuccess = false;           // a JSON object with "status":"success", for a login or a score
};

std::string nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// The flags after the body are slow, unreadable and saysSuccess, in that order. OverTheCap and
// Slow hold the word "success" too, but the first is cut off before it is complete and the second
// comes too late, so both count as unreadable.
const Hostile kHostile[] = {
    {"NotJson", [] { return std::string("<html><body>502 Bad Gateway</body></html>"); }, false, true},
    {"Empty", [] { return std::string(); }, false, true},
    {"Truncated", [] { return std::string(R"({"status":"success","userId":"abc)"); }, false, true},
    {"NotAnObject", [] { return std::string(R"(["status","success"])"); }},
    {"StatusNotText", [] { return std::string(R"({"status":true,"userId":"aaaaaaaaaaaaaaaaaaaaaaaa"})"); }},
    {"StatusFail", [] { return std::string(R"({"status":"fail","userId":"aaaaaaaaaaaaaaaaaaaaaaaa"})"); }},
    {"WrongTypes",
     [] { return std::string(R"({"status":"success","userId":123456,"userName":["x"],"newUserId":7})"); },
     false, false, true},
    {"NoUserId", [] { return std::string(R"({"status":"success","userName":"Mallory"})"); }, false, false,
     true},
    {"HugeId",
     [] {
         // Well-formed and accepted as JSON, but with an id of 512,000 characters, which must not
         // be taken as a user id.
         return R"({"status":"success","userId":")" + std::string(500 * 1024, 'a') + R"(","userName":"M"})";
     },
     false, false, true},
    {"OverTheCap",
     [] {
         // About two million characters, more than the client keeps. What is left does not parse,
         // and the log says that bytes were dropped.
         return R"({"status":"success","userId":"a","userName":")" + std::string(2 * 1024 * 1024, 'm') +
                "\"}";
     },
     false, true},
    {"DeeplyNested",
     [] { return R"({"status":"success","userId":"aaaaaaaaaaaaaaaaaaaaaaaa","x":)" + nested(200000) + "}"; },
     false, true},
    {"Slow", [] { return std::string(R"({"status":"success","userId":"aaaaaaaaaaaaaaaaaaaaaaaa"})"); }, true,
     true},
};

class HostileCreationTest : public HostileAnswerTest, public testing::WithParamInterface<Hostile> {};

// No id is stored, so init() asks for a new user. A single request in total shows that the answer
// led to no login.
TEST_P(HostileCreationTest, AUserCreationAnswerLikeThisChangesNothing) {
    const Hostile& h = GetParam();
    start([&h](const httplib::Request&, httplib::Response& res) {
        if (h.slow) std::this_thread::sleep_for(1500ms);
        res.set_content(h.body(), "application/json");
    });
    manager_->init();
    settle();
    expectNothingChanged(1);
    EXPECT_EQ(profile_->getID(), "");
    EXPECT_EQ(profile_->getUserName(), "");
    if (h.slow) {
        EXPECT_TRUE(h_.log().containsSubstring("timed out"));
    }
    // Makes sure this case failed for its size and not for some other reason.
    if (std::string(h.name) == "OverTheCap") {
        EXPECT_TRUE(h_.log().containsSubstring("bytes dropped"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileCreationTest, testing::ValuesIn(kHostile),
                         [](const testing::TestParamInfo<Hostile>& test) { return test.param.name; });

// The same answers to the other requests: no login after a profile update, no event, no upload.
class HostileOtherAnswersTest : public HostileAnswerTest, public testing::WithParamInterface<Hostile> {};

TEST_P(HostileOtherAnswersTest, ProfileUpdateLoginScoreAndLeaderboardAnswersLikeThisChangeNothing) {
    const Hostile& h = GetParam();
    start(
        [&h](const httplib::Request&, httplib::Response& res) {
            if (h.slow) std::this_thread::sleep_for(1500ms);
            res.set_content(h.body(), "application/json");
        },
        kKnownUser);
    // Gives an upload after login something to send, so a login wrongly accepted would not pass
    // unnoticed for lack of a score.
    recordHighScore(275, h_.game().settings());
    manager_->updateDrelkoProfile();
    manager_->userLogin(true);
    manager_->updateScore(5);
    // A leaderboard answer that parses is passed on whatever it holds; these do not parse.
    if (h.unreadable) manager_->fetchLeaderboard(0, 10);
    settle();
    const std::size_t sentByTest = sent_.size();
    // Three requests are certain, and a leaderboard request or one set off by a failed login may
    // add to them. The total is therefore taken from sent_ and handed to the helper, whose other
    // checks do the work here.
    EXPECT_GE(sentByTest, 3u);
    expectNothingChanged(sentByTest);
    EXPECT_EQ(profile_->getID(), kKnownUser);
    EXPECT_TRUE(manager_->uploadScoreAfterLogin());  // no login was accepted
    EXPECT_EQ(server_->requests(), static_cast<int>(sentByTest));
}

// A login or score answer is read for its "status" alone, so only those not saying "success" belong here.
std::vector<Hostile> unaccepted() {
    std::vector<Hostile> out;
    for (const Hostile& h : kHostile) {
        // Leaves out WrongTypes, NoUserId and HugeId, so nine of the twelve answers remain. For a
        // login those three would count as accepted, whatever else they hold.
        if (!h.saysSuccess) out.push_back(h);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileOtherAnswersTest, testing::ValuesIn(unaccepted()),
                         [](const testing::TestParamInfo<Hostile>& test) { return test.param.name; });

// The member is present, so this is not the case of an answer without newUserId, which would log
// in under the known id. One request in total shows that no login followed.
TEST_F(HostileAnswerTest, ANonStringNewUserIdIsTakenAsEmptyAndLogsNobodyIn) {
    start(
        [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"status":"success","newUserId":{"id":"x"}})", "application/json");
        },
        kKnownUser);
    manager_->updateDrelkoProfile();
    settle();
    EXPECT_EQ(sent_.size(), 1u);
    EXPECT_EQ(profile_->getID(), kKnownUser);
}

TEST_F(HostileAnswerTest, BrokenFacebookDetailsLeaveTheProfileAsItWas) {
    start(
        [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"status":"error","message":"no"})", "application/json");
        },
        kKnownUser);
    profile_->setUserName("Keep");
    // Three of these are not objects and the last is cut off. After each of them the name set
    // above must still be there.
    for (const char* text : {"not json", "[1,2]", "\"text\"", "{\"name\":"}) {
        manager_->fetchDetailsFBCallback(text);
        EXPECT_EQ(profile_->getUserName(), "Keep") << text;
        EXPECT_EQ(profile_->getID(), kKnownUser) << text;
    }
    // Odd types inside an object read as empty text, and the nested members are looked at only when
    // they are objects.
    manager_->fetchDetailsFBCallback(R"({"name":5,"id":"f1","location":"Lagos","picture":{"data":[1]}})");
    // The details object was accepted, so a name of the wrong type replaces "Keep" with empty
    // text. The "id" in it is the Facebook id and goes to that field, not to the profile's own id.
    EXPECT_EQ(profile_->getUserName(), "");
    EXPECT_EQ(profile_->getFacebookID(), "f1");
    EXPECT_EQ(profile_->getLocation(), "");
    EXPECT_EQ(profile_->getPicture(), "");
    // Lets any request set off by the accepted details finish before the server and the manager
    // are destroyed.
    settle();
}

}  // namespace
