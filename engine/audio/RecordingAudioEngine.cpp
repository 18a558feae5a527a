/*
 * Stands in for a sound device by keeping only the state that playing would produce. Each
 * operation fills in a Call, hands it to record() and updates the music, effect or volume fields.
 * record() can be switched off without affecting those fields, which lets the same class serve as
 * the silent engine.
 */
#include "engine/audio/RecordingAudioEngine.h"

#include "engine/base/BoundedRecord.h"

#include <algorithm>

namespace engine {
namespace {
RecordingAudioEngine::Call make(const char* operation) {
    RecordingAudioEngine::Call c;
    c.operation = operation;
    return c;
}
}  // namespace

void RecordingAudioEngine::record(Call call) {
    if (!recording_) return;
    // Counted before the call is moved away on the next line, which may leave operation empty. The
    // count is separate from calls_, so it stays exact when old calls are dropped.
    ++counts_[call.operation];
    appendBounded(calls_, std::move(call), kKeptCalls);
}

void RecordingAudioEngine::preloadBackgroundMusic(const std::string& name) {
    Call c = make("preloadBackgroundMusic");
    c.name = name;
    c.resolved = resolveSoundPath(name);
    record(std::move(c));
}

void RecordingAudioEngine::playBackgroundMusic(const std::string& name, bool loop) {
    std::string resolved = resolveSoundPath(name);
    Call c = make("playBackgroundMusic");
    c.name = name;
    c.resolved = resolved;
    c.loop = loop;
    record(std::move(c));
    musicName_ = name;
    // A name without a file ends any earlier playing state, although musicName_ still reports what
    // was asked for.
    musicPlaying_ = !resolved.empty();
    musicPaused_ = false;
}

void RecordingAudioEngine::stopBackgroundMusic(bool releaseData) {
    Call c = make("stopBackgroundMusic");
    c.releaseData = releaseData;
    record(std::move(c));
    musicPlaying_ = false;
    musicPaused_ = false;
}

void RecordingAudioEngine::pauseBackgroundMusic() {
    Call c = make("pauseBackgroundMusic");
    record(std::move(c));
    // Without music there is nothing to pause, so the flag stays as it was.
    if (musicPlaying_) musicPaused_ = true;
}

void RecordingAudioEngine::resumeBackgroundMusic() {
    Call c = make("resumeBackgroundMusic");
    record(std::move(c));
    musicPaused_ = false;
}

void RecordingAudioEngine::setBackgroundMusicVolume(float volume) {
    // Clamped first so that the record shows the volume in force: 1.5 is recorded as 1.0.
    musicVolume_ = clampVolume(volume);
    Call c = make("setBackgroundMusicVolume");
    c.volume = musicVolume_;
    record(std::move(c));
}

void RecordingAudioEngine::preloadEffect(const std::string& name) {
    Call c = make("preloadEffect");
    c.name = name;
    c.resolved = resolveSoundPath(name);
    record(std::move(c));
}

unsigned RecordingAudioEngine::playEffect(const std::string& name, bool loop, float pitch, float pan,
                                          float gain) {
    std::string resolved = resolveSoundPath(name);
    // Only sounds that resolve use up an id: found, missing, found gives 1, 0, 2.
    unsigned id = resolved.empty() ? 0 : nextId_++;
    Call c = make("playEffect");
    c.name = name;
    c.resolved = resolved;
    c.loop = loop;
    c.pitch = pitch;
    c.pan = pan;
    c.gain = gain;
    c.id = id;
    record(std::move(c));
    // The id test keeps 0, the mark for a missing sound, out of the set.
    if (id && loop) looping_.insert(id);
    return id;
}

void RecordingAudioEngine::stopEffect(unsigned id) {
    Call c = make("stopEffect");
    c.id = id;
    record(std::move(c));
    // Erasing an id that is not in the set, such as that of a one-shot effect, does nothing.
    looping_.erase(id);
}

void RecordingAudioEngine::pauseAllEffects() {
    Call c = make("pauseAllEffects");
    record(std::move(c));
    effectsPaused_ = true;
}

void RecordingAudioEngine::resumeAllEffects() {
    Call c = make("resumeAllEffects");
    record(std::move(c));
    effectsPaused_ = false;
}

void RecordingAudioEngine::stopAllEffects() {
    Call c = make("stopAllEffects");
    record(std::move(c));
    looping_.clear();
}

void RecordingAudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    Call c = make("setEffectsVolume");
    c.volume = effectsVolume_;
    record(std::move(c));
}

// Searches only the calls still kept, oldest first, so the result can be shorter than count()
// says.
std::vector<RecordingAudioEngine::Call> RecordingAudioEngine::callsOf(const std::string& operation) const {
    std::vector<Call> out;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out),
                 [&](const Call& c) { return c.operation == operation; });
    return out;
}

int RecordingAudioEngine::count(const std::string& operation) const {
    // Uses find() because operator[] would insert an entry and cannot be used in a const method.
    auto it = counts_.find(operation);
    return it == counts_.end() ? 0 : it->second;
}

}  // namespace engine
