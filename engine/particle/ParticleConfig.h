#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

// An emitter as described by a particle plist, XML or binary (the usual emitter keys). Pure data;
// the ParticleSystem node runs it.
struct ParticleConfig {
    // Room for an embedded picture: editors' textures are small, a few hundred kilobytes at most.
    static constexpr std::size_t kMaxBytes = 2u << 20;
    // More than this is not an effect but a mistake; larger counts are clamped with a log line.
    static constexpr int kMaxParticles = 5000;

    enum class EmitterMode { Gravity = 0, Radius = 1 };

    int maxParticles = 0;
    float duration = -1;     // seconds; -1 = emits for ever
    float emissionRate = 0;  // particles per second; 0 = maxParticles / life
    EmitterMode mode = EmitterMode::Gravity;

    float angle = 0, angleVariance = 0;  // degrees, counter-clockwise from +x
    float life = 0, lifeVariance = 0;
    float startSize = 0, startSizeVariance = 0;
    float endSize = -1, endSizeVariance = 0;  // -1 = keeps the start size
    float startSpin = 0, startSpinVariance = 0, endSpin = 0, endSpinVariance = 0;
    Color4F startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 1}, endColorVariance{0, 0, 0, 0};
    Vec2 sourcePosition;
    Vec2 positionVariance;

    // gravity mode
    Vec2 gravity;
    float speed = 0, speedVariance = 0;
    float radialAccel = 0, radialAccelVariance = 0;
    float tangentialAccel = 0, tangentialAccelVariance = 0;
    bool rotationIsDir = false;

    // radius mode
    float startRadius = 0, startRadiusVariance = 0;  // "maxRadius"
    float endRadius = 0, endRadiusVariance = 0;      // "minRadius"
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;

    int blendSource = 770, blendDestination = 771;  // GL blend factors as stored
    bool additive() const { return blendDestination == 1; }

    std::string textureFileName;
    // The picture embedded in the file, as base64 gave it: gzip- or zlib-compressed, or a PNG or
    // TIFF as it is. Empty when the file has none.
    std::string textureImageData;

    // Reads the plist. On failure returns nothing and puts a one-line reason in *error, naming the
    // form read. `warning` receives a note when a value had to be clamped.
    bool operator==(const ParticleConfig&) const = default;

    static std::optional<ParticleConfig> parse(std::string_view bytes, std::string* error,
                                               std::string* warning = nullptr);
};

}  // namespace engine
