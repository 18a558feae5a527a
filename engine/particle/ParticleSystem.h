#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/node/Node.h"
#include "engine/particle/ParticleConfig.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

// A particle emitter read from a plist. Emits `emission rate` particles a second (the plist's, or
// max particles / life) up to max particles alive, for `duration` seconds (-1: until stopped).
// Particles live in a pool allocated once; the frame allocates nothing. Its random draws come from
// its own seeded generator, so two runs emit the same particles and the game's lrand48 sequence is
// left alone. In FREE position mode (the default) particles stay where they were emitted when the
// emitter moves, which leaves a trail; RELATIVE moves them with the emitter.
class ParticleSystem : public Node {
public:
    enum class PositionType { FREE, RELATIVE, GROUPED };
    static constexpr float kDurationInfinity = -1;
    static constexpr std::uint64_t kDefaultSeed = 0x853c49e6748fea9bULL;

    struct Particle {
        Vec2 pos;         // from the emitter's origin, in its own units
        Vec2 startWorld;  // FREE mode: where the emitter's origin was when the particle left
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        Vec2 dir;  // gravity mode
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radius mode (radians)
    };

    // Null, with a log line, when the plist is missing or unreadable. A missing texture is logged;
    // the system then runs but draws nothing.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithConfig(const ParticleConfig& config, Texture2D* texture = nullptr);
    bool init() override { return Node::init(); }
    bool initWithConfig(const ParticleConfig& config, Texture2D* texture);
    const char* getTypeName() const override { return "ParticleSystem"; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // Starts emitting from the beginning, dropping the particles alive.
    void resetSystem();
    // Stops emitting; the particles alive play out.
    void stopSystem();
    bool isActive() const { return active_; }
    bool isFull() const { return count_ >= total_; }
    int getParticleCount() const { return count_; }
    int getTotalParticles() const { return total_; }
    const Particle& getParticle(int index) const { return particles_[static_cast<std::size_t>(index)]; }

    // Removes itself from its parent once stopped and empty.
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void setDuration(float seconds) { duration_ = seconds; }
    float getDuration() const { return duration_; }
    void setEmissionRate(float perSecond) { emissionRate_ = perSecond > 0 ? perSecond : 0; }
    float getEmissionRate() const { return emissionRate_; }
    void setPositionType(PositionType t) { positionType_ = t; }
    PositionType getPositionType() const { return positionType_; }
    void setRandomSeed(std::uint64_t seed);

    const ParticleConfig& getConfig() const { return config_; }
    void setTexture(Texture2D* texture) { texture_ = texture; }
    Texture2D* getTexture() const { return texture_.get(); }
    BlendMode getBlendMode() const { return config_.additive() ? BlendMode::Additive : BlendMode::Normal; }

    void draw(Renderer* renderer, const AffineTransform& world) override;

private:
    // The texture a file's emitter draws with, or null with one line naming the keys tried.
    static Texture2D* textureFor(const std::string& plistFile, const ParticleConfig& config);

    float random01();
    float randomMinus1To1() { return random01() * 2 - 1; }
    void addParticle();
    void finish();

    ParticleConfig config_;
    RefPtr<Texture2D> texture_;
    std::vector<Particle> particles_;  // the pool: total_ entries, the first count_ alive
    std::vector<Vertex> vertices_;     // total_ * 4, reused every frame
    int total_ = 0;
    int count_ = 0;
    bool active_ = true;
    bool autoRemove_ = false;
    float duration_ = kDurationInfinity;
    float emissionRate_ = 0;
    double emitCounter_ = 0;
    double elapsed_ = 0;
    PositionType positionType_ = PositionType::FREE;
    std::uint64_t rng_ = kDefaultSeed;
};

}  // namespace engine
