/*
 * Runs the emitter described by a ParticleConfig as a scene node. create() reads the plist and
 * looks for a texture, initWithConfig() sizes the particle pool, then update() emits, ages and
 * moves particles while draw() turns the live ones into quads. Live particles are packed into the
 * first count_ slots of particles_: addParticle() appends at the end and update() fills a dead
 * slot from the end. Stopping ends emission only; particles already out live on until their time
 * is up.
 */
#include "engine/particle/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/particle/EmbeddedTexture.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

float clamp01(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

Color4F clampColor(Color4F c) {
    return {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)};
}

// Rounds to the nearest step, so 0.5 becomes 128. Clamping comes first because converting a float
// outside the byte's range is undefined, and interpolated colours can drift slightly past 0 or 1.
std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(clamp01(v) * 255.0f + 0.5f);
}

}  // namespace

// Returns null when the file cannot be opened or parsed. A missing texture is only logged: the
// system still runs, but draw() shows nothing.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto text = FileUtils::getInstance().getContents(plistFile, ParticleConfig::kMaxBytes);
    if (!text) {
        log("engine: cannot open particle file %s", plistFile.c_str());
        return nullptr;
    }
    std::string error, warning;
    auto config = ParticleConfig::parse(*text, &error, &warning);
    if (!config) {
        log("engine: cannot read particle file %s: %s", plistFile.c_str(), error.c_str());
        return nullptr;
    }
    if (!warning.empty()) log("engine: particle file %s: %s", plistFile.c_str(), warning.c_str());

    // The texture must be looked up from this config, because initWithConfig() drops the embedded
    // bytes from the copy it keeps.
    return createWithConfig(*config, textureFor(plistFile, *config));
}

Texture2D* ParticleSystem::textureFor(const std::string& plistFile, const ParticleConfig& config) {
    // A file the name finds comes first, beside the plist and then by its own name; the picture
    // embedded in the plist stands in when there is none.
    std::string tried;
    if (!config.textureFileName.empty()) {
        TextureCache& cache = TextureCache::getInstance();
        const std::string beside = directoryOf(plistFile) + config.textureFileName;
        bool found = false;
        // A texture cached under the name counts as found even without a file. A name that is
        // found but fails to load does not end the search: the next name and then the embedded
        // picture are still tried. `found` only selects the wording of the log line.
        for (const std::string& name : {beside, config.textureFileName}) {
            if (cache.getTextureForKey(name) || FileUtils::getInstance().isFileExist(name)) {
                found = true;
                if (Texture2D* texture = cache.addImage(name)) return texture;
            }
        }
        tried = "\"textureFileName\" names " + config.textureFileName +
                (found ? ", which cannot be decoded" : ", found neither beside it nor in the resources");
    } else {
        tried = "no \"textureFileName\"";
    }
    if (!config.textureImageData.empty()) {
        std::string why;
        const std::string key = EmbeddedTexture::keyFor(plistFile);
        if (Texture2D* texture = EmbeddedTexture::load(key, config.textureImageData, &why)) return texture;
        tried += "; \"textureImageData\" cannot be used: " + why;
    } else {
        tried += "; no \"textureImageData\"";
    }
    log("engine: particle file %s has no texture: %s", plistFile.c_str(), tried.c_str());
    return nullptr;
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config, Texture2D* texture) {
    ParticleSystem* p = createRef<ParticleSystem>();
    if (p && !p->initWithConfig(config, texture)) return nullptr;  // the pool still owns it
    return p;
}

// Puts the system in its starting state, active and with no particles. The order matters in one
// place: the default emission rate is worked out from total_, so the count has to be clamped
// first.
bool ParticleSystem::initWithConfig(const ParticleConfig& config, Texture2D* texture) {
    config_ = config;
    // The embedded picture lives in the texture cache now; a running system need not carry it.
    config_.textureImageData = std::string();
    texture_ = texture;
    // Each system its own stream, so two copies of one effect do not move in step; the count of
    // systems made so far keeps a run repeatable.
    static std::uint64_t made = 0;
    // The multiplier is odd, so different counts give different products modulo 2^64, and hence
    // different seeds.
    rng_ = kDefaultSeed ^ (0x9E3779B97F4A7C15ULL * ++made);
    // Clamped again because createWithConfig() also takes configs that never went through parse();
    // a default one has a count of 0 and gets 1 here.
    total_ = std::clamp(config.maxParticles, 1, ParticleConfig::kMaxParticles);
    particles_.assign(static_cast<std::size_t>(total_), Particle{});
    vertices_.clear();
    // Four vertices for each particle at most, so draw() can refill the vector without
    // reallocating.
    vertices_.reserve(static_cast<std::size_t>(total_) * 4);
    count_ = 0;
    duration_ = config.duration;
    // Without a rate of its own, an emitter spreads its full count over one lifetime: 100
    // particles living 2 s give 50 a second. With no life either, the rate is 0 and update() emits
    // nothing.
    emissionRate_ = config.emissionRate > 0 ? config.emissionRate
                    : config.life > 0       ? static_cast<float>(total_) / config.life
                                            : 0;
    setPosition(config.sourcePosition);
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    return true;
}

// Replaces the seed set by initWithConfig(). For a run to repeat in full, call it before the first
// particle is emitted and feed update() the same time steps.
void ParticleSystem::setRandomSeed(std::uint64_t seed) {
    rng_ = seed;
}

float ParticleSystem::random01() {
    // PCG32 (XSH RR): small, fast and the same on every machine.
    const std::uint64_t old = rng_;
    // The state advances here, while the output below is made from the old value.
    rng_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask turns a left shift of 32 into 0 when rot is 0; shifting a 32-bit value by 32 is
    // undefined.
    const std::uint32_t r = (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    // Keeps the top 24 bits, which a float holds exactly, and scales them by 2^-24. The largest
    // result is 16777215/16777216, so 1 is never returned.
    return static_cast<float>(r >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// Starts over and drops the live particles at once. rng_ is left alone, so the new run continues
// the random stream and does not replay the last one.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    count_ = 0;
}

// Ends emission but leaves count_ alone, so live particles keep moving and fading in update().
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

// Fills the next free slot, or does nothing when the pool is full. The order of the random draws
// is part of the result: adding, removing or moving one changes what a given seed produces.
void ParticleSystem::addParticle() {
    if (count_ >= total_) return;
    Particle& p = particles_[static_cast<std::size_t>(count_++)];
    const ParticleConfig& c = config_;

    // The variance is scaled by a random factor, as for the values below: life 2 with variance 0.5
    // and a factor of -1 gives 1.5 s. A negative result becomes 0.
    p.timeToLive = std::max(0.0f, c.life + c.lifeVariance * randomMinus1To1());
    const float life = p.timeToLive > 0 ? p.timeToLive : 1;  // a particle of no life dies at once

    p.pos = {c.positionVariance.x * randomMinus1To1(), c.positionVariance.y * randomMinus1To1()};
    // World position of the emitter at birth, which draw() uses for FREE particles to leave them
    // behind when the emitter moves.
    p.startWorld = convertToWorldSpace({0, 0});

    Color4F start{c.startColor.r + c.startColorVariance.r * randomMinus1To1(),
                  c.startColor.g + c.startColorVariance.g * randomMinus1To1(),
                  c.startColor.b + c.startColorVariance.b * randomMinus1To1(),
                  c.startColor.a + c.startColorVariance.a * randomMinus1To1()};
    Color4F end{c.endColor.r + c.endColorVariance.r * randomMinus1To1(),
                c.endColor.g + c.endColorVariance.g * randomMinus1To1(),
                c.endColor.b + c.endColorVariance.b * randomMinus1To1(),
                c.endColor.a + c.endColorVariance.a * randomMinus1To1()};
    // Clamped before the deltas are taken, so the fade runs between two displayable colours. A
    // start of 1.5 would otherwise look stuck at full until it fell below 1.
    start = clampColor(start);
    end = clampColor(end);
    p.color = start;
    // Changes are per second over this particle's own life: alpha going from 1 to 0 in 2 s gives
    // -0.5.
    p.deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                    (end.a - start.a) / life};

    const float startSize = std::max(0.0f, c.startSize + c.startSizeVariance * randomMinus1To1());
    // An end size of exactly -1 copies the start size, variance included, so deltaSize is 0 and no
    // random number is drawn.
    const float endSize =
        c.endSize == -1 ? startSize : std::max(0.0f, c.endSize + c.endSizeVariance * randomMinus1To1());
    p.size = startSize;
    p.deltaSize = (endSize - startSize) / life;

    const float startSpin = c.startSpin + c.startSpinVariance * randomMinus1To1();
    const float endSpin = c.endSpin + c.endSpinVariance * randomMinus1To1();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / life;

    const float angle = degreesToRadians(c.angle + c.angleVariance * randomMinus1To1());
    if (c.mode == ParticleConfig::EmitterMode::Gravity) {
        const float speed = c.speed + c.speedVariance * randomMinus1To1();
        p.dir = Vec2{std::cos(angle), std::sin(angle)} * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVariance * randomMinus1To1();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVariance * randomMinus1To1();
        // Negated because draw() negates the rotation again. It is set once at birth: update()
        // adds deltaRotation but does not turn the particle when its direction changes.
        if (c.rotationIsDir) p.rotation = -radiansToDegrees(p.dir.angle());
    } else {
        const float startRadius = c.startRadius + c.startRadiusVariance * randomMinus1To1();
        const float endRadius = c.endRadius + c.endRadiusVariance * randomMinus1To1();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / life;
        p.angle = angle;
        // Holds radians per second, the unit of p.angle, to which update() adds it.
        p.degreesPerSecond =
            degreesToRadians(c.rotatePerSecond + c.rotatePerSecondVariance * randomMinus1To1());
    }
}

void ParticleSystem::update(float dt) {
    // A NaN or infinite step would stay in the positions and timers for good, so it is ignored
    // like a zero or negative one.
    if (dt <= 0 || !std::isfinite(dt)) return;
    if (active_ && emissionRate_ > 0) {
        const double rate = 1.0 / emissionRate_;
        // Time is saved up only while a slot is free, so a full pool does not build up a burst for
        // later. At 10 particles a second, a step of 0.25 s emits two and carries 0.05 s over.
        if (count_ < total_) emitCounter_ += dt;
        // The small margin keeps a rate of exactly one per frame from losing a particle to rounding.
        while (count_ < total_ && emitCounter_ + 1e-9 >= rate) {
            addParticle();
            emitCounter_ -= rate;
        }
        elapsed_ += dt;
        // The comparison is strict and comes after emission, so a duration of 0 still emits what
        // the first step is due, then stops.
        if (duration_ != kDurationInfinity && duration_ < elapsed_) stopSystem();
    }

    const bool gravity = config_.mode == ParticleConfig::EmitterMode::Gravity;
    // Particles added above are aged in this same step.
    for (int i = 0; i < count_;) {
        Particle& p = particles_[static_cast<std::size_t>(i)];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last live particle moves into the gap and i stays put, because that particle has
            // not been updated yet. This keeps the live ones packed but changes their drawing
            // order.
            p = particles_[static_cast<std::size_t>(--count_)];
            continue;
        }
        if (gravity) {
            // Radial points from the emitter to the particle. The tangent is that direction turned
            // a quarter counter-clockwise, (1, 0) becoming (0, 1), and must be taken before radial
            // is scaled. Velocity is updated before position, so the new speed already counts in
            // this step.
            Vec2 radial = p.pos.normalized();
            const Vec2 tangential = Vec2{-radial.y, radial.x} * p.tangentialAccel;
            radial *= p.radialAccel;
            p.dir += (radial + tangential + config_.gravity) * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // Position follows entirely from angle and radius, replacing the offset addParticle()
            // gave. The signs put angle 0 on the negative x side: radius 10 gives (-10, 0).
            p.pos = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Kept as the last step, since finish() takes the node out of its parent. Without autoRemove_
    // an empty system stays and can be started again with resetSystem().
    if (!active_ && count_ == 0 && autoRemove_ && getParent()) finish();
}

void ParticleSystem::finish() {
    // Removing itself from inside its own update: keep alive until the end of the frame.
    retain();
    autorelease();
    removeFromParent();
}

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& world) {
    if (!renderer || !texture_ || count_ == 0 || getDisplayedOpacity() == 0) return;
    const Color3B tint = getDisplayedColor();
    const float opacity = getDisplayedOpacity() / 255.0f;
    const bool free = positionType_ == PositionType::FREE;
    // Subtracting the emitter's present position leaves only its turn and scale for FREE
    // particles. With neither, a particle born at x = 100 with local x = 10 stays at 110 when the
    // emitter moves to 300; other particles would be drawn at 310.
    const Vec2 origin = world.apply({0, 0});
    vertices_.clear();
    for (int i = 0; i < count_; ++i) {
        const Particle& p = particles_[static_cast<std::size_t>(i)];
        if (p.size <= 0) continue;
        const Color4B color{toByte(p.color.r * tint.r / 255.0f), toByte(p.color.g * tint.g / 255.0f),
                            toByte(p.color.b * tint.b / 255.0f), toByte(p.color.a * opacity)};
        const float h = p.size * 0.5f;
        // Clockwise rotation in degrees, as for nodes.
        const float r = degreesToRadians(-p.rotation);
        const float cr = std::cos(r), sr = std::sin(r);
        // Corners and uv share an index. v is 1 at the low y corners and 0 at the high ones, as it
        // runs opposite to y.
        const Vec2 corners[4] = {{-h, -h}, {h, -h}, {-h, h}, {h, h}};
        const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        for (int k = 0; k < 4; ++k) {
            const Vec2 local{p.pos.x + corners[k].x * cr - corners[k].y * sr,
                             p.pos.y + corners[k].x * sr + corners[k].y * cr};
            // FREE: the particle stays at its own start, turned and scaled as the emitter is now.
            const Vec2 at = free ? p.startWorld + (world.apply(local) - origin) : world.apply(local);
            vertices_.push_back(Vertex{at.x, at.y, color, uv[k][0], uv[k][1]});
        }
    }
    // Particles of size 0 were skipped, so the list can be empty with count_ above 0, and the quad
    // count comes from the vertices.
    if (!vertices_.empty())
        renderer->drawQuads(texture_.get(), vertices_.data(), static_cast<int>(vertices_.size() / 4),
                            getBlendMode());
}

}  // namespace engine
