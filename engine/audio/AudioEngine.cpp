#include "engine/audio/AudioEngine.h"

#include <cmath>
#include <unordered_map>

#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/FileUtils.h"

namespace engine {
namespace {
AudioEngine* installed = nullptr;

AudioEngine* silentEngine() {
    // A recorder that keeps no record: state without sound and without growing.
    static RecordingAudioEngine* silent = [] {
        // Never deleted, so it can still be called while static objects are destroyed at exit.
        auto* r = new RecordingAudioEngine();
        r->setRecording(false);
        return r;
    }();
    return silent;
}
}  // namespace

AudioEngine* AudioEngine::getInstance() {
    return installed ? installed : silentEngine();
}

void AudioEngine::setInstance(AudioEngine* engine) {
    installed = engine;
}

namespace {
std::string lookUpSoundPath(const FileUtils& files, const std::string& name) {
    std::string stem = name;
    auto dot = name.find_last_of('.');
    auto slash = name.find_last_of('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem = name.substr(0, dot);
    for (const char* ext : {".ogg", ".wav", ".mp3"}) {
        std::string full = files.fullPathForFilename(stem + ext);
        if (!full.empty()) return full;
    }
    return files.fullPathForFilename(name);
}

// Every name's answer, for as long as the search paths stay the same. An effect plays at every
// arrow: looking it up each time opened, probed and closed up to four files per shot.
struct SoundPathMemo {
    unsigned generation = 0;
    std::unordered_map<std::string, std::string> paths;
};
}  // namespace

std::string AudioEngine::resolveSoundPath(const std::string& name) {
    if (name.empty()) return {};
    const FileUtils& files = FileUtils::getInstance();
    static SoundPathMemo memo;
    if (memo.generation != files.generation()) {
        memo.paths.clear();
        memo.generation = files.generation();
    }
    auto it = memo.paths.find(name);
    if (it == memo.paths.end()) it = memo.paths.emplace(name, lookUpSoundPath(files, name)).first;
    return it->second;
}

float AudioEngine::clampVolume(float volume) {
    // NaN fails both comparisons, so without its own test it would be returned unchanged.
    if (std::isnan(volume) || volume < 0.0f) return 0.0f;
    return volume > 1.0f ? 1.0f : volume;
}

}  // namespace engine
