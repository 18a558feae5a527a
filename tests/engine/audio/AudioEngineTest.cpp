/*
 * Tests how sound names become files and how the recording, silent and SDL engines behave when
 * playing them. Names pass through FileUtils' search paths, which are shared by the whole process,
 * so the fixture points them at a temporary folder and restores them afterwards. The SDL tests
 * choose the audio driver through the environment before building the engine, and some hold its
 * device back with a promise to look at what is queued meanwhile. The log is captured throughout
 * these, since a problem should be reported once and a good run should report nothing.
 */
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/audio/SdlAudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/testing/TempFolder.h"

using engine::TempFolder;

namespace fs = std::filesystem;
using engine::AudioEngine;
using engine::FileUtils;
using engine::LogCapture;
using engine::RecordingAudioEngine;
using engine::SdlAudioEngine;

namespace {

// A short mono 16-bit tone, enough for the mixer to decode and play.
void writeWav(const std::string& path, double seconds = 0.5) {
    const std::uint32_t rate = 22050;
    // Half a second gives 11025 samples, or 22050 bytes of data at two bytes each.
    const auto samples = static_cast<std::uint32_t>(rate * seconds);
    std::vector<std::int16_t> pcm(samples);
    // The amplitude of 8000 stays well inside the 16-bit range, so the cast cannot overflow.
    for (std::uint32_t i = 0; i < samples; ++i)
        pcm[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
    // Both helpers write the value's bytes in host order, which is the order WAV expects on a
    // little-endian machine.
    auto u32 = [](std::ofstream& o, std::uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, std::uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    // Opening a stream does not create folders, so the parent has to exist first.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream o(path, std::ios::binary);
    o.write("RIFF", 4);
    // The RIFF size counts everything after this field: 36 header bytes plus the data, 22086 for
    // the default half second.
    u32(o, 36 + samples * 2);
    o.write("WAVEfmt ", 8);
    // The format body is 16 bytes long: PCM, one channel, the sample rate, the byte rate, 2 bytes
    // per frame and 16 bits per sample.
    u32(o, 16);
    u16(o, 1);
    u16(o, 1);
    u32(o, rate);
    // Bytes per second: 22050 frames of 2 bytes make 44100.
    u32(o, rate * 2);
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, samples * 2);
    o.write(reinterpret_cast<const char*>(pcm.data()), samples * 2);
}

// One byte is enough for tests that look for files without decoding them.
void touch(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "x";
}

// Points FileUtils at a fresh folder for one test and puts the old search paths back after.
class SoundFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before the paths are replaced, or TearDown would have nothing to go back to.
        saved_ = FileUtils::getInstance().getSearchPaths();
        FileUtils::getInstance().setSearchPaths({dir_.path()});
    }
    void TearDown() override { FileUtils::getInstance().setSearchPaths(saved_); }
    std::string at(const std::string& rel) const { return dir_.file(rel); }

    // The search paths stop naming this folder in TearDown, which runs before the member is
    // destroyed.
    TempFolder dir_;
    std::vector<std::string> saved_;
};

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        // Tells a variable that was unset from one set to an empty string, so that the destructor
        // restores the right one of the two.
        had_ = old != nullptr;
        // Copied before setenv runs, because the pointer from getenv may stop being valid once the
        // variable changes.
        if (had_) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the scope; the tests pass string
    // literals.
    const char* name_;
    bool had_ = false;
    std::string old_;
};

}  // namespace

using SoundNames = SoundFolder;

TEST_F(SoundNames, ResolveToTheFirstOfOggWavMp3ThenTheNameItself) {
    // The files e and f exist with two extensions each, which makes the order of preference
    // visible.
    for (const char* f : {"sound/a.ogg", "sound/b.wav", "sound/c.mp3", "sound/d.aac", "sound/e.ogg",
                          "sound/e.wav", "sound/f.mp3", "sound/f.wav", "plain.wav", "dotted.dir/g.wav"})
        touch(at(f));
    struct Case {
        const char* name;
        const char* expected;  // relative to the folder; empty for none
    };
    const Case cases[] = {
        {"sound/a.aac", "sound/a.ogg"},
        {"sound/b.aac", "sound/b.wav"},
        {"sound/c.aac", "sound/c.mp3"},
        {"sound/d.aac", "sound/d.aac"},  // nothing decodable beside it: the name as given
        {"sound/e.aac", "sound/e.ogg"},  // .ogg wins over .wav
        {"sound/f.aac", "sound/f.wav"},  // .wav wins over .mp3
        {"sound/b.mp3", "sound/b.wav"},
        {"plain", "plain.wav"},                // no extension at all
        {"dotted.dir/g", "dotted.dir/g.wav"},  // a dot in the folder is no extension
        {"sound/missing.aac", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // An empty expectation stays empty instead of going through at(), which would turn it into
        // a path in the folder.
        std::string expected = *c.expected ? at(c.expected) : std::string{};
        EXPECT_EQ(AudioEngine::resolveSoundPath(c.name), expected) << c.name;
    }
}

TEST_F(SoundNames, LaterSearchPathsAreTriedForEveryExtension) {
    TempFolder second;
    touch(second.file("sound/gamebg.ogg"));
    touch(at("sound/gamebg.aac"));
    // Added behind the fixture's folder, so the first folder is still searched first for each
    // extension.
    FileUtils::getInstance().addSearchPath(second.path());
    // The decodable file in the second folder beats the undecodable one in the first.
    EXPECT_EQ(AudioEngine::resolveSoundPath("sound/gamebg.aac"), second.file("sound/gamebg.ogg"));
}

// An effect plays at every shot: its file is looked for once, found or not, and again only when
// the search paths change (then the answer may change too).
TEST_F(SoundNames, EachNameIsLookedUpOnceWhileTheSearchPathsStay) {
    touch(at("sound/arrow.wav"));
    int opens = 0;
    // Each attempt is counted before it is made, so misses count as well as hits.
    FileUtils::getInstance().setOpener([&](const std::string& path) {
        ++opens;
        return SDL_RWFromFile(path.c_str(), "rb");
    });
    RecordingAudioEngine audio;
    // Fifty rounds of one name that exists and one that does not; without remembering both answers
    // the count would grow with each round.
    for (int i = 0; i < 50; ++i) {
        EXPECT_NE(audio.playEffect("sound/arrow.aac"), 0u);
        EXPECT_EQ(audio.playEffect("sound/none.aac"), 0u);
    }
    // arrow: .ogg tried, .wav found; none: .ogg, .wav, .mp3 and the name itself, all missing.
    EXPECT_EQ(opens, 2 + 4);

    TempFolder second;
    touch(second.file("sound/arrow.ogg"));
    // Changing the search paths discards the remembered answers, so the newly added .ogg can now
    // beat the .wav found earlier.
    FileUtils::getInstance().addSearchPath(second.path());
    EXPECT_EQ(AudioEngine::resolveSoundPath("sound/arrow.aac"), second.file("sound/arrow.ogg"));
    EXPECT_EQ(opens, 6 + 2);  // .ogg missed in the first folder, found in the second
    // The opener refers to a local counter, so it is taken out before the test returns.
    FileUtils::getInstance().setOpener(nullptr);
}

using Recording = SoundFolder;

TEST_F(Recording, RecordsEveryCallWithTheResolvedNameAndState) {
    touch(at("sound/gamebg.ogg"));
    touch(at("sound/arrow.wav"));
    RecordingAudioEngine audio;
    audio.setEffectsVolume(0.7f);
    audio.setBackgroundMusicVolume(1.5f);
    audio.playBackgroundMusic("sound/gamebg.aac", true);
    // The arguments after the loop flag are pitch, pan and gain; the last two are read back from
    // the record below.
    unsigned shot = audio.playEffect("sound/arrow.aac", false, 1.0f, -0.5f, 0.8f);
    unsigned loop = audio.playEffect("sound/arrow.aac", true);
    // A missing sound returns 0 but is recorded all the same, with an empty resolved path.
    unsigned missing = audio.playEffect("sound/none.aac");
    audio.pauseBackgroundMusic();

    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0.7f);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 1.0f);  // clamped
    EXPECT_NE(shot, 0u);
    EXPECT_NE(loop, shot);
    EXPECT_EQ(missing, 0u);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.loopingEffects().count(loop), 1u);

    const auto& calls = audio.calls();
    // Two volumes, the music, three effects and the pause make seven; the getters called above add
    // no entry.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].operation, "setEffectsVolume");
    EXPECT_FLOAT_EQ(calls[0].volume, 0.7f);
    EXPECT_FLOAT_EQ(calls[1].volume, 1.0f);
    EXPECT_EQ(calls[2].operation, "playBackgroundMusic");
    EXPECT_EQ(calls[2].name, "sound/gamebg.aac");
    EXPECT_EQ(calls[2].resolved, at("sound/gamebg.ogg"));
    EXPECT_TRUE(calls[2].loop);
    EXPECT_EQ(calls[3].resolved, at("sound/arrow.wav"));
    EXPECT_FALSE(calls[3].loop);
    EXPECT_FLOAT_EQ(calls[3].pan, -0.5f);
    EXPECT_FLOAT_EQ(calls[3].gain, 0.8f);
    EXPECT_EQ(calls[3].id, shot);
    EXPECT_TRUE(calls[4].loop);
    EXPECT_EQ(calls[5].resolved, "");
    EXPECT_EQ(calls[6].operation, "pauseBackgroundMusic");

    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // Stopping a looping effect takes its id out of the looping set, which held only this one.
    audio.stopEffect(loop);
    EXPECT_TRUE(audio.loopingEffects().empty());
    audio.stopBackgroundMusic(true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_TRUE(audio.callsOf("stopBackgroundMusic").at(0).releaseData);
}

// A headless run of hours records every arrow: the record keeps the latest calls and the counts.
TEST_F(Recording, KeepsTheLatestCallsAndCountsThemAll) {
    RecordingAudioEngine audio;
    // Three times the limit and a few more, so the record has to drop old calls repeatedly and
    // does not end on an exact multiple.
    const int shots = static_cast<int>(RecordingAudioEngine::kKeptCalls) * 3 + 7;
    for (int i = 0; i < shots; ++i) audio.playEffect("sound/arrow.aac");
    audio.stopAllEffects();
    EXPECT_LE(audio.calls().size(), RecordingAudioEngine::kKeptCalls);
    // The size may fall to half the limit, which leaves the record free to drop old calls in
    // batches.
    EXPECT_GE(audio.calls().size(), RecordingAudioEngine::kKeptCalls / 2);
    // The totals are kept apart from the stored calls and so include those already dropped.
    EXPECT_EQ(audio.count("playEffect"), shots);
    EXPECT_EQ(audio.calls().back().operation, "stopAllEffects");
    EXPECT_EQ(audio.calls()[audio.calls().size() - 2].operation, "playEffect");
    audio.clear();
    EXPECT_EQ(audio.count("playEffect"), 0);
}

TEST(AudioInstance, IsASilentEngineUntilOneIsInstalled) {
    // Even with nothing installed the instance is not null, so callers can play sounds without
    // checking.
    AudioEngine* silent = AudioEngine::getInstance();
    ASSERT_NE(silent, nullptr);
    // The silent engine plays nothing but still remembers its volume.
    silent->setEffectsVolume(0.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getEffectsVolume(), 0.0f);

    RecordingAudioEngine recorder;
    AudioEngine::setInstance(&recorder);
    AudioEngine::getInstance()->setBackgroundMusicVolume(0.5f);
    EXPECT_EQ(recorder.count("setBackgroundMusicVolume"), 1);
    // The recorder is a local, so it must be uninstalled before it goes out of scope. The same
    // silent engine comes back, not a new one.
    AudioEngine::setInstance(nullptr);
    EXPECT_EQ(AudioEngine::getInstance(), silent);
}

using SdlAudio = SoundFolder;

TEST_F(SdlAudio, PlaysMusicAndEffectsOnTheDummyDriver) {
    // SDL reads this variable when it opens audio, so it is set before the engine exists, and it
    // is restored only after the engine is gone.
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    writeWav(at("sound/gamebg.wav"), 2.0);
    writeWav(at("sound/arrow.wav"));
    LogCapture logs;
    SdlAudioEngine audio;
    // On failure the message carries the first captured log line, which should say why no device
    // opened.
    ASSERT_FALSE(audio.isSilent()) << (logs.lines().empty() ? "" : logs.lines().front());

    audio.setBackgroundMusicVolume(0.5f);
    // The name says .aac while the file on disk is a .wav, so playing also depends on the name
    // being resolved.
    audio.playBackgroundMusic("sound/gamebg.aac", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());

    audio.preloadEffect("sound/arrow.aac");
    unsigned a = audio.playEffect("sound/arrow.aac", true, 1.0f, 1.0f, 0.5f);
    unsigned b = audio.playEffect("sound/arrow.aac");
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    audio.setEffectsVolume(0.7f);
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0.7f);
    audio.stopEffect(a);
    audio.stopEffect(12345);  // unknown ids are ignored
    audio.pauseAllEffects();
    audio.resumeAllEffects();
    audio.stopAllEffects();

    audio.stopBackgroundMusic(true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic("sound/gamebg.aac", false);  // reloads after the release
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // Covers the whole sequence, including the stop of an unknown id.
    EXPECT_EQ(logs.lines().size(), 0u);
}

TEST_F(SdlAudio, AMissingOrUndecodableSoundIsOneLogLine) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // engine reads it.
    std::ofstream(at("broken.wav")) << "not a sound";
    LogCapture logs;
    SdlAudioEngine audio;
    ASSERT_FALSE(audio.isSilent());
    // Three effect attempts, and the music attempt after them, ask for the same missing name and
    // together may log one line.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(audio.playEffect("sound/none.aac"), 0u);
    audio.playBackgroundMusic("sound/none.aac", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(logs.count("audio: no sound file for sound/none.aac"), 1);
    EXPECT_EQ(audio.playEffect("broken.aac"), 0u);
    EXPECT_EQ(audio.playEffect("broken.aac"), 0u);
    int decodeLines = 0;
    // Only the start of the line is compared, so whatever follows the path is left open.
    for (const auto& l : logs.lines())
        if (l.rfind("audio: cannot decode " + at("broken.wav"), 0) == 0) ++decodeLines;
    EXPECT_EQ(decodeLines, 1);
}

// The device opens on a worker: the engine is there at once, and what the game plays meanwhile
// waits and starts as soon as the device is open, on the channel its id names.
TEST_F(SdlAudio, WhatIsPlayedBeforeTheDeviceOpensStartsOnceItIs) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    writeWav(at("sound/gamebg.wav"), 2.0);
    writeWav(at("sound/arrow.wav"));
    // The engine's worker waits on this promise, which holds the device closed until the test sets
    // it.
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    LogCapture logs;
    SdlAudioEngine audio([open] { open.wait(); });

    audio.setBackgroundMusicVolume(0.5f);
    audio.playBackgroundMusic("sound/gamebg.aac", true);
    // Music counts as playing while it only waits for the device.
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    const unsigned kept = audio.playEffect("sound/arrow.aac", true);
    const unsigned stopped = audio.playEffect("sound/arrow.aac", true);
    EXPECT_NE(kept, 0u);
    EXPECT_NE(stopped, 0u);
    EXPECT_NE(kept, stopped);
    // Stopped while still waiting, so this effect must not start when the device opens.
    audio.stopEffect(stopped);

    gate.set_value();
    // Asked right after the gate opens, with no wait in the test itself, so the answer has to take
    // the worker's result into account.
    ASSERT_FALSE(audio.isSilent());
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // An argument of -1 reads the music volume without changing it; 0.5 of the mixer's maximum was
    // set before the device existed.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    // With -1 the mixer counts the busy effect channels, music not included: only the effect that
    // was kept is running.
    EXPECT_EQ(Mix_Playing(-1), 1);
    audio.stopEffect(kept);
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(SdlAudio, WithoutADeviceItRunsSilentAfterOneLogLine) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    writeWav(at("sound/gamebg.wav"));
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    LogCapture logs;
    SdlAudioEngine audio([open] { open.wait(); });
    // Played while the device is still being tried: dropped once it turns out there is none.
    EXPECT_NE(audio.playEffect("sound/gamebg.aac"), 0u);
    audio.playBackgroundMusic("sound/gamebg.aac", true);
    gate.set_value();
    EXPECT_TRUE(audio.isSilent());
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // An ASSERT, because the next lines read the first entry.
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.lines()[0].rfind("audio: no audio device (", 0), 0u);
    EXPECT_NE(logs.lines()[0].find("the game runs silent"), std::string::npos);

    audio.playBackgroundMusic("sound/gamebg.aac", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.playEffect("sound/gamebg.aac"), 0u);
    audio.setEffectsVolume(0.7f);
    // Volumes are still stored and clamped without a device: -1 becomes 0.
    audio.setBackgroundMusicVolume(-1.0f);
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0.7f);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.0f);
    audio.stopBackgroundMusic(true);
    audio.stopAllEffects();
    // Nothing done after the failure adds a second line.
    EXPECT_EQ(logs.lines().size(), 1u);
}
