// Fuzzes the particle description reader with whatever bytes libFuzzer makes, seeded from the
// game's own description files. A description that reads must also give an emitter that
// simulates two seconds of frames, with no sanitizer report and no number out of range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/log.hpp"
#include "engine/particles.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::setLogEcho(false);
        return true;
    }();
    (void)quiet;
    engine::ParticleConfig config;
    std::string error, note;
    if (!engine::parseParticleConfig(data, size, config, &error, &note)) return 0;
    if (config.maxParticles < 0 || config.maxParticles > engine::kMaxParticles) std::abort();
    config.textureFileName.clear();  // a made-up name would only be looked for on disk
    engine::Emitter emitter(config, "fuzz.plist");
    emitter.setPosition({384, 512});
    for (int frame = 0; frame < 120; ++frame) emitter.update(1.0 / 60.0);
    for (int i = 0; i < emitter.liveCount(); ++i) {
        const engine::Particle& p = emitter.particles()[i];
        if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) || !std::isfinite(p.size))
            std::abort();
    }
    return 0;
}
