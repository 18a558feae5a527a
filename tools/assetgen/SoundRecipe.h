#pragma once

#include <map>
#include <string>
#include <vector>

namespace assetgen {

// A sound described as text (docs/formats.md, "Sound recipes"): voices made by sox from silence,
// placed on a timeline by hits, step patterns and melodies, mixed, optionally wrapped into a
// seamless loop, normalised and encoded.
class SoundRecipe {
public:
    bool parse(const std::string& text, const std::string& sourceName, std::string& error);

    // Renders to `outPath` (.ogg through oggenc, or .wav), using `workDir` for sox's files.
    bool render(const std::string& outPath, const std::string& workDir, std::string& error) const;

    struct Event {
        std::string voice;  // a voice name, or "template:note" for a melody note
        double time = 0;
        double gainDb = 0;
    };
    const std::vector<Event>& events() const { return events_; }
    int rate() const { return rate_; }
    double length() const { return length_; }

private:
    bool parseTime(const std::string& s, double& seconds) const;

    int rate_ = 22050;
    double length_ = 1.0;
    double tail_ = 1.5;
    bool loop_ = false;
    double peakDb = -2.0;
    int quality_ = 0;
    double bpm_ = 120;
    std::map<std::string, std::vector<std::string>> voices_;
    std::vector<Event> events_;
    std::vector<std::string> post_;
};

}  // namespace assetgen
