#include "engine/particles.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <pugixml.hpp>

#include "engine/log.hpp"
#include "engine/pictures.hpp"

namespace engine {
namespace {

uint64_t& seedBase() {
    static uint64_t seed = 1;
    return seed;
}
uint64_t& emitterCounter() {
    static uint64_t n = 0;
    return n;
}

struct FloatKey {
    const char* name;
    float ParticleConfig::*field;
};

const FloatKey kFloatKeys[] = {
    {"duration", &ParticleConfig::duration},
    {"emissionRate", &ParticleConfig::emissionRate},
    {"particleLifespan", &ParticleConfig::particleLifespan},
    {"particleLifespanVariance", &ParticleConfig::particleLifespanVariance},
    {"speed", &ParticleConfig::speed},
    {"speedVariance", &ParticleConfig::speedVariance},
    {"angle", &ParticleConfig::angle},
    {"angleVariance", &ParticleConfig::angleVariance},
    {"gravityx", &ParticleConfig::gravityX},
    {"gravityy", &ParticleConfig::gravityY},
    {"sourcePositionVariancex", &ParticleConfig::sourcePositionVarianceX},
    {"sourcePositionVariancey", &ParticleConfig::sourcePositionVarianceY},
    {"startParticleSize", &ParticleConfig::startParticleSize},
    {"startParticleSizeVariance", &ParticleConfig::startParticleSizeVariance},
    {"finishParticleSize", &ParticleConfig::finishParticleSize},
};

struct ColourKey {
    const char* prefix;
    Colour ParticleConfig::*field;
};

const ColourKey kColourKeys[] = {
    {"startColor", &ParticleConfig::startColour},
    {"startColorVariance", &ParticleConfig::startColourVariance},
    {"finishColor", &ParticleConfig::finishColour},
};

bool setColourChannel(ParticleConfig& c, const std::string& key, float value) {
    static const char* channels[] = {"Red", "Green", "Blue", "Alpha"};
    for (const ColourKey& ck : kColourKeys) {
        for (int i = 0; i < 4; ++i) {
            if (key == std::string(ck.prefix) + channels[i]) {
                Colour& col = c.*(ck.field);
                float* parts[] = {&col.r, &col.g, &col.b, &col.a};
                *parts[i] = value;
                return true;
            }
        }
    }
    return false;
}

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

bool loadParticleConfig(const std::string& path, ParticleConfig& out, std::string* error) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(path.c_str());
    if (!parsed) return fail(error, parsed.description());
    const pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) return fail(error, "no <plist><dict> at the top");
    ParticleConfig c;
    bool sawMax = false;
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        const pugi::xml_node value = key.next_sibling();
        if (!value) return fail(error, std::string("key ") + key.text().get() + " has no value");
        const std::string name = key.text().get();
        const std::string kind = value.name();
        if (name == "textureFileName") {
            c.textureFileName = value.text().get();
            continue;
        }
        if (kind != "real" && kind != "integer") continue;  // keys we do not use
        const float v = value.text().as_float();
        if (!std::isfinite(v)) return fail(error, "key " + name + " is not a number");
        if (name == "maxParticles") {
            c.maxParticles = int(v);
            sawMax = true;
        } else if (name == "emitterType") {
            c.emitterType = int(v);
        } else if (!setColourChannel(c, name, v)) {
            for (const FloatKey& fk : kFloatKeys)
                if (name == fk.name) c.*(fk.field) = v;
        }
    }
    if (!sawMax) return fail(error, "no maxParticles");
    if (c.maxParticles < 0 || c.maxParticles > 5000)
        return fail(error, "maxParticles out of range");
    out = c;
    return true;
}

void Emitter::setSeed(uint64_t seed) {
    seedBase() = seed;
    emitterCounter() = 0;
}

Emitter::Emitter(const ParticleConfig& config, const std::string& fileName)
    : config_(config), fileName_(fileName) {
    setIgnoresAnchor(true);
    pool_.resize(size_t(config_.maxParticles));
    if (!config_.textureFileName.empty()) texture_ = pictures().get(config_.textureFileName);
    rng_ = (seedBase() + ++emitterCounter()) * 0x9E3779B97F4A7C15ull | 1;
    emitting_ = config_.maxParticles > 0;
}

std::unique_ptr<Emitter> Emitter::create(const std::string& fileName) {
    ParticleConfig config;
    std::string error;
    if (!loadParticleConfig(assetPath(fileName), config, &error)) {
        log("particle file \"%s\" could not be read (%s); it will emit nothing", fileName.c_str(),
            error.c_str());
        config = ParticleConfig{};
    }
    return std::make_unique<Emitter>(config, fileName);
}

float Emitter::random11() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 7;
    rng_ ^= rng_ << 17;
    return float(double(rng_ >> 11) / double(1ull << 53)) * 2.0f - 1.0f;
}

void Emitter::emitOne() {
    if (live_ >= int(pool_.size())) return;
    Particle& p = pool_[size_t(live_++)];
    const ParticleConfig& c = config_;
    p.position = position() + Vec2{c.sourcePositionVarianceX * random11(),
                                   c.sourcePositionVarianceY * random11()} *
                                  scaleX();
    const float angle = (c.angle + c.angleVariance * random11()) * float(std::numbers::pi) / 180.0f;
    const float speed = (c.speed + c.speedVariance * random11()) * scaleX();
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    p.timeToLive = std::max(0.05f, c.particleLifespan + c.particleLifespanVariance * random11());
    p.colour = {c.startColour.r + c.startColourVariance.r * random11(),
                c.startColour.g + c.startColourVariance.g * random11(),
                c.startColour.b + c.startColourVariance.b * random11(),
                c.startColour.a + c.startColourVariance.a * random11()};
    p.colourDelta = {(c.finishColour.r - p.colour.r) / p.timeToLive,
                     (c.finishColour.g - p.colour.g) / p.timeToLive,
                     (c.finishColour.b - p.colour.b) / p.timeToLive,
                     (c.finishColour.a - p.colour.a) / p.timeToLive};
    p.size =
        std::max(0.0f, c.startParticleSize + c.startParticleSizeVariance * random11()) * scaleX();
    p.sizeDelta = (c.finishParticleSize * scaleX() - p.size) / p.timeToLive;
}

void Emitter::update(double dt) {
    const float fdt = float(dt);
    if (emitting_) {
        const float rate = config_.emissionRate > 0 ? config_.emissionRate
                                                    : float(config_.maxParticles) /
                                                          std::max(0.05f, config_.particleLifespan);
        // Never owe more particles than the pool holds (a long step after a stall).
        emitCarry_ = std::min(emitCarry_ + rate * dt, double(pool_.size()) + 1.0);
        while (emitCarry_ >= 1.0) {
            emitCarry_ -= 1.0;
            emitOne();
        }
        age_ += dt;
        if (config_.duration >= 0 && age_ >= config_.duration) emitting_ = false;
    }
    for (int i = 0; i < live_;) {
        Particle& p = pool_[size_t(i)];
        p.timeToLive -= fdt;
        if (p.timeToLive <= 0) {
            p = pool_[size_t(--live_)];
            continue;
        }
        p.velocity = p.velocity + Vec2{config_.gravityX, config_.gravityY} * (fdt * scaleX());
        p.position = p.position + p.velocity * fdt;
        p.colour = {p.colour.r + p.colourDelta.r * fdt, p.colour.g + p.colourDelta.g * fdt,
                    p.colour.b + p.colourDelta.b * fdt, p.colour.a + p.colourDelta.a * fdt};
        p.size = std::max(0.0f, p.size + p.sizeDelta * fdt);
        ++i;
    }
}

}  // namespace engine
