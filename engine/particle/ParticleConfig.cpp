#include "engine/particle/ParticleConfig.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include <pugixml.hpp>

namespace engine {
namespace {

struct PlistValue {
    enum class Kind { Number, String, Bool } kind = Kind::Number;
    double number = 0;
    std::string text;
    bool flag = false;
};

// A numeric text as written in a plist ("12", "-0.5", "1e3"); false for anything else.
bool parseNumber(const char* s, double& out) {
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') ++s;
    const char* end = s + std::strlen(s);
    while (end > s && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r')) --end;
    if (s == end) return false;
    auto [ptr, ec] = std::from_chars(s, end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

class Values {
public:
    std::map<std::string, PlistValue> map;
    std::string* error = nullptr;
    std::string failure;

    bool has(const char* key) const { return map.count(key) != 0; }

    // Reads a number into `out` if the key is there; false (with a reason) if it is there but wrong.
    bool number(const char* key, float& out, double lo = -1e6, double hi = 1e6) {
        auto it = map.find(key);
        if (it == map.end()) return true;
        double d = 0;
        bool good = true;
        switch (it->second.kind) {
            case PlistValue::Kind::Number: d = it->second.number; break;
            case PlistValue::Kind::String: good = parseNumber(it->second.text.c_str(), d); break;
            case PlistValue::Kind::Bool: d = it->second.flag ? 1 : 0; break;
        }
        if (!good) return fail(std::string("\"") + key + "\" must be a number");
        if (d < lo || d > hi)
            return fail(std::string("\"") + key + "\" is out of range (" + std::to_string(d) + ")");
        out = static_cast<float>(d);
        return true;
    }
    bool color(const char* prefix, Color4F& out) {
        static const char* const kChannels[] = {"Red", "Green", "Blue", "Alpha"};
        float* c[] = {&out.r, &out.g, &out.b, &out.a};
        for (int i = 0; i < 4; ++i)
            if (!number((std::string(prefix) + kChannels[i]).c_str(), *c[i], -1, 2)) return false;
        return true;
    }
    bool fail(const std::string& what) {
        failure = what;
        return false;
    }
};

}  // namespace

std::optional<ParticleConfig> ParticleConfig::parse(std::string_view xml, std::string* error,
                                                    std::string* warning) {
    auto failWith = [&](const std::string& what) -> std::optional<ParticleConfig> {
        if (error) *error = what;
        return std::nullopt;
    };
    if (xml.size() > kMaxBytes)
        return failWith("file is larger than " + std::to_string(kMaxBytes) + " bytes");
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default);
    if (!res)
        return failWith(std::string("not valid XML at byte ") + std::to_string(res.offset) + ": " +
                        res.description());
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) return failWith("no <plist><dict> at the top");

    Values v;
    int entries = 0;
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        if (++entries > 1000) return failWith("more than 1000 keys");
        pugi::xml_node value = k.next_sibling();
        while (value && value.type() != pugi::node_element) value = value.next_sibling();
        if (!value) return failWith(std::string("key \"") + k.child_value() + "\" has no value");
        PlistValue pv;
        std::string tag = value.name();
        if (tag == "real" || tag == "integer") {
            if (!parseNumber(value.child_value(), pv.number))
                return failWith(std::string("\"") + k.child_value() + "\" is not a number");
        } else if (tag == "string") {
            pv.kind = PlistValue::Kind::String;
            pv.text = value.child_value();
        } else if (tag == "true" || tag == "false") {
            pv.kind = PlistValue::Kind::Bool;
            pv.flag = tag == "true";
        } else {
            continue;  // dates, data and nested containers carry nothing we read
        }
        v.map[k.child_value()] = std::move(pv);
    }

    ParticleConfig c;
    float maxParticles = 0, emitterType = 0, blendSrc = 770, blendDst = 771, rotationIsDir = 0;
    bool ok =
        v.number("maxParticles", maxParticles, 0, 1e9) && v.number("duration", c.duration, -1, 1e6) &&
        v.number("emissionRate", c.emissionRate, 0, 1e6) && v.number("emitterType", emitterType, 0, 1) &&
        v.number("angle", c.angle) && v.number("angleVariance", c.angleVariance) &&
        v.number("particleLifespan", c.life, 0, 1e4) &&
        v.number("particleLifespanVariance", c.lifeVariance, 0, 1e4) &&
        v.number("startParticleSize", c.startSize, 0, 1e5) &&
        v.number("startParticleSizeVariance", c.startSizeVariance, 0, 1e5) &&
        v.number("finishParticleSize", c.endSize, -1, 1e5) &&
        v.number("finishParticleSizeVariance", c.endSizeVariance, 0, 1e5) &&
        v.number("rotationStart", c.startSpin) && v.number("rotationStartVariance", c.startSpinVariance) &&
        v.number("rotationEnd", c.endSpin) && v.number("rotationEndVariance", c.endSpinVariance) &&
        v.color("startColor", c.startColor) && v.color("startColorVariance", c.startColorVariance) &&
        v.color("finishColor", c.endColor) && v.color("finishColorVariance", c.endColorVariance) &&
        v.number("sourcePositionx", c.sourcePosition.x) && v.number("sourcePositiony", c.sourcePosition.y) &&
        v.number("sourcePositionVariancex", c.positionVariance.x, 0, 1e6) &&
        v.number("sourcePositionVariancey", c.positionVariance.y, 0, 1e6) &&
        v.number("gravityx", c.gravity.x) && v.number("gravityy", c.gravity.y) &&
        v.number("speed", c.speed) && v.number("speedVariance", c.speedVariance) &&
        v.number("radialAcceleration", c.radialAccel) &&
        v.number("radialAccelVariance", c.radialAccelVariance) &&
        v.number("tangentialAcceleration", c.tangentialAccel) &&
        v.number("tangentialAccelVariance", c.tangentialAccelVariance) &&
        v.number("rotationIsDir", rotationIsDir, 0, 1) && v.number("maxRadius", c.startRadius) &&
        v.number("maxRadiusVariance", c.startRadiusVariance) && v.number("minRadius", c.endRadius) &&
        v.number("minRadiusVariance", c.endRadiusVariance) &&
        v.number("rotatePerSecond", c.rotatePerSecond) &&
        v.number("rotatePerSecondVariance", c.rotatePerSecondVariance) &&
        v.number("blendFuncSource", blendSrc, 0, 65535) &&
        v.number("blendFuncDestination", blendDst, 0, 65535);
    if (!ok) return failWith(v.failure);
    if (!v.has("maxParticles")) return failWith("no \"maxParticles\"");
    if (maxParticles < 1) return failWith("\"maxParticles\" must be at least 1");
    if (c.duration < 0 && c.duration != -1) return failWith("\"duration\" must be -1 or at least 0");
    if (emitterType != 0 && emitterType != 1) return failWith("\"emitterType\" must be 0 or 1");
    if (maxParticles > kMaxParticles) {
        if (warning)
            *warning = "\"maxParticles\" " + std::to_string(static_cast<long long>(maxParticles)) +
                       " clamped to " + std::to_string(kMaxParticles);
        maxParticles = kMaxParticles;
    }
    c.maxParticles = static_cast<int>(maxParticles);
    c.mode = emitterType == 1 ? EmitterMode::Radius : EmitterMode::Gravity;
    c.blendSource = static_cast<int>(blendSrc);
    c.blendDestination = static_cast<int>(blendDst);
    c.rotationIsDir = rotationIsDir != 0;

    if (auto it = v.map.find("textureFileName"); it != v.map.end()) {
        if (it->second.kind != PlistValue::Kind::String)
            return failWith("\"textureFileName\" must be a string");
        c.textureFileName = it->second.text;
        if (c.textureFileName.size() > 1024) return failWith("\"textureFileName\" is too long");
        // The image lives beside the effect; a path that climbs out of the resources is refused.
        if (!c.textureFileName.empty() &&
            (c.textureFileName.front() == '/' || c.textureFileName.find("..") != std::string::npos))
            return failWith("\"textureFileName\" must be a name beside the plist");
    }
    return c;
}

}  // namespace engine
