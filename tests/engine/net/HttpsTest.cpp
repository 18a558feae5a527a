// https through a CA bundle read by the file layer, as the phone reads the one among its assets,
// against loopback TLS servers with certificates this test makes (with the openssl program).
#include <SDL.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/net/HttpClient.h"
#include "engine/testing/TempFolder.h"

namespace {

using namespace std::chrono_literals;
using engine::FileUtils;
using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

bool shell(const std::string& dir, const std::string& command) {
    return std::system(("cd '" + dir + "' && { " + command + "; } >>openssl.log 2>&1").c_str()) == 0;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A loopback https server with one certificate; counts the requests that reached it.
class TlsServer {
public:
    TlsServer(const std::string& cert, const std::string& key) : server_(cert.c_str(), key.c_str()) {
        server_.Get("/hello", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content("hello", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~TlsServer() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/hello"; }
    std::atomic<int> hits{0};

private:
    httplib::SSLServer server_;
    int port_ = 0;
    std::thread thread_;
};

class Https : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("openssl version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "the openssl program is not installed (scripts/setup installs it)";
        const std::string& d = dir_.path();
        const std::string key = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        // A CA of the test's own; "local" is its certificate for 127.0.0.1, "elsewhere" one for
        // another name; "stranger" is for 127.0.0.1 but signed by itself.
        ASSERT_TRUE(shell(d, "openssl req -x509 " + key +
                                 " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Test CA'") &&
                    issue("local", "IP:127.0.0.1") && issue("elsewhere", "DNS:elsewhere.example") &&
                    shell(d, "openssl req -x509 " + key +
                                 " -keyout stranger.key -out stranger.pem -days 2 -subj /CN=127.0.0.1"
                                 " -addext subjectAltName=IP:127.0.0.1"))
            << readText(dir_.file("openssl.log"));

        // The bundle exists only where the file layer can open it: in memory, under a root that
        // is no folder, as an asset is inside the APK.
        bundle_ = readText(dir_.file("ca.pem"));
        auto& files = FileUtils::getInstance();
        savedPaths_ = files.getSearchPaths();
        files.setSearchPaths({"apk:/"});
        files.setOpener([this](const std::string& path) -> SDL_RWops* {
            if (path != "apk:/cacert.pem") return nullptr;
            return SDL_RWFromConstMem(bundle_.data(), static_cast<int>(bundle_.size()));
        });
    }
    void TearDown() override {
        client_.shutdown();
        engine::MainThreadQueue::getInstance().runPending();
        if (!savedPaths_.empty()) FileUtils::getInstance().setSearchPaths(savedPaths_);
        FileUtils::getInstance().setOpener(nullptr);
    }

    bool issue(const std::string& name, const std::string& subjectAltName) {
        const std::string key = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        return shell(dir_.path(), "openssl req -new " + key + " -keyout " + name + ".key -out " + name +
                                      ".csr -subj /CN=" + name + " && echo subjectAltName=" + subjectAltName +
                                      " >" + name + ".ext && openssl x509 -req -in " + name +
                                      ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile " +
                                      name + ".ext -out " + name + ".pem");
    }

    // Ends after the client (TearDown), whose kept connections it would otherwise wait out.
    TlsServer* server(const std::string& name) {
        servers_.push_back(std::make_unique<TlsServer>(dir_.file(name + ".pem"), dir_.file(name + ".key")));
        return servers_.back().get();
    }

    HttpResponse fetch(const std::string& url) {
        std::vector<HttpResponse> got;
        HttpRequest r;
        r.url = url;
        r.callback = [&got](const HttpResponse& response) { got.push_back(response); };
        client_.send(std::move(r));
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (got.empty() && std::chrono::steady_clock::now() < deadline) {
            engine::MainThreadQueue::getInstance().runPending();
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(got.size(), 1u) << url;
        return got.empty() ? HttpResponse{} : got.front();
    }

    engine::TempFolder dir_;
    std::string bundle_;
    std::vector<std::string> savedPaths_;
    std::vector<std::unique_ptr<TlsServer>> servers_;
    HttpClient client_;
};

#ifdef KOBAR_HAVE_CURL
TEST_F(Https, TheBundleFromTheFileLayerIsWhatHttpsTrusts) {
    auto local = server("local"), elsewhere = server("elsewhere"), stranger = server("stranger");

    // The system's store knows nothing of the test's CA.
    HttpResponse before = fetch(local->url());
    EXPECT_FALSE(before.succeeded);
    EXPECT_NE(before.errorText.find("certificate"), std::string::npos) << before.errorText;

    ASSERT_TRUE(client_.loadCaBundle("cacert.pem"));
    HttpResponse ok = fetch(local->url());
    EXPECT_TRUE(ok.succeeded) << ok.errorText;
    EXPECT_EQ(ok.body, "hello");
    EXPECT_EQ(local->hits, 1);

    // A certificate no CA of the bundle signed, and one of the CA's for another name: both refused
    // before a request is sent.
    for (TlsServer* refused : {stranger, elsewhere}) {
        HttpResponse r = fetch(refused->url());
        EXPECT_FALSE(r.succeeded);
        EXPECT_EQ(r.responseCode, 0);
        EXPECT_FALSE(r.errorText.empty());
        EXPECT_EQ(refused->hits, 0) << r.errorText;
    }
}

TEST_F(Https, ABundleWithoutCertificatesChangesNothing) {
    auto local = server("local");
    ASSERT_TRUE(client_.loadCaBundle("cacert.pem"));
    std::string huge;
    while (huge.size() <= HttpClient::kMaxCaBundleBytes) huge += bundle_;
    EXPECT_FALSE(client_.setCaBundle(""));
    EXPECT_FALSE(client_.setCaBundle("not a certificate"));
    EXPECT_FALSE(client_.setCaBundle(huge));
    EXPECT_FALSE(client_.loadCaBundle("missing.pem"));
    HttpResponse r = fetch(local->url());
    EXPECT_TRUE(r.succeeded) << "the bundle loaded first still holds: " << r.errorText;
}

// The bundle a phone's build ships is Debian's: it must fit under the cap with room to grow.
TEST_F(Https, DebiansBundleIsTaken) {
    const std::string debian = "/etc/ssl/certs/ca-certificates.crt";
    if (!std::ifstream(debian))
        GTEST_SKIP() << "Debian's ca-certificates is not installed (scripts/setup installs it)";
    const std::string pem = readText(debian);
    EXPECT_LT(pem.size() * 4, HttpClient::kMaxCaBundleBytes);
    FileUtils::getInstance().setOpener(nullptr);  // the machine's files, not the stand-in APK
    EXPECT_TRUE(client_.loadCaBundle(debian));    // an absolute name, opened as it is
}
#endif

}  // namespace
