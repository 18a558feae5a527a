/*
 * Turns the bytes of a particle plist into a ParticleConfig, or into a one-line reason why not.
 * The plist is parsed first, then Values reads each key into a field with a type and range check,
 * leaving the field's default where the key is absent. Rules that a plain range can't express
 * follow, then the conversions to int, enum and bool, and last the texture name and embedded
 * picture. The first problem found ends the parse, so no partly filled config is returned.
 */
#include "engine/particle/ParticleConfig.h"

#include <cmath>

#include "engine/base/Base64.h"
#include "engine/base/DecimalNumber.h"
#include "engine/base/Plist.h"

namespace engine {
namespace {

// A numeric text as written in a plist ("12", "-0.5", "1e3"); false for anything else.
bool parseNumber(std::string_view s, double& out) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    // NaN has to be stopped here: in Values::number both range comparisons would be false for it
    // and let it through.
    return parseWholeDecimal(s, out) && std::isfinite(out);
}

// Reads typed values out of one dict and keeps the reason for a failed read in `failure`. It holds
// only a reference, so the dict must outlive it.
class Values {
public:
    explicit Values(const PlistValue& dict) : dict_(dict) {}
    std::string failure;

    bool has(const char* key) const { return dict_.find(key) != nullptr; }
    const PlistValue* find(const char* key) const { return dict_.find(key); }

    // Reads a number into `out` if the key is there; false (with a reason) if it is there but wrong.
    bool number(const char* key, float& out, double lo = -1e6, double hi = 1e6) {
        const PlistValue* v = dict_.find(key);
        // An absent key is no error: `out` keeps the value the caller gave it, which is how the
        // defaults in ParticleConfig survive.
        if (!v) return true;
        double d = 0;
        bool good = true;
        // Numbers may arrive as numeric values, as text or as booleans, so a rotationIsDir of true
        // reads as 1.
        if (v->isNumber())
            d = v->number();
        else if (v->type == PlistValue::Type::String)
            good = parseNumber(v->text, d);
        else if (v->type == PlistValue::Type::Bool)
            d = v->flag ? 1 : 0;
        else
            good = false;
        if (!good) return fail(std::string("\"") + key + "\" must be a number");
        // Both bounds are inclusive and tested in double, before narrowing. On failure `out` is
        // left unchanged.
        if (d < lo || d > hi)
            return fail(std::string("\"") + key + "\" is out of range (" + std::to_string(d) + ")");
        out = static_cast<float>(d);
        return true;
    }
    // Builds each key from prefix and channel, such as "startColorRed". A missing channel keeps
    // its default while the others are read. Values from -1 to 2 pass unclamped, so a channel may
    // lie outside 0 to 1.
    bool color(const char* prefix, Color4F& out) {
        static const char* const kChannels[] = {"Red", "Green", "Blue", "Alpha"};
        float* c[] = {&out.r, &out.g, &out.b, &out.a};
        for (int i = 0; i < 4; ++i)
            if (!number((std::string(prefix) + kChannels[i]).c_str(), *c[i], -1, 2)) return false;
        return true;
    }
    // Returns false so that a caller can record the reason and give up in one statement.
    bool fail(const std::string& what) {
        failure = what;
        return false;
    }

private:
    const PlistValue& dict_;
};

}  // namespace

std::optional<ParticleConfig> ParticleConfig::parse(std::string_view bytes, std::string* error,
                                                    std::string* warning) {
    auto failWith = [&](const std::string& what) -> std::optional<ParticleConfig> {
        if (error) *error = what;
        return std::nullopt;
    };
    // Checked before parsing, so an oversized file costs no parsing work.
    if (bytes.size() > kMaxBytes)
        return failWith("file is larger than " + std::to_string(kMaxBytes) + " bytes");
    std::string why;
    std::optional<Plist> plist = Plist::parse(bytes, &why);
    if (!plist) return failWith(why);
    const std::string form = Plist::formName(plist->form);
    // The emitter keys are looked up directly in the root, so it has to be a dict before Values is
    // built on it.
    if (plist->root.type != PlistValue::Type::Dict)
        return failWith(form + ": a " + plist->root.typeName() + " at the top, not a dict of emitter keys");
    Values v(plist->root);
    // What is wrong with the emitter, in the form it was read from.
    auto bad = [&](const std::string& what) { return failWith(form + ": " + what); };

    ParticleConfig c;
    // These are read as floats because number() writes floats; they get their final types once the
    // checks below have passed. The blend defaults match those in the header.
    float maxParticles = 0, emitterType = 0, blendSrc = 770, blendDst = 771, rotationIsDir = 0;
    // The && chain stops at the first bad value, so with several wrong keys the order here decides
    // which one is reported.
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
    if (!ok) return bad(v.failure);
    // Without this test an absent key would be reported as a count below 1, since maxParticles
    // starts at 0.
    if (!v.has("maxParticles")) return bad("no \"maxParticles\"");
    if (maxParticles < 1) return bad("\"maxParticles\" must be at least 1");
    // The range check accepted everything from -1 up, so a value such as -0.5 is caught here.
    if (c.duration < 0 && c.duration != -1) return bad("\"duration\" must be -1 or at least 0");
    // The range 0 to 1 also admits fractions such as 0.5, which name no mode.
    if (emitterType != 0 && emitterType != 1) return bad("\"emitterType\" must be 0 or 1");
    // Too many particles is not a failure: 9000 becomes 5000, the parse goes on and the caller
    // gets a note if it passed `warning`.
    if (maxParticles > kMaxParticles) {
        if (warning)
            *warning = "\"maxParticles\" " + std::to_string(static_cast<long long>(maxParticles)) +
                       " clamped to " + std::to_string(kMaxParticles);
        maxParticles = kMaxParticles;
    }
    // The fraction is cut off, so 250.7 gives 250. The checks above keep the result between 1 and
    // kMaxParticles.
    c.maxParticles = static_cast<int>(maxParticles);
    c.mode = emitterType == 1 ? EmitterMode::Radius : EmitterMode::Gravity;
    c.blendSource = static_cast<int>(blendSrc);
    c.blendDestination = static_cast<int>(blendDst);
    // Anything but 0 counts as true, including 0.5.
    c.rotationIsDir = rotationIsDir != 0;

    if (const PlistValue* name = v.find("textureFileName")) {
        if (name->type != PlistValue::Type::String) return bad("\"textureFileName\" must be a string");
        c.textureFileName = name->text;
        // The tests from here on look only at the text, not at the disk. Any two dots in a row are
        // refused, so "a..b.png" fails just as "../a.png" does.
        if (c.textureFileName.size() > 1024) return bad("\"textureFileName\" is too long");
        // The image lives beside the effect; a path that climbs out of the resources is refused.
        if (!c.textureFileName.empty() &&
            (c.textureFileName.front() == '/' || c.textureFileName.find("..") != std::string::npos))
            return bad("\"textureFileName\" must be a name beside the plist");
    }
    // The picture is optional and independent of textureFileName; when both are present both are
    // kept, with no preference made here.
    if (const PlistValue* data = v.find("textureImageData")) {
        // Editors write base64 in a <string>; a converter may have made it <data>, bytes already.
        if (data->type == PlistValue::Type::Data) {
            c.textureImageData = data->text;
        } else if (data->type == PlistValue::Type::String) {
            // Only the base64 layer is undone. The result may still be compressed, and its
            // contents are not checked as an image at this point.
            auto decoded = decodeBase64(data->text, kMaxBytes);
            if (!decoded) return bad("\"textureImageData\" is not base64");
            c.textureImageData = std::move(*decoded);
        } else {
            return bad("\"textureImageData\" must be a string of base64 or data");
        }
    }
    return c;
}

}  // namespace engine
