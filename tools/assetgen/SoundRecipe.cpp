/*
 * Turns a text recipe into a sound file in two stages. parse reads the lines into settings, voices
 * and a list of timed events; render then has sox synthesise each voice as raw floats, adds the
 * copies into one mono buffer, and shapes and encodes the result. parse must have succeeded before
 * render is called. It adds to the members without clearing them, so one object holds one recipe.
 * Line order matters in a recipe: a voice comes before the events that use it, and a tempo before
 * the beat times it should govern.
 */
#include "SoundRecipe.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "Process.h"

namespace assetgen {
namespace {

// Upper limit in seconds for the length line. At the highest rate, 48000 Hz, it bounds the sound
// at 5,760,000 frames, to which the tail is added while mixing.
constexpr double kMaxLength = 120.0;

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// The whole string has to be a number: an empty string or leftover text such as "3x" is refused.
// strtod also reads "inf" and "nan", which isfinite turns away.
bool toNumber(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end != s.c_str() && *end == '\0' && std::isfinite(v);
}

// Loads headerless samples in the machine's own byte order. The count comes from the file size,
// and bytes left over after the last whole float are ignored. An empty file succeeds and gives an
// empty vector.
bool readFloats(const std::string& path, std::vector<float>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    auto size = static_cast<size_t>(in.tellg());
    in.seekg(0);
    out.resize(size / sizeof(float));
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size() * sizeof(float)));
    return static_cast<bool>(in) || out.empty();
}

bool writeFloats(const std::string& path, const std::vector<float>& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size() * sizeof(float)));
    return static_cast<bool>(out);
}

// Low byte first, as WAV wants, whatever the byte order of the host. With put32 on top, 0x12345678
// is written as 78 56 34 12.
void put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>(v >> 8);
}
void put32(std::string& s, uint32_t v) {
    put16(s, static_cast<uint16_t>(v & 0xffff));
    put16(s, static_cast<uint16_t>(v >> 16));
}

// Writes 16-bit mono PCM behind a 44-byte header. The text is built in memory first because the
// header has to carry the data size.
bool writeWav(const std::string& path, const std::vector<float>& samples, int rate) {
    std::string data;
    data.reserve(samples.size() * 2);
    for (float f : samples) {
        // Clamping comes before the conversion so that a sample beyond full scale is held at the
        // limit and cannot wrap to the opposite sign. For example, 0.5 gives 16383.5, which rounds
        // to 16384, and -1.0 gives -32767.
        long v = std::lround(std::clamp(static_cast<double>(f), -1.0, 1.0) * 32767.0);
        put16(data, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    std::string h = "RIFF";
    // The RIFF size leaves out its own first 8 bytes, so it is the 44-byte header less 8, plus the
    // samples.
    put32(h, static_cast<uint32_t>(36 + data.size()));
    h += "WAVEfmt ";
    put32(h, 16);
    put16(h, 1);  // PCM
    put16(h, 1);  // mono
    put32(h, static_cast<uint32_t>(rate));
    // Bytes per second. With the next two fields, 2 bytes per frame and 16 bits per sample, it has
    // to agree with the mono 16-bit data above.
    put32(h, static_cast<uint32_t>(rate * 2));
    put16(h, 2);
    put16(h, 16);
    h += "data";
    put32(h, static_cast<uint32_t>(data.size()));
    std::ofstream out(path, std::ios::binary);
    out << h << data;
    return static_cast<bool>(out);
}

std::string rawFormat(int rate) {
    return std::to_string(rate);
}

// Frequency of a note name such as "A4", "C#5" or "Bb3", equal temperament from A4 = 440 Hz.
bool noteFrequency(const std::string& note, double& hz) {
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') return false;
    int semitone = kSemitone[note[0] - 'A'];
    size_t i = 1;
    if (note[i] == '#')
        semitone += 1, ++i;
    else if (note[i] == 'b')
        semitone -= 1, ++i;
    double octave = 0;
    if (i >= note.size() || !toNumber(note.substr(i), octave) || octave < 0 || octave > 9) return false;
    // Semitones above or below A4; the 9 is A's own distance from C. For Bb3, B is 11 and the flat
    // makes it 10, so -12 + 10 - 9 = -11 and the result is about 233.08 Hz.
    int fromA4 = (static_cast<int>(octave) - 4) * 12 + semitone - 9;
    hz = 440.0 * std::pow(2.0, fromA4 / 12.0);
    return true;
}

// In a melody voice, "%n" becomes the note's name and "%fR" its frequency times R (so an
// instrument's overtones follow the note).
bool substituteNote(std::string& arg, const std::string& note, std::string& error) {
    // "%n" is replaced wherever it occurs, while "%f" is replaced once per argument. A voice
    // placed by hit or seq arrives with an empty note, so a "%f" in it ends in the error below.
    for (size_t p; (p = arg.find("%n")) != std::string::npos;) arg.replace(p, 2, note);
    size_t p = arg.find("%f");
    if (p == std::string::npos) return true;
    double hz = 0;
    if (!noteFrequency(note, hz)) {
        error = "'" + note + "' is not a note name";
        return false;
    }
    // The ratio is the run of digits and dots right after "%f", and with none it stays 1. For A4,
    // "%f2.5" becomes "1100.00" and "%f" becomes "440.00". Text after the ratio is kept.
    size_t end = p + 2;
    while (end < arg.size() && (std::isdigit(static_cast<unsigned char>(arg[end])) || arg[end] == '.')) ++end;
    double ratio = 1;
    if (end > p + 2 && !toNumber(arg.substr(p + 2, end - p - 2), ratio)) {
        error = "bad ratio in '" + arg + "'";
        return false;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", hz * ratio);
    arg.replace(p, end - p, buf);
    return true;
}

}  // namespace

// Beats are converted with the tempo known at this moment, so a later tempo line does not move
// times already read. At 120 bpm "1.5b" is 0.75 s. Negative values pass, and range checks are left
// to the caller.
bool SoundRecipe::parseTime(const std::string& s, double& seconds) const {
    // "1.5b" counts beats of the recipe's tempo; plain numbers are seconds.
    if (!s.empty() && s.back() == 'b') {
        double beats = 0;
        if (!toNumber(s.substr(0, s.size() - 1), beats)) return false;
        seconds = beats * 60.0 / bpm_;
        return true;
    }
    return toNumber(s, seconds);
}

// Stops at the first bad line and leaves what earlier lines stored in place, so the object should
// not be rendered after a false return.
bool SoundRecipe::parse(const std::string& text, const std::string& sourceName, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& m) {
        error = sourceName + ":" + std::to_string(lineNo) + ": " + m;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        auto hash = line.find('#');
        if (hash != std::string::npos) line = line.substr(0, hash);
        auto w = words(line);
        if (w.empty()) continue;
        const std::string& cmd = w[0];
        double v = 0;
        // Each branch tests the command together with its word count and range. A known command
        // with a bad value therefore falls through to the "cannot read" error at the end of the
        // chain.
        if (cmd == "rate" && w.size() == 2 && toNumber(w[1], v) && v >= 8000 && v <= 48000) {
            rate_ = static_cast<int>(v);
        } else if (cmd == "length" && w.size() == 2 && parseTime(w[1], v) && v > 0 && v <= kMaxLength) {
            length_ = v;
        } else if (cmd == "tail" && w.size() == 2 && parseTime(w[1], v) && v >= 0 && v <= 10) {
            tail_ = v;
        } else if (cmd == "tempo" && w.size() == 2 && toNumber(w[1], v) && v > 0) {
            bpm_ = v;
        } else if (cmd == "loop" && w.size() == 1) {
            loop_ = true;
        } else if (cmd == "peak" && w.size() == 2 && toNumber(w[1], v) && v <= 0) {
            peakDb = v;
        } else if (cmd == "quality" && w.size() == 2 && toNumber(w[1], v) && v >= -1 && v <= 10) {
            quality_ = static_cast<int>(v);
        } else if (cmd == "voice" && w.size() >= 3) {
            if (voices_.count(w[1])) return fail("voice '" + w[1] + "' defined twice");
            // The remaining words are kept unchecked as sox effect arguments, so a mistake in them
            // shows up only when render runs sox.
            voices_[w[1]] = std::vector<std::string>(w.begin() + 2, w.end());
        } else if (cmd == "post" && w.size() >= 2) {
            post_.insert(post_.end(), w.begin() + 1, w.end());
        } else if (cmd == "hit" && (w.size() == 3 || w.size() == 4)) {
            Event e{w[1], 0, 0};
            if (!voices_.count(w[1])) return fail("unknown voice '" + w[1] + "'");
            if (!parseTime(w[2], e.time) || e.time < 0) return fail("bad time '" + w[2] + "'");
            if (w.size() == 4 && !toNumber(w[3], e.gainDb)) return fail("bad gain '" + w[3] + "'");
            events_.push_back(e);
        } else if (cmd == "seq" && (w.size() == 5 || w.size() == 6)) {
            // seq VOICE START STEP PATTERN [xN]
            double start = 0, step = 0, repeats = 1;
            if (!voices_.count(w[1])) return fail("unknown voice '" + w[1] + "'");
            if (!parseTime(w[2], start) || !parseTime(w[3], step) || step <= 0)
                return fail("bad start or step");
            if (w.size() == 6 &&
                (w[5].size() < 2 || w[5][0] != 'x' || !toNumber(w[5].substr(1), repeats) || repeats < 1))
                return fail("bad repeat '" + w[5] + "' (want xN)");
            // Bars only help the eye: they are dropped here and take up no time.
            std::string pattern;
            for (char c : w[4])
                if (c != '|') pattern += c;
            for (int r = 0; r < static_cast<int>(repeats); ++r) {
                for (size_t i = 0; i < pattern.size(); ++i) {
                    double gain = 0;
                    // Accents in decibels: -6 is about half the amplitude and -12 about a quarter.
                    // The continue for '.' belongs to the inner for loop, so a rest adds no event
                    // but still uses up its step.
                    switch (pattern[i]) {
                        case 'X': gain = 0; break;
                        case 'x': gain = -6; break;
                        case 'o': gain = -12; break;
                        case '.': continue;
                        default: return fail(std::string("bad pattern step '") + pattern[i] + "' (X x o .)");
                    }
                    // Steps are counted through all repeats. With the pattern "X.x." and a step of
                    // 0.25 s, the third step of the second pass is (1 * 4 + 2) * 0.25 = 1.5 s
                    // after start.
                    events_.push_back({w[1], start + (r * pattern.size() + i) * step, gain});
                }
            }
        } else if (cmd == "melody" && w.size() >= 5) {
            // melody VOICE START STEP [xN] NOTE... ; the voice's effects hold %n for the note
            double start = 0, step = 0, repeats = 1;
            auto it = voices_.find(w[1]);
            if (it == voices_.end()) return fail("unknown voice '" + w[1] + "'");
            bool hasSlot = false;
            for (const auto& a : it->second)
                hasSlot = hasSlot || a.find("%n") != std::string::npos || a.find("%f") != std::string::npos;
            // Without a slot the notes would all come out as the same sound.
            if (!hasSlot) return fail("voice '" + w[1] + "' has no %n or %f for the note");
            if (!parseTime(w[2], start) || !parseTime(w[3], step) || step <= 0)
                return fail("bad start or step");
            size_t first = 4;
            if (w[4].size() >= 2 && w[4][0] == 'x' && toNumber(w[4].substr(1), repeats)) first = 5;
            std::vector<std::string> notes(w.begin() + static_cast<long>(first), w.end());
            for (int r = 0; r < static_cast<int>(repeats); ++r)
                for (size_t i = 0; i < notes.size(); ++i) {
                    // A "-" is a rest: nothing is placed, but i still moves on, so later notes
                    // keep their times.
                    if (notes[i] == "-") continue;
                    // The joined name is the key under which render stores the sound, and render
                    // splits it at the colon to find the voice and the note again.
                    events_.push_back({w[1] + ":" + notes[i], start + (r * notes.size() + i) * step, 0});
                }
        } else {
            return fail("cannot read '" + line + "'");
        }
    }
    if (events_.empty()) {
        error = sourceName + ": no hit, seq or melody: the sound would be silent";
        return false;
    }
    // Anything placed past the end would be cut off, or for a loop land on top of its start.
    for (const auto& e : events_)
        if (e.time >= length_) {
            // This check waits for the whole text because a length line may follow the events. An
            // event exactly at the length is refused too, as it would begin just after the last
            // kept frame.
            char buf[96];
            std::snprintf(buf, sizeof buf, "%.3f s, past the end (length %.3f s)", e.time, length_);
            error = sourceName + ": '" + e.voice + "' starts at " + buf;
            return false;
        }
    return true;
}

// Needs an existing, writable workDir and leaves its intermediate files there. Their names are
// fixed, so two renders running at once need separate directories.
bool SoundRecipe::render(const std::string& outPath, const std::string& workDir, std::string& error) const {
    // Each distinct voice (and melody note) is synthesised once, then placed as often as needed.
    std::map<std::string, std::vector<float>> rendered;
    int index = 0;
    for (const auto& e : events_) {
        if (rendered.count(e.voice)) continue;
        std::string name = e.voice, note;
        auto colon = name.find(':');
        if (colon != std::string::npos) {
            note = name.substr(colon + 1);
            name = name.substr(0, colon);
        }
        // The arguments read: no input file (-n), one channel, 32-bit floats without a header,
        // matching readFloats. -R makes sox repeat its random numbers, so noise comes out the same
        // on each run.
        std::vector<std::string> argv = {"sox", "-R", "-n", "-r", rawFormat(rate_), "-c",
                                         "1",   "-b", "32", "-e", "floating-point", "-t",
                                         "raw"};
        std::string raw = workDir + "/voice" + std::to_string(index++) + ".raw";
        argv.push_back(raw);
        // The argument is copied because substituteNote edits it, and the stored template must
        // stay intact for the next note.
        for (std::string a : voices_.at(name)) {
            if (!substituteNote(a, note, error)) {
                error = "voice '" + name + "': " + error;
                return false;
            }
            argv.push_back(a);
        }
        if (!runProgram(argv, error)) return false;
        if (!readFloats(raw, rendered[e.voice])) {
            error = "cannot read sox output " + raw;
            return false;
        }
    }

    const auto frames = static_cast<size_t>(std::lround(length_ * rate_));
    const auto tailFrames = static_cast<size_t>(std::lround(tail_ * rate_));
    // The tail is room for sounds that ring on past the end. With 2 s at 22050 Hz and a 1.5 s tail
    // this is 44100 + 33075 frames.
    std::vector<float> mix(frames + tailFrames, 0.0f);
    for (const auto& e : events_) {
        const auto& v = rendered.at(e.voice);
        const auto at = static_cast<size_t>(std::lround(e.time * rate_));
        const float gain = static_cast<float>(std::pow(10.0, e.gainDb / 20.0));
        // Overlapping sounds simply add up and may pass 1.0 here, since the level is set later.
        // Whatever rings beyond the tail is dropped.
        for (size_t i = 0; i < v.size() && at + i < mix.size(); ++i) mix[at + i] += v[i] * gain;
    }
    if (!post_.empty()) {
        std::string in = workDir + "/mix.raw", out = workDir + "/post.raw";
        if (!writeFloats(in, mix)) {
            error = "cannot write " + in;
            return false;
        }
        std::vector<std::string> argv = {"sox",
                                         "-R",
                                         "-t",
                                         "raw",
                                         "-r",
                                         rawFormat(rate_),
                                         "-c",
                                         "1",
                                         "-b",
                                         "32",
                                         "-e",
                                         "floating-point",
                                         in,
                                         "-t",
                                         "raw",
                                         "-b",
                                         "32",
                                         "-e",
                                         "floating-point",
                                         out};
        // sox takes effects after the output file, so they go last. They run over the tail as
        // well, which lets an added echo ring on into it.
        argv.insert(argv.end(), post_.begin(), post_.end());
        if (!runProgram(argv, error)) return false;
        std::vector<float> processed;
        if (!readFloats(out, processed)) {
            error = "cannot read " + out;
            return false;
        }
        // Effects may lengthen or shorten the sound. Restoring the old size keeps the loop and cut
        // below working on the same frame counts.
        processed.resize(mix.size(), 0.0f);
        mix = std::move(processed);
    }
    // A loop folds its tail back onto its start, so the last beat's ring runs into the first.
    if (loop_)
        for (size_t i = frames; i < mix.size(); ++i) mix[(i - frames) % frames] += mix[i];
    // For a sound that does not loop, the tail is discarded here.
    mix.resize(frames);
    float peak = 0;
    for (float f : mix) peak = std::max(peak, std::fabs(f));
    // A silent mix has no peak to scale by, and dividing by it would fill the buffer with NaN. The
    // target is at most 1.0 because parse accepts no peak above 0 dB; -2 dB gives about 0.794.
    if (peak > 0) {
        const float target = static_cast<float>(std::pow(10.0, peakDb / 20.0));
        for (float& f : mix) f = f / peak * target;
    }
    if (!loop_) {
        // A few milliseconds of fade at the end, so a cut never clicks.
        const size_t fade = std::min(frames, static_cast<size_t>(rate_ / 200));
        // This covers 5 ms, or 110 frames at 22050 Hz, going backwards from the last frame, which
        // is multiplied by 0. A loop is left alone because a fade would make a dip at its seam.
        for (size_t i = 0; i < fade; ++i)
            mix[frames - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }

    bool ogg = outPath.size() > 4 && outPath.compare(outPath.size() - 4, 4, ".ogg") == 0;
    // oggenc reads a WAV, so for .ogg output the WAV is only an intermediate in workDir; for any
    // other name it is the result itself.
    std::string wav = ogg ? workDir + "/final.wav" : outPath;
    if (!writeWav(wav, mix, rate_)) {
        error = "cannot write " + wav;
        return false;
    }
    if (!ogg) return true;
    // A fixed stream serial number: oggenc picks a random one otherwise.
    return runProgram({"oggenc", "-Q", "-q", std::to_string(quality_), "-s", "1", "-o", outPath, wav}, error);
}

}  // namespace assetgen
