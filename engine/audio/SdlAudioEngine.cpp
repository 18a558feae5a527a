/*
 * Plays music and effects through SDL_mixer without making the game wait for the audio device. A
 * worker thread opens the device and then sets device_ to Open or Missing; until that is taken up,
 * requests are queued and the latest volumes and pauses remembered. The first ready() after that,
 * or waitForDevice(), runs settle(), which joins the worker and plays the queue on the calling
 * thread. From then on calls go straight to the mixer, or do nothing when there is no device.
 * Decoded sounds are cached by path, and paths that failed are remembered so that they are not
 * tried again.
 */
#include "engine/audio/SdlAudioEngine.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/MixerLibrary.h"
#include "engine/audio/SoundCheck.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"

namespace engine {

SdlAudioEngine::SdlAudioEngine(std::function<void()> beforeOpen)
    : beforeOpen_(std::move(beforeOpen)), channelIds_(kChannels, 0), channelGains_(kChannels, 1.0f) {
#ifdef __EMSCRIPTEN__
    // A page has no threads, and opening its audio costs nothing: the browser starts the sound at
    // the player's first touch.
    openDevice();
#else
    // Started in the constructor's body, not in its initializer list, so every member exists
    // before openDevice() uses it.
    worker_ = std::thread([this] {
        openDevice();
        // SDL keeps an error text for each thread it did not make itself until told to let it go.
        SDL_TLSCleanup();
    });
#endif
}

SdlAudioEngine::~SdlAudioEngine() {
    // First of all, since the worker still uses this object's members.
    if (worker_.joinable()) worker_.join();
    // In any other state openDevice() has already undone its own steps, and mix_ may be null.
    if (device_.load() != Device::Open) return;
    // Playback stops before the sounds are freed, and they are freed before the mixer closes.
    mix_->HaltChannel(-1);
    mix_->HaltMusic();
    for (auto& [path, m] : music_) mix_->FreeMusic(m);
    for (auto& [path, c] : chunks_) mix_->FreeChunk(c);
    mix_->CloseAudio();
    mix_->Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// device_ is set last on every path: once it is no longer Opening, other threads may rely on mix_.
// Each failure undoes only the steps that had succeeded.
void SdlAudioEngine::openDevice() {
    if (beforeOpen_) beforeOpen_();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no audio device (%s); the game runs silent", SDL_GetError());
        device_ = Device::Missing;
        return;
    }
    // SDL_mixer itself is opened here, off the game's thread, the first time a window's game needs it.
    mix_ = mixerLibrary();
    if (!mix_) {
        log("audio: no SDL_mixer; the game runs silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device_ = Device::Missing;
        return;
    }
    // Missing decoders are not fatal: WAV always works, and a file we cannot decode is logged.
    mix_->Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (mix_->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("audio: no audio device (%s); the game runs silent", SDL_GetError());
        mix_->Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device_ = Device::Missing;
        return;
    }
    // As many channels as channelIds_ and channelGains_ have entries, since a channel's number is
    // the index into both.
    mix_->AllocateChannels(kChannels);
    device_ = Device::Open;
    // The game's thread starts what waited at its next frame, even if it plays nothing new.
    MainThreadQueue::getInstance().post([this, alive = std::weak_ptr<char>(alive_)] {
        // The queue may run this after the engine is destroyed; alive_ has then expired and the
        // engine is not touched.
        if (alive.lock()) ready();
    });
}

// Does not wait for a device that is still opening. The call that first finds the outcome settles
// it, so any method asking ready() may start the queued sounds.
bool SdlAudioEngine::ready() {
    if (!settled_ && device_.load() != Device::Opening) settle();
    return settled_ && device_.load() == Device::Open;
}

void SdlAudioEngine::waitForDevice() {
    // Unlike ready(), this blocks: settle() joins the worker however long opening takes.
    if (!settled_) settle();
}

bool SdlAudioEngine::isSilent() {
    waitForDevice();
    return device_.load() != Device::Open;
}

void SdlAudioEngine::settle() {
    if (worker_.joinable()) worker_.join();
    // Set before playQueued(), whose calls ask ready() themselves; with the flag still false,
    // ready() would enter settle() again.
    settled_ = true;
    if (device_.load() == Device::Open) playQueued();
    // Emptied without a device too, as nothing will ever play them.
    queuedMusicPreloads_.clear();
    queuedEffectPreloads_.clear();
    queuedMusic_.reset();
    queuedEffects_.clear();
}

void SdlAudioEngine::playQueued() {
    // A volume set during opening was only stored, so it is applied before any music starts.
    // Effects get theirs one by one in startEffect().
    mix_->VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
    for (const std::string& name : queuedMusicPreloads_) preloadBackgroundMusic(name);
    for (const std::string& name : queuedEffectPreloads_) preloadEffect(name);
    if (queuedMusic_) {
        playBackgroundMusic(queuedMusic_->first, queuedMusic_->second);
        if (queuedMusicPaused_) mix_->PauseMusic();
    }
    // These ids were given to callers when the effects were queued, so they are passed in and not
    // drawn anew; stopEffect() then finds them.
    for (const QueuedEffect& e : queuedEffects_) startEffect(e.id, e.name, e.loop, e.pan, e.gain);
    if (queuedEffectsPaused_) mix_->Pause(-1);
}

std::string SdlAudioEngine::pathFor(const std::string& name) {
    std::string path = resolveSoundPath(name);
    // Once per name: a missing shot sound must not flood the log at every arrow.
    if (path.empty() && reportedMissing_.insert(name).second)
        log("audio: no sound file for %s", name.c_str());
    return path;
}

// Takes the file by reference because a refusal closes it and sets it to null. A file that is
// already null passes, and the caller reports the failed open.
bool SdlAudioEngine::mayDecode(const std::string& path, SDL_RWops*& file) {
    if (!file) return true;
    const std::string problem = soundProblem(file);
    if (problem.empty()) return true;
    SDL_RWclose(file);
    file = nullptr;
    undecodable_.insert(path);
    log("audio: cannot decode %s: refused before decoding: %s", path.c_str(), problem.c_str());
    return false;
}

Mix_Music* SdlAudioEngine::musicFor(const std::string& path) {
    auto it = music_.find(path);
    if (it != music_.end()) return it->second;
    if (undecodable_.count(path)) return nullptr;
    // The mixer streams music from the file while it plays, and closes it with the music.
    SDL_RWops* file = FileUtils::getInstance().openFullPath(path);
    if (!mayDecode(path, file)) return nullptr;
    Mix_Music* m = file ? mix_->LoadMUS_RW(file, 1) : nullptr;
    if (!m) {
        // Covers a failed open as well as a failed decode.
        undecodable_.insert(path);
        log("audio: cannot decode %s (%s)", path.c_str(), SDL_GetError());
        return nullptr;
    }
    music_[path] = m;
    return m;
}

Mix_Chunk* SdlAudioEngine::chunkFor(const std::string& path) {
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    if (undecodable_.count(path)) return nullptr;
    // We close the file ourselves: the mixer leaks it when decoding fails.
    SDL_RWops* file = FileUtils::getInstance().openFullPath(path);
    if (!mayDecode(path, file)) return nullptr;
    Mix_Chunk* c = file ? mix_->LoadWAV_RW(file, 0) : nullptr;
    // Can be closed at once, as a chunk is decoded whole into memory, unlike streamed music.
    if (file) SDL_RWclose(file);
    if (!c) {
        undecodable_.insert(path);
        log("audio: cannot decode %s (%s)", path.c_str(), SDL_GetError());
        return nullptr;
    }
    chunks_[path] = c;
    return c;
}

void SdlAudioEngine::preloadBackgroundMusic(const std::string& name) {
    if (opening()) {
        queuedMusicPreloads_.push_back(name);
        return;
    }
    if (!ready()) return;
    std::string path = pathFor(name);
    if (!path.empty()) musicFor(path);
}

void SdlAudioEngine::playBackgroundMusic(const std::string& name, bool loop) {
    if (opening()) {
        // Replaces an earlier request, so only the last music asked for starts. A new request also
        // cancels a pause, as it would on an open device.
        queuedMusic_.emplace(name, loop);
        queuedMusicPaused_ = false;
        return;
    }
    if (!ready()) return;
    std::string path = pathFor(name);
    if (path.empty()) return;
    Mix_Music* m = musicFor(path);
    if (!m) return;
    // Noted before playing, so stopBackgroundMusic(true) can free this music even if PlayMusic()
    // fails.
    current_ = m;
    currentPath_ = path;
    if (mix_->PlayMusic(m, loop ? -1 : 0) != 0)
        log("audio: cannot play %s (%s)", path.c_str(), SDL_GetError());
}

void SdlAudioEngine::stopBackgroundMusic(bool releaseData) {
    if (opening()) {
        queuedMusic_.reset();
        return;
    }
    if (!ready()) return;
    mix_->HaltMusic();
    if (releaseData && current_) {
        mix_->FreeMusic(current_);
        // The cache entry goes with the music; otherwise musicFor() would hand out a freed pointer
        // at the next play.
        music_.erase(currentPath_);
        current_ = nullptr;
        currentPath_.clear();
    }
}

void SdlAudioEngine::pauseBackgroundMusic() {
    if (opening())
        queuedMusicPaused_ = true;
    else if (ready())
        mix_->PauseMusic();
}

void SdlAudioEngine::resumeBackgroundMusic() {
    if (opening())
        queuedMusicPaused_ = false;
    else if (ready())
        mix_->ResumeMusic();
}

bool SdlAudioEngine::isBackgroundMusicPlaying() {
    if (opening()) return queuedMusic_ && !queuedMusicPaused_;
    // SDL_mixer counts paused music as playing, hence the second question.
    return ready() && mix_->PlayingMusic() && !mix_->PausedMusic();
}

void SdlAudioEngine::setBackgroundMusicVolume(float volume) {
    // Stored before ready() is asked, because ready() may settle and playQueued() then reads this
    // value.
    musicVolume_ = clampVolume(volume);
    if (ready()) mix_->VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
}

void SdlAudioEngine::preloadEffect(const std::string& name) {
    if (opening()) {
        queuedEffectPreloads_.push_back(name);
        return;
    }
    if (!ready()) return;
    std::string path = pathFor(name);
    if (!path.empty()) chunkFor(path);
}

void SdlAudioEngine::applyChannelVolume(int channel) {
    // Clamps the product, not the gain: gain 1.5 at effects volume 0.5 gives 0.75, or 96 of the
    // mixer's 128, while gain 3 gives 1.5, cut to full volume.
    float v = clampVolume(effectsVolume_ * channelGains_[static_cast<std::size_t>(channel)]);
    mix_->Volume(channel, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
}

unsigned SdlAudioEngine::nextEffectId() {
    unsigned id = nextId_++;
    // After the largest unsigned value the counter wraps to 0 and is moved on to 1.
    if (nextId_ == 0) nextId_ = 1;  // 0 stays "nothing played"
    return id;
}

unsigned SdlAudioEngine::playEffect(const std::string& name, bool loop, float /*pitch*/, float pan,
                                    float gain) {
    if (opening()) {
        // No more wait than there are channels to play them on.
        if (queuedEffects_.size() >= static_cast<std::size_t>(kChannels)) return 0;
        unsigned id = nextEffectId();
        queuedEffects_.push_back(QueuedEffect{id, name, loop, pan, gain});
        // The id is a promise to try: the effect may still fail to start once the device is open.
        return id;
    }
    if (!ready()) return 0;
    unsigned id = nextEffectId();
    return startEffect(id, name, loop, pan, gain) ? id : 0;
}

bool SdlAudioEngine::startEffect(unsigned id, const std::string& name, bool loop, float pan, float gain) {
    Mix_Chunk* chunk = nullptr;
    // Skips the path lookup for a name played before. The pointers are borrowed from chunks_,
    // which frees them only in the destructor; code that frees a chunk earlier must remove it here
    // too.
    if (auto known = chunksByName_.find(name); known != chunksByName_.end()) {
        chunk = known->second;
    } else {
        std::string path = pathFor(name);
        if (path.empty()) return false;
        chunk = chunkFor(path);
        if (!chunk) return false;
        chunksByName_[name] = chunk;
    }
    // The first -1 asks for any free channel, the last sets no time limit; a loop count of -1
    // repeats until halted.
    int channel = mix_->PlayChannelTimed(-1, chunk, loop ? -1 : 0, -1);
    if (channel < 0 || channel >= kChannels) return false;  // every channel busy: this effect is dropped

    auto slot = static_cast<std::size_t>(channel);
    channelGains_[slot] = std::isnan(gain) ? 0.0f : std::max(0.0f, gain);
    applyChannelVolume(channel);
    float p = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    // Panning only lowers the far side: pan 0 gives 255 and 255, pan 0.5 gives 128 left and 255
    // right, pan -1 gives 255 and 0.
    auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
    auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
    mix_->SetPanning(channel, left, right);
    // Stays here after the sound has ended, until the channel is used again, which is why
    // stopEffect() also asks Playing().
    channelIds_[slot] = id;
    return true;
}

void SdlAudioEngine::stopEffect(unsigned id) {
    if (id == 0) return;
    if (opening()) {
        std::erase_if(queuedEffects_, [id](const QueuedEffect& e) { return e.id == id; });
        return;
    }
    if (!ready()) return;
    for (int ch = 0; ch < kChannels; ++ch) {
        // A channel reused by a later effect keeps playing: only the id's own sound stops.
        if (channelIds_[static_cast<std::size_t>(ch)] == id && mix_->Playing(ch)) mix_->HaltChannel(ch);
    }
}

void SdlAudioEngine::pauseAllEffects() {
    if (opening())
        queuedEffectsPaused_ = true;
    else if (ready())
        mix_->Pause(-1);
}

void SdlAudioEngine::resumeAllEffects() {
    if (opening())
        queuedEffectsPaused_ = false;
    else if (ready())
        mix_->Resume(-1);
}

void SdlAudioEngine::stopAllEffects() {
    if (opening())
        queuedEffects_.clear();
    else if (ready())
        mix_->HaltChannel(-1);
}

void SdlAudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    if (!ready()) return;
    // Recomputed per channel, since each effect keeps its own gain; sounds already playing change
    // at once.
    for (int ch = 0; ch < kChannels; ++ch) applyChannelVolume(ch);
}

}  // namespace engine
