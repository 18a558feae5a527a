// libFuzzer target for the particle reader: the input is read as a particle plist, and an emitter
// that reads runs for a couple of seconds and draws into a null renderer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/particle/ParticleConfig.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/render/NullRenderer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    // Names in the input must not reach real files: nothing resolves under this root.
    engine::FileUtils::getInstance().setSearchPaths({"/nonexistent/kobar-fuzz"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view xml(reinterpret_cast<const char*>(data), size);
    std::string error, warning;
    auto config = engine::ParticleConfig::parse(xml, &error, &warning);
    if (!config) return 0;
    engine::ParticleSystem* p = engine::ParticleSystem::createWithConfig(*config);
    if (p) {
        engine::NullRenderer renderer;
        for (int i = 0; i < 120; ++i) {
            p->update(1.0f / 60);
            if (i % 30 == 0) p->draw(&renderer, engine::AffineTransform::identity());
        }
        p->stopSystem();
        p->update(0.5f);
        p->resetSystem();
        p->update(0.1f);
    }
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
