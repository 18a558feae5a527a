#include "ParticlePreview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "PreviewLog.h"
#include "engine/particle/ParticleSystem.h"

namespace preview {

namespace {

void simulate(engine::ParticleSystem& system, float seconds) {
    const int steps = static_cast<int>(std::lround(seconds * 60));
    for (int i = 0; i < steps; ++i) system.update(1.0f / 60);
}

engine::ParticleSystem* makeSystem(const PreviewInput& input, std::string& error) {
    const std::size_t mark = PreviewLog::getInstance().mark();
    engine::ParticleSystem* system = engine::ParticleSystem::create(input.path);
    if (!system) {
        error = withEngineReason("cannot load particle system " + input.path, mark);
        return nullptr;
    }
    if (!system->getTexture()) {
        // It would run but draw nothing: an empty picture says less than this line.
        error = withEngineReason("particle system " + input.path + " has no texture to draw with", mark);
        return nullptr;
    }
    // The file's source position is a place on the game's screen; here the emitter is the centre.
    system->setPosition(0, 0);
    return system;
}

}  // namespace

bool buildParticlePreview(const PreviewInput& input, const PreviewOptions& options, PreviewContent& out,
                          std::string& error) {
    const float time = options.time.value_or(kDefaultParticleTime);

    // First run: where do the particles end up? Particles stay where they were emitted in the
    // world, so the picture's system runs again once it stands in its place; both runs draw the
    // same random numbers and emit the same particles.
    engine::RefPtr<engine::ParticleSystem> probe = makeSystem(input, error);
    if (!probe) return false;
    simulate(*probe, time);
    bool any = false;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < probe->getParticleCount(); ++i) {
        const engine::ParticleSystem::Particle& p = probe->getParticle(i);
        if (p.size <= 0) continue;
        const engine::Vec2 at = p.startWorld + p.pos;
        // A turned particle reaches out to half its diagonal.
        const float r = p.size * (std::fmod(p.rotation, 90.0f) == 0 ? 0.5f : 0.7072f);
        if (!any) {
            minX = at.x - r, maxX = at.x + r, minY = at.y - r, maxY = at.y + r;
            any = true;
        }
        minX = std::min(minX, at.x - r);
        maxX = std::max(maxX, at.x + r);
        minY = std::min(minY, at.y - r);
        maxY = std::max(maxY, at.y + r);
    }
    if (!any) {
        char when[32];
        std::snprintf(when, sizeof when, "%g", static_cast<double>(time));
        PreviewLog::getInstance().note(std::string("no particle is alive ") + when + " s after the start");
        minX = minY = -64;
        maxX = maxY = 64;
    }
    out.bounds = {minX, minY, maxX - minX, maxY - minY};

    engine::RefPtr<engine::ParticleSystem> system = makeSystem(input, error);
    if (!system) return false;
    out.node = system.get();
    engine::ParticleSystem* raw = system.get();
    out.settle = [raw, time] { simulate(*raw, time); };
    return true;
}

}  // namespace preview
