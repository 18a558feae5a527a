// The server as the internet would try it: slow and idle crowds, bombs, guessing, stolen ids and
// shared addresses. Each test has a server of its own with the limits it tries.
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <stdlib.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FakeProvider.h"
#include "ServerProcess.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kGame = "00000000000000000000a77a";

struct Json {
    long status = 0;
    rapidjson::Document doc;
    std::string raw;
    std::string head;
    std::string str(const char* name) const {
        auto it = doc.IsObject() ? doc.FindMember(name) : doc.MemberEnd();
        return it != doc.MemberEnd() && it->value.IsString() ? it->value.GetString() : "<missing>";
    }
};

Json json(HttpResult r) {
    Json j;
    j.status = r.status;
    j.raw = std::move(r.body);
    j.head = std::move(r.headers);
    j.doc.Parse(j.raw.c_str());
    return j;
}

struct Player {
    std::string userId, secret, publicId;
};

class AttackTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kobar-attack-XXXXXX";
        dir_ = mkdtemp(pattern);
    }
    void TearDown() override {
        server_.stop();
        fs::remove_all(dir_);
    }
    void start(std::vector<std::string> args) {
        ASSERT_TRUE(server_.start((dir_ / "profiles.db").string(), (dir_ / "server.log").string(), args))
            << server_.listeningLine();
    }
    std::string url(const std::string& path) const { return server_.baseUrl() + path; }
    Json post(const std::string& path, const std::string& body,
              const std::vector<std::string>& headers = {}) {
        return json(httpPost(url(path), body, "application/x-www-form-urlencoded", headers));
    }
    Player create() {
        Json a = post(std::string("apps/") + kGame + "/user", std::string("gameId=") + kGame);
        EXPECT_EQ(a.status, 200) << a.raw;
        return Player{a.str("userId"), a.str("secret"), a.str("publicId")};
    }
    // A creation answered, and how long it took (the figure goes in the test's record).
    long long timedCreation(const char* property) {
        const auto t0 = Clock::now();
        Json a = post(std::string("apps/") + kGame + "/user", std::string("gameId=") + kGame);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
        EXPECT_EQ(a.status, 200) << a.raw;
        RecordProperty(property, static_cast<int>(ms));
        std::printf("%s: %lld ms\n", property, static_cast<long long>(ms));
        return ms;
    }

    fs::path dir_;
    ServerProcess server_;
};

// The first bytes of a request that never ends.
const std::string kPartialHead = "POST /apps/user/login HTTP/1.1\r\nHost: x\r\n";

TEST_F(AttackTest, SlowClientsNeitherStallTheServerNorHoldItLong) {
    start({"--request-timeout", "1", "--workers", "2"});
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 100; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server_.port()));
        ASSERT_TRUE(slow.back()->send(kPartialHead));
    }
    // They trickle a header byte now and then, as a slow client keeps a connection alive ...
    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
        while (trickling.load()) {
            for (auto& c : slow) c->send("X");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    // ... while a new client is answered.
    timedCreation("new_client_ms_beside_100_slow");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    trickling.store(false);
    trickle.join();
    // Past the request time-out each slow one was told so and let go.
    int told = 0;
    for (auto& c : slow) {
        const std::string got = c->receive(500);
        if (got.find("408") != std::string::npos) ++told;
    }
    EXPECT_EQ(told, 100);
}

TEST_F(AttackTest, AThousandIdleConnectionsLeaveANewClientAnswered) {
    ASSERT_TRUE(raiseDescriptorLimit(4096)) << "this test needs 1,100 descriptors";
    start({});
    std::vector<std::unique_ptr<RawConnection>> idle;
    const std::string kept = std::string("GET /apps/score/") + kGame + " HTTP/1.1\r\nHost: x\r\n\r\n";
    for (int i = 0; i < 1000; ++i) {
        idle.push_back(std::make_unique<RawConnection>(server_.port()));
        ASSERT_TRUE(idle.back()->connected()) << i;
        // Half asked once and keep the connection; half never said a word.
        if (i % 2 == 0) {
            ASSERT_TRUE(idle.back()->send(kept));
            ASSERT_NE(idle.back()->receiveResponse(2000).find("200 OK"), std::string::npos) << i;
        }
    }
    timedCreation("new_client_ms_beside_1000_idle");
    const MemoryUse memory = memoryOf(server_.pid());
    RecordProperty("server_rss_kib_with_1000_idle", static_cast<int>(memory.rssKiB));
    std::printf("server resident with 1,000 idle connections: %ld KiB\n", memory.rssKiB);
    // The kept ones are still served.
    ASSERT_TRUE(idle[0]->send(kept));
    EXPECT_NE(idle[0]->receiveResponse(2000).find("200 OK"), std::string::npos);
}

TEST_F(AttackTest, AFullServerMakesRoomFromItsIdlestOrRefusesPolitely) {
    start({"--max-connections", "10"});
    std::vector<std::unique_ptr<RawConnection>> busy;
    for (int i = 0; i < 10; ++i) {
        busy.push_back(std::make_unique<RawConnection>(server_.port()));
        ASSERT_TRUE(busy.back()->send(kPartialHead));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Every connection is in the middle of a request: the next one is refused at once, not kept waiting.
    RawConnection extra(server_.port());
    const std::string refusal = extra.receive(2000);
    EXPECT_NE(refusal.find("HTTP/1.1 503"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("Retry-After: "), std::string::npos) << refusal;
    busy.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // Idle kept connections, though, make room for a new client, the idlest first.
    std::vector<std::unique_ptr<RawConnection>> idle;
    const std::string kept = std::string("GET /apps/score/") + kGame + " HTTP/1.1\r\nHost: x\r\n\r\n";
    for (int i = 0; i < 10; ++i) {
        idle.push_back(std::make_unique<RawConnection>(server_.port()));
        ASSERT_TRUE(idle.back()->send(kept));
        ASSERT_NE(idle.back()->receiveResponse(2000).find("200 OK"), std::string::npos);
    }
    EXPECT_EQ(json(httpGet(url(std::string("apps/score/") + kGame))).status, 200);
    EXPECT_TRUE(idle[0]->closedByPeer(1000));
}

TEST_F(AttackTest, AFullQueueRefusesPolitelyInsteadOfWaiting) {
    // Each sign-in waits 1.5 s on its provider: one worker, room for one more in the queue.
    FakeProvider provider(std::chrono::milliseconds(1500));
    start({"--workers", "1", "--queue", "1", "--facebook-verifier", provider.verifierAddress(),
           "--logins-per-minute", "0"});
    const Player p = create();
    const std::string body = std::string("gameId=") + kGame + "&fb_id=1&fb_token=good%3A1";
    const std::string request = "POST /apps/user HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + p.secret +
                                "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    RawConnection working(server_.port()), queued(server_.port()), third(server_.port());
    ASSERT_TRUE(working.send(request));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(queued.send(request));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto t0 = Clock::now();
    ASSERT_TRUE(third.send(request));
    const std::string refusal = third.receiveResponse(1000);
    EXPECT_NE(refusal.find("HTTP/1.1 503"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("Retry-After: 1"), std::string::npos) << refusal;
    std::printf("refused with a full queue after %lld ms\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count()));
    // The two taken are answered in turn.
    EXPECT_NE(working.receiveResponse(3000).find("200 OK"), std::string::npos);
    EXPECT_NE(queued.receiveResponse(3000).find("200 OK"), std::string::npos);
}

// A gzip stream of `inflated` zero bytes.
std::string gzipOfZeros(std::size_t inflated) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::string out;
    const std::string zeros(1 << 20, '\0');
    std::vector<unsigned char> buf(1 << 16);
    for (std::size_t left = inflated; left > 0 || z.avail_in > 0;) {
        if (z.avail_in == 0 && left > 0) {
            const std::size_t n = std::min(left, zeros.size());
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
            z.avail_in = static_cast<uInt>(n);
            left -= n;
        }
        z.next_out = buf.data();
        z.avail_out = static_cast<uInt>(buf.size());
        deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
        out.append(reinterpret_cast<char*>(buf.data()), buf.size() - z.avail_out);
        if (left == 0 && z.avail_in == 0) {
            int rc = Z_OK;
            while (rc != Z_STREAM_END) {
                z.next_out = buf.data();
                z.avail_out = static_cast<uInt>(buf.size());
                rc = deflate(&z, Z_FINISH);
                out.append(reinterpret_cast<char*>(buf.data()), buf.size() - z.avail_out);
            }
        }
    }
    deflateEnd(&z);
    return out;
}

// A brotli stream of `inflated` zero bytes.
std::string brotliOfZeros(std::size_t inflated) {
    const std::string zeros(inflated, '\0');
    std::string out(BrotliEncoderMaxCompressedSize(inflated), '\0');
    std::size_t size = out.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, zeros.size(),
                          reinterpret_cast<const std::uint8_t*>(zeros.data()), &size,
                          reinterpret_cast<std::uint8_t*>(out.data()));
    out.resize(size);
    return out;
}

TEST_F(AttackTest, CompressedBombsAndHugeBodiesLeaveTheServerSmall) {
    start(kNoRateLimits);
    const std::string gzipBomb = gzipOfZeros(60u << 20);       // 60 MiB of zeros in about 60 KiB
    const std::string brotliBomb = brotliOfZeros(200u << 20);  // 200 MiB of zeros in a few bytes
    std::printf("bombs: gzip %zu bytes, brotli %zu bytes\n", gzipBomb.size(), brotliBomb.size());
    ASSERT_LT(gzipBomb.size(), 64u * 1024) << "the bomb must fit under the body limit to try the inflating";
    ASSERT_LT(brotliBomb.size(), 64u * 1024);
    const std::string login = url("apps/user/login");
    const std::pair<const char*, const std::string*> bombs[] = {
        {"gzip", &gzipBomb}, {"br", &brotliBomb}, {"deflate", &gzipBomb}, {"gzip, br", &gzipBomb}};
    for (const auto& [encoding, bomb] : bombs) {
        for (int i = 0; i < 20; ++i) {
            const HttpResult r = httpPost(login, *bomb, "application/x-www-form-urlencoded",
                                          {std::string("Content-Encoding: ") + encoding});
            ASSERT_EQ(r.status, 415) << encoding << ": " << r.body;
        }
    }
    const std::string& bomb = gzipBomb;
    // The same bytes unlabelled are only a malformed form.
    EXPECT_EQ(httpPost(login, bomb).status, 400);
    // A body past the limit is refused on its Content-Length, before it is read.
    std::vector<std::thread> senders;
    std::atomic<int> refused{0};
    for (int i = 0; i < 16; ++i) {
        senders.emplace_back([&] {
            RawConnection c(server_.port());
            c.send("POST /apps/user/login HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000000\r\n\r\n");
            c.send(std::string(256 * 1024, 'a'));
            if (c.receiveResponse(2000).find("HTTP/1.1 413") != std::string::npos) ++refused;
        });
    }
    for (auto& t : senders) t.join();
    EXPECT_EQ(refused.load(), 16);
    const MemoryUse memory = memoryOf(server_.pid());
    std::printf("server memory after the bombs: %ld KiB resident, %ld KiB at its peak\n", memory.rssKiB,
                memory.peakKiB);
    RecordProperty("server_peak_kib_after_bombs", static_cast<int>(memory.peakKiB));
    EXPECT_GT(memory.peakKiB, 0);
    EXPECT_LT(memory.peakKiB, 100 * 1024);
    // And it serves on.
    EXPECT_EQ(json(httpGet(url(std::string("apps/score/") + kGame))).status, 200);
}

TEST_F(AttackTest, GuessingIdsLearnsNothingAndIsSlowedDown) {
    start({"--logins-per-minute", "60", "--creations-per-minute", "0"});
    std::vector<Player> real;
    for (int i = 0; i < 10; ++i) real.push_back(create());
    std::set<std::string> answers;
    char guess[32];
    for (int i = 0; i < 40; ++i) {
        std::snprintf(guess, sizeof guess, "%024x", 0x5eed0000 + i);
        const std::string id = i % 4 == 0 ? real[static_cast<std::size_t>(i / 4)].userId : guess;
        Json a = post("apps/user/login", "userId=" + id);
        ASSERT_EQ(a.status, 401) << a.raw;
        answers.insert(a.raw);
    }
    // Real and made-up ids get the very same answer.
    EXPECT_EQ(answers.size(), 1u);
    // Past the address's logins a minute: 429, with when to come back.
    int limited = 0;
    std::string head;
    for (int i = 0; i < 40; ++i) {
        Json a = post("apps/user/login", "userId=" + real[0].userId);
        if (a.status == 429) {
            ++limited;
            head = a.head;
        }
    }
    EXPECT_GE(limited, 19);
    EXPECT_NE(head.find("Retry-After: "), std::string::npos) << head;
    // An address of its own choosing in X-Real-IP does not buy a fresh allowance: we trust no proxy here.
    EXPECT_EQ(post("apps/user/login", "userId=" + real[0].userId, {"X-Real-IP: 203.0.113.9"}).status, 429);
}

TEST_F(AttackTest, CreationsAreLimitedPerClientAndAProxyNamesItsClients) {
    start({"--creations-per-minute", "5", "--trusted-proxy", "127.0.0.1"});
    const std::string path = std::string("apps/") + kGame + "/user";
    const std::string body = std::string("gameId=") + kGame;
    auto from = [&](const std::string& client) { return post(path, body, {"X-Real-IP: " + client}).status; };
    for (int i = 0; i < 5; ++i) ASSERT_EQ(from("198.51.100.1"), 200) << i;
    EXPECT_EQ(from("198.51.100.1"), 429);
    // Another client behind the same proxy has its own allowance.
    EXPECT_EQ(from("198.51.100.2"), 200);
}

TEST_F(AttackTest, AStolenLeaderboardIdLogsNobodyInAndChangesNothing) {
    start(kNoRateLimits);
    const Player victim = create(), thief = create();
    ASSERT_EQ(post(std::string("apps/score/") + kGame, "score=500", {bearer(victim.secret)}).status, 200);
    Json board = json(httpGet(url(std::string("apps/score/") + kGame)));
    ASSERT_EQ(board.doc["scores"].Size(), 1u);
    const std::string stolen = board.doc["scores"][0]["publicId"].GetString();
    ASSERT_EQ(stolen, victim.publicId);
    EXPECT_EQ(board.raw.find(victim.userId), std::string::npos);

    // As a login, with no secret or the thief's own.
    EXPECT_EQ(post("apps/user/login", "userId=" + stolen).status, 401);
    EXPECT_EQ(post("apps/user/login", "userId=" + stolen, {bearer(thief.secret)}).status, 401);
    // Naming the victim in a score or a profile update only ever touches the thief's own account.
    Json score =
        post(std::string("apps/score/") + kGame, "score=2147483647&userId=" + stolen, {bearer(thief.secret)});
    EXPECT_EQ(score.str("userId"), thief.userId);
    Json rename = post(
        "apps/user",
        std::string("gameId=") + kGame + "&userName=pwned&fb_id=9&fb_token=facebook_token&userId=" + stolen,
        {bearer(thief.secret)});
    EXPECT_EQ(rename.status, 200);
    Json after = json(httpGet(url(std::string("apps/score/") + kGame)));
    ASSERT_EQ(after.doc["scores"].Size(), 2u);
    EXPECT_EQ(after.doc["scores"][1]["publicId"].GetString(), victim.publicId);
    EXPECT_EQ(after.doc["scores"][1]["score"].GetInt64(), 500);
    EXPECT_NE(std::string(after.doc["scores"][1]["userName"].GetString()), "pwned");
}

TEST_F(AttackTest, TwoPlayersBehindOneAddressKeepTheirOwnProfilesAndScores) {
    start(kNoRateLimits);
    const Player ada = create(), bo = create();
    auto as = [](const Player& p) { return std::vector<std::string>{bearer(p.secret)}; };
    // Interleaved, as two phones behind one carrier's address would be.
    ASSERT_EQ(post("apps/user/login", "userId=" + ada.userId, as(ada)).status, 200);
    ASSERT_EQ(post("apps/user/login", "userId=" + bo.userId, as(bo)).status, 200);
    ASSERT_EQ(post(std::string("apps/score/") + kGame, "score=100", as(ada)).status, 200);
    ASSERT_EQ(post("apps/user",
                   std::string("gameId=") + kGame + "&userName=Bo&gp_id=g&gp_token=playgames_token", as(bo))
                  .status,
              200);
    ASSERT_EQ(post(std::string("apps/score/") + kGame, "score=50", as(bo)).status, 200);
    ASSERT_EQ(post("apps/user",
                   std::string("gameId=") + kGame + "&userName=Ada&fb_id=f&fb_token=facebook_token", as(ada))
                  .status,
              200);
    Json board = json(httpGet(url(std::string("apps/score/") + kGame)));
    ASSERT_EQ(board.doc["scores"].Size(), 2u) << board.raw;
    EXPECT_EQ(board.doc["scores"][0]["publicId"].GetString(), ada.publicId);
    EXPECT_EQ(board.doc["scores"][0]["userName"].GetString(), std::string("Ada"));
    EXPECT_EQ(board.doc["scores"][0]["score"].GetInt64(), 100);
    EXPECT_EQ(board.doc["scores"][1]["publicId"].GetString(), bo.publicId);
    EXPECT_EQ(board.doc["scores"][1]["userName"].GetString(), std::string("Bo"));
    EXPECT_EQ(board.doc["scores"][1]["score"].GetInt64(), 50);
}

}  // namespace
