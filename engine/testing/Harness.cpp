/*
 * Sets up the engine's shared singletons for a test and detaches them afterwards. The constructor
 * resets the director, installs its own renderer, audio and network responder, then points the
 * file paths at a new temporary folder and opens the database there. Tests then step frames and
 * send input through the same singletons. As those outlive the harness, the destructor must unhook
 * them before its members go.
 */
#include "engine/testing/Harness.h"

#include "engine/text/Label.h"

#include <cstdlib>
#include <filesystem>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/event/EventDispatcher.h"
#include "engine/net/HttpClient.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneScreenshot.h"
#include "engine/storage/Database.h"
#include "engine/testing/NodeDump.h"

namespace fs = std::filesystem;

namespace engine {

// The environment variable wins over the path fixed at build time; with neither, the result is
// relative to the working directory.
std::string Harness::defaultResourceDir() {
    if (const char* env = std::getenv("KOBAR_RESOURCES")) return env;
#ifdef KOBAR_DEFAULT_RESOURCE_DIR
    return KOBAR_DEFAULT_RESOURCE_DIR;
#else
    return "resources";
#endif
}

Harness::Harness(std::time_t epoch)
    : audio_(std::make_unique<RecordingAudioEngine>()), renderer_(std::make_unique<NullRenderer>()) {
    Director::getInstance()->reset();
    Clock::useVirtualClock(epoch);
    AudioEngine::setInstance(audio_.get());
    auto* d = Director::getInstance();
    d->setRenderer(renderer_.get());
    d->setDrawEveryFrame(false);
    d->setDesignResolutionSize(1920, 1080);
    d->setFrameSize(1920, 1080);
    // Text as designed: a test before this one may have drawn it larger.
    Label::setTextScale(1);

    // mkdtemp writes the unique name over the X's in place, so it needs this writable string. If
    // it fails, dataDir_ stays empty and the destructor removes nothing.
    std::string tmpl = (fs::temp_directory_path() / "engine-test-XXXXXX").string();
    if (char* made = mkdtemp(tmpl.data())) dataDir_ = made;
    FileUtils::getInstance().setSearchPaths({defaultResourceDir()});
    FileUtils::getInstance().setWritablePath(dataDir_);
    // The database is a singleton, so one left open earlier is closed first. The writable path
    // must already be set, since the new file's path is built from it.
    Database::getInstance().close();
    Database::getInstance().open(FileUtils::getInstance().getWritablePath() + Database::defaultFileName());
    // A test reaches the network only through a client or responder of its own: the game's own
    // requests (the launch exchange) fail at once, as with no server, and reach nobody's server.
    HttpClient::getInstance()->setResponder([](const HttpRequest& r) -> std::optional<HttpResponse> {
        // The tag, method and URL are copied back so the answer still identifies its request.
        HttpResponse offline;
        offline.errorText = "no network in tests";
        offline.tag = r.tag;
        offline.method = r.method;
        offline.url = r.url;
        return offline;
    });
}

Harness::~Harness() {
    finger_ = TouchInjector{};
    Director::getInstance()->reset();
    Director::getInstance()->setRenderer(nullptr);
    AudioEngine::setInstance(nullptr);
    HttpClient::getInstance()->setResponder(nullptr);
    // Closed before the folder is removed, because its file lies inside. The error_code overload
    // keeps a failed removal from throwing out of the destructor.
    Database::getInstance().close();
    std::error_code ec;
    if (!dataDir_.empty()) fs::remove_all(dataDir_, ec);
}

void Harness::frames(int n) {
    for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop();
}

Node* Harness::findVisibleNode(const std::string& name) const {
    return engine::findVisibleNode(Director::getInstance()->getRunningScene(), name);
}

// The centre is taken in the node's own space and then converted: a 200 by 80 node is tapped at
// local (100, 40). False means only that no such node was found, not that the tap had no effect.
bool Harness::tapNode(const std::string& name) {
    Node* n = findVisibleNode(name);
    if (!n) return false;
    Size s = n->getContentSize();
    finger_.tap(n->convertToWorldSpace({s.width * 0.5f, s.height * 0.5f}));
    return true;
}

void Harness::pressBack() {
    auto* ed = Director::getInstance()->getEventDispatcher();
    ed->dispatchKey(EventKeyboard::KeyCode::KEY_BACK, true);
    ed->dispatchKey(EventKeyboard::KeyCode::KEY_BACK, false);
}

void Harness::reopenDatabase() {
    std::string path = FileUtils::getInstance().getWritablePath() + Database::defaultFileName();
    Database::getInstance().close();
    Database::getInstance().open(path);
}

bool Harness::screenshot(const std::string& path, int width, int height) {
    return saveSceneScreenshot(path, width, height);
}

}  // namespace engine
