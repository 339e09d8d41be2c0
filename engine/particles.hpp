// Particle emitters made from description files.
//
// A description file is an XML property list (<plist><dict><key>..</key><real>..</real>...),
// read with pugixml. The keys we honour are listed in ParticleConfig. A missing or malformed file
// logs one line and gives an emitter that emits nothing; numbers out of range are clamped with one
// line, or reject the file where they would size memory (see loadParticleConfig). The simulation is
// a fixed pool made at creation (nothing is allocated per frame) and is seeded, so a run repeats
// exactly. An emitter's own box has no size: it is the point at its position, whatever its
// particles do. Emitters never remove themselves; a burst stops emitting after its duration and
// stays. Particles live in the emitter's parent space, so a moving emitter leaves a trail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.hpp"

namespace engine {

struct Picture;

struct Colour {
    float r = 1, g = 1, b = 1, a = 1;
};

struct ParticleConfig {
    int maxParticles = 0;
    float duration = -1.0f;  // seconds of emission; -1 for ever
    float emissionRate = 0;  // particles per second; 0 means maxParticles / lifespan
    float particleLifespan = 1, particleLifespanVariance = 0;
    float speed = 0, speedVariance = 0;
    float angle = 90, angleVariance = 0;  // degrees, 90 is up
    float gravityX = 0, gravityY = 0;
    float sourcePositionVarianceX = 0, sourcePositionVarianceY = 0;
    float startParticleSize = 16, startParticleSizeVariance = 0, finishParticleSize = 16;
    Colour startColour, startColourVariance{0, 0, 0, 0}, finishColour{1, 1, 1, 0};
    int emitterType = 0;  // 0 = gravity (the only kind we simulate)
    std::string textureFileName;
};

// The largest pool a description may ask for.
constexpr int kMaxParticles = 5000;

// Reads a description file; false (with `error` set) if it cannot be read or parsed, if it has no
// maxParticles, or if maxParticles lies outside 0..kMaxParticles or emitterType is neither 0 nor
// 1. Any other number outside the range the simulation is made for (colours 0..1, sizes 0..4096,
// speeds and distances within 100000, times within an hour, ...) is clamped into it, and `note`
// says so in one line (empty when nothing was clamped).
bool loadParticleConfig(const std::string& path, ParticleConfig& out, std::string* error = nullptr,
                        std::string* note = nullptr);
// The same for a description held in memory.
bool parseParticleConfig(const void* text, size_t size, ParticleConfig& out,
                         std::string* error = nullptr, std::string* note = nullptr);

struct Particle {
    Vec2 position;
    Vec2 velocity;
    Colour colour, colourDelta;
    float size = 0, sizeDelta = 0;
    float timeToLive = 0;
};

class Emitter : public Node {
  public:
    explicit Emitter(const ParticleConfig& config, const std::string& fileName);
    // Reads the description file by name from the asset folder.
    static std::unique_ptr<Emitter> create(const std::string& fileName);

    void update(double dt) override;

    const ParticleConfig& config() const { return config_; }
    const std::string& fileName() const { return fileName_; }
    const Picture* texture() const { return texture_; }
    bool isEmitting() const { return emitting_; }
    int liveCount() const { return live_; }
    const Particle* particles() const { return pool_.data(); }

    // The seed of emitters made from now on (the n-th emitter gets seed + n).
    static void setSeed(uint64_t seed);

  private:
    void emitOne();
    float random11();

    ParticleConfig config_;
    std::string fileName_;
    const Picture* texture_ = nullptr;
    std::vector<Particle> pool_;
    int live_ = 0;
    double age_ = 0;
    double emitCarry_ = 0;
    bool emitting_ = true;
    uint64_t rng_ = 0;
};

}  // namespace engine
