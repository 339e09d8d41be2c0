/*
 * Turns a property list into a ParticleConfig and runs it as a fixed pool of particles. Both load
 * functions parse with pugixml and pass the tree to readDocument, which works on its own config
 * and hands it over only when the whole list is accepted. Emitter::create builds an emitter even
 * when that fails, from a default config whose pool of 0 keeps it idle. From then on update() does
 * the work: it spawns through emitOne(), then ages the live particles, which fill the first live_
 * slots of the pool. The seed base and the emitter counter are shared by the process, so a run
 * repeats only if emitters are constructed in the same order.
 */
#include "engine/particles.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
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
// Emitters constructed since the last setSeed(). The constructor increments it before use, so the
// first one counts as 1.
uint64_t& emitterCounter() {
    static uint64_t n = 0;
    return n;
}

// Every number a file may give, with the range the simulation is made for. A number outside its
// range is clamped to it (one log line per file); the pool size is the exception: one outside
// 0..kMaxParticles rejects the file, since it says how much memory to take.
struct FloatKey {
    const char* name;
    float ParticleConfig::*field;
    float lowest, highest;
};

constexpr float kFar = 100000;    // design units (or per second): a hundred screens and more
constexpr float kLongest = 3600;  // seconds

// Variance limits are symmetric because a variance is multiplied by a draw from -1 to 1, so its
// sign only mirrors the spread. A duration below -1 becomes -1, which still means endless.
const FloatKey kFloatKeys[] = {
    {"duration", &ParticleConfig::duration, -1, kLongest},
    {"emissionRate", &ParticleConfig::emissionRate, 0, 100000},
    {"particleLifespan", &ParticleConfig::particleLifespan, 0, kLongest},
    {"particleLifespanVariance", &ParticleConfig::particleLifespanVariance, -kLongest, kLongest},
    {"speed", &ParticleConfig::speed, -kFar, kFar},
    {"speedVariance", &ParticleConfig::speedVariance, -kFar, kFar},
    {"angle", &ParticleConfig::angle, -3600, 3600},
    {"angleVariance", &ParticleConfig::angleVariance, -3600, 3600},
    {"gravityx", &ParticleConfig::gravityX, -kFar, kFar},
    {"gravityy", &ParticleConfig::gravityY, -kFar, kFar},
    {"sourcePositionVariancex", &ParticleConfig::sourcePositionVarianceX, -kFar, kFar},
    {"sourcePositionVariancey", &ParticleConfig::sourcePositionVarianceY, -kFar, kFar},
    {"startParticleSize", &ParticleConfig::startParticleSize, 0, 4096},
    {"startParticleSizeVariance", &ParticleConfig::startParticleSizeVariance, -4096, 4096},
    {"finishParticleSize", &ParticleConfig::finishParticleSize, 0, 4096},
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

// The colour channel a key names, or null.
float* colourChannel(ParticleConfig& c, const std::string& key) {
    static const char* channels[] = {"Red", "Green", "Blue", "Alpha"};
    for (const ColourKey& ck : kColourKeys) {
        // "startColor" is also a prefix of "startColorVariance", so "startColorVarianceRed" passes
        // this test on the first entry. No channel matches there and the search goes on to the
        // next entry, which is why the full name is compared below.
        if (key.rfind(ck.prefix, 0) != 0) continue;
        for (int i = 0; i < 4; ++i) {
            if (key == std::string(ck.prefix) + channels[i]) {
                Colour& col = c.*(ck.field);
                float* parts[] = {&col.r, &col.g, &col.b, &col.a};
                return parts[i];
            }
        }
    }
    return nullptr;
}

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Counts the numbers clamped and describes the first.
struct Clamps {
    int count = 0;
    std::string first;

    float apply(const std::string& name, float v, float lowest, float highest) {
        const float kept = std::clamp(v, lowest, highest);
        // The count goes up only when the value changed, so the text is written for the first
        // clamp alone: a speed of 200000 gives "speed 200000 is out of range, clamped to 100000".
        if (kept != v && count++ == 0) {
            char text[160];
            std::snprintf(text, sizeof text, "%s %g is out of range, clamped to %g", name.c_str(),
                          double(v), double(kept));
            first = text;
        }
        return kept;
    }
    // Empty when nothing was clamped, which create() takes as nothing to log. Three clamps give
    // the first text plus "(and 2 more)".
    std::string describe() const {
        if (count <= 1) return first;
        return first + " (and " + std::to_string(count - 1) + " more)";
    }
};

bool readDocument(const pugi::xml_document& doc, ParticleConfig& out, std::string* error,
                  std::string* note) {
    // pugixml returns a null node for a missing child and lets it be queried further, so one test
    // covers both levels.
    const pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) return fail(error, "no <plist><dict> at the top");
    ParticleConfig c;
    Clamps clamps;
    bool sawMax = false;
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        const pugi::xml_node value = key.next_sibling();
        if (!value) return fail(error, std::string("key ") + key.text().get() + " has no value");
        const std::string name = key.text().get();
        const std::string kind = value.name();
        // Taken before the test on the value's kind, which would skip it as neither real nor
        // integer.
        if (name == "textureFileName") {
            c.textureFileName = value.text().get();
            continue;
        }
        if (kind != "real" && kind != "integer") continue;  // keys we do not use
        const float v = value.text().as_float();
        // A number too large for a float, such as 1e999, arrives as infinity and rejects the file
        // here, so the clamps below see finite values.
        if (!std::isfinite(v)) return fail(error, "key " + name + " is not a number");
        // Range checks come before any conversion to int: a float beyond int's range has no int.
        if (name == "maxParticles") {
            if (!(v >= 0 && v <= float(kMaxParticles)))
                return fail(error, "maxParticles out of range");
            c.maxParticles = int(v);
            sawMax = true;
        } else if (name == "emitterType") {
            if (v != 0 && v != 1) return fail(error, "emitterType is neither 0 nor 1");
            c.emitterType = int(v);
        } else if (float* channel = colourChannel(c, name)) {
            *channel = clamps.apply(name, v, 0, 1);
        } else {
            // A name that is not in the table is ignored. If a key occurs twice, the later value
            // stands.
            for (const FloatKey& fk : kFloatKeys)
                if (name == fk.name) c.*(fk.field) = clamps.apply(name, v, fk.lowest, fk.highest);
        }
    }
    if (!sawMax) return fail(error, "no maxParticles");
    if (note) *note = clamps.describe();
    // The single write to the caller's config, so a rejected file leaves it as it was.
    out = c;
    return true;
}

}  // namespace

bool loadParticleConfig(const std::string& path, ParticleConfig& out, std::string* error,
                        std::string* note) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(path.c_str());
    if (!parsed) return fail(error, parsed.description());
    return readDocument(doc, out, error, note);
}

bool parseParticleConfig(const void* text, size_t size, ParticleConfig& out, std::string* error,
                         std::string* note) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(text, size);
    if (!parsed) return fail(error, parsed.description());
    return readDocument(doc, out, error, note);
}

// Emitters that already exist keep their own generator state; only later ones are affected.
void Emitter::setSeed(uint64_t seed) {
    seedBase() = seed;
    emitterCounter() = 0;
}

Emitter::Emitter(const ParticleConfig& config, const std::string& fileName)
    : config_(config), fileName_(fileName) {
    setIgnoresAnchor(true);
    // A config built in code has not been through readDocument, so the limit is applied again
    // before it sizes the pool.
    config_.maxParticles = std::clamp(config_.maxParticles, 0, kMaxParticles);
    pool_.resize(size_t(config_.maxParticles));
    if (!config_.textureFileName.empty()) texture_ = pictures().get(config_.textureFileName);
    // The multiplication spreads neighbouring seeds apart. Setting the lowest bit keeps the state
    // from being 0, where the shifts in random11() would stay for ever.
    rng_ = (seedBase() + ++emitterCounter()) * 0x9E3779B97F4A7C15ull | 1;
    emitting_ = config_.maxParticles > 0;
}

std::unique_ptr<Emitter> Emitter::create(const std::string& fileName) {
    ParticleConfig config;
    std::string error, note;
    if (!loadParticleConfig(assetPath(fileName), config, &error, &note)) {
        log("particle file \"%s\" could not be read (%s); it will emit nothing", fileName.c_str(),
            error.c_str());
        assetFault("particle file", fileName, error + "; it emits nothing");
        config = ParticleConfig{};
    } else if (!note.empty()) {
        log("particle file \"%s\": %s", fileName.c_str(), note.c_str());
        assetFault("particle file", fileName, note);
    }
    return std::make_unique<Emitter>(config, fileName);
}

// One xorshift step, giving a number from -1 to 1. The top 53 bits fit a double exactly; rounding
// to float can lift the highest draws to exactly 1.
float Emitter::random11() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 7;
    rng_ ^= rng_ << 17;
    return float(double(rng_ >> 11) / double(1ull << 53)) * 2.0f - 1.0f;
}

void Emitter::emitOne() {
    // With the pool full the particle is dropped, not postponed: update() has already taken it off
    // the carry.
    if (live_ >= int(pool_.size())) return;
    Particle& p = pool_[size_t(live_++)];
    const ParticleConfig& c = config_;
    // Braced lists evaluate left to right, so the draws come in a fixed order. Adding, removing or
    // moving one changes what follows for the same seed. Position and scale are read at birth, so
    // moving the emitter later does not drag the particle along.
    p.position = position() + Vec2{c.sourcePositionVarianceX * random11(),
                                   c.sourcePositionVarianceY * random11()} *
                                  scaleX();
    const float angle = (c.angle + c.angleVariance * random11()) * float(std::numbers::pi) / 180.0f;
    const float speed = (c.speed + c.speedVariance * random11()) * scaleX();
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    // The floor keeps the divisions below away from zero and negative lives: lifespan 1, variance
    // 2 and a draw of -0.9 would give -0.8, and become 0.05.
    p.timeToLive = std::max(0.05f, c.particleLifespan + c.particleLifespanVariance * random11());
    p.colour = {c.startColour.r + c.startColourVariance.r * random11(),
                c.startColour.g + c.startColourVariance.g * random11(),
                c.startColour.b + c.startColourVariance.b * random11(),
                c.startColour.a + c.startColourVariance.a * random11()};
    // Change per second that brings each channel to its finish value as the life runs out: alpha
    // going from 1 to 0 over 2 seconds changes by -0.5.
    p.colourDelta = {(c.finishColour.r - p.colour.r) / p.timeToLive,
                     (c.finishColour.g - p.colour.g) / p.timeToLive,
                     (c.finishColour.b - p.colour.b) / p.timeToLive,
                     (c.finishColour.a - p.colour.a) / p.timeToLive};
    p.size =
        std::max(0.0f, c.startParticleSize + c.startParticleSizeVariance * random11()) * scaleX();
    // p.size is already scaled, so the finish size must be too. From 16 to 0 at scale 2 over 4
    // seconds this is (0 - 32) / 4 = -8.
    p.sizeDelta = (c.finishParticleSize * scaleX() - p.size) / p.timeToLive;
}

void Emitter::update(double dt) {
    const float fdt = float(dt);
    if (emitting_) {
        // Without a rate, the pool is spread over one lifespan: 100 particles living 2 seconds
        // give 50 per second.
        const float rate = config_.emissionRate > 0 ? config_.emissionRate
                                                    : float(config_.maxParticles) /
                                                          std::max(0.05f, config_.particleLifespan);
        // Never owe more particles than the pool holds (a long step after a stall).
        emitCarry_ = std::min(emitCarry_ + rate * dt, double(pool_.size()) + 1.0);
        // The fraction stays for the next frame. At 50 per second and 1/60 second steps, the first
        // frame owes 0.83 and emits none; the second owes 1.67, emits one and keeps 0.67.
        while (emitCarry_ >= 1.0) {
            emitCarry_ -= 1.0;
            emitOne();
        }
        age_ += dt;
        // Tested after emission, so a duration of 0 still emits during one update. A negative
        // duration never ends.
        if (config_.duration >= 0 && age_ >= config_.duration) emitting_ = false;
    }
    // Covers particles born in this same update as well, so they take a full step at once.
    for (int i = 0; i < live_;) {
        Particle& p = pool_[size_t(i)];
        p.timeToLive -= fdt;
        if (p.timeToLive <= 0) {
            // The last live particle fills the gap and i stays put, so the moved one is stepped
            // next. This keeps the live range unbroken but not in order of birth.
            p = pool_[size_t(--live_)];
            continue;
        }
        // Velocity changes before position, so this step's gravity already counts in the move.
        // Swapping the two lines would alter every path.
        p.velocity = p.velocity + Vec2{config_.gravityX, config_.gravityY} * (fdt * scaleX());
        p.position = p.position + p.velocity * fdt;
        p.colour = {p.colour.r + p.colourDelta.r * fdt, p.colour.g + p.colourDelta.g * fdt,
                    p.colour.b + p.colourDelta.b * fdt, p.colour.a + p.colourDelta.a * fdt};
        p.size = std::max(0.0f, p.size + p.sizeDelta * fdt);
        ++i;
    }
}

}  // namespace engine
