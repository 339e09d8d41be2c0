// Particle emitters: description files, the box that is only the emitter's point, emitters that
// never leave on their own, fixed pools and seeded runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/action.hpp"
#include "engine/log.hpp"
#include "engine/particles.hpp"
#include "support/engine_fixture.hpp"
#include "support/temp_folder.hpp"

using engine::Rect;
using engine::Vec2;
using test::EngineTest;

namespace {

// Wraps `body` in the smallest property list the tests need: one dictionary holding the key and
// value elements as given. Nothing is escaped, so `body` must already be well-formed XML. The
// malformed cases write their text directly instead.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
           "</dict></plist>\n";
}

// A short emitter: it gives out particles for 0.2 seconds and each lives 0.5, so all of them are
// gone 0.7 seconds after the start. The values checked when the keys are read come from here. The
// missing-texture test finds the picture's name in this text and swaps it, so the name must stay
// in it.
const char* kBurst =
    "<key>maxParticles</key><integer>40</integer>"
    "<key>duration</key><real>0.2</real>"
    "<key>particleLifespan</key><real>0.5</real>"
    "<key>speed</key><real>120</real><key>speedVariance</key><real>30</real>"
    "<key>angle</key><real>90</real><key>angleVariance</key><real>180</real>"
    "<key>gravityx</key><real>0</real><key>gravityy</key><real>-50</real>"
    "<key>startColorRed</key><real>1</real><key>startColorAlpha</key><real>0.5</real>"
    "<key>finishColorBlue</key><real>0.25</real>"
    "<key>startParticleSize</key><real>12</real><key>finishParticleSize</key><real>4</real>"
    "<key>emitterType</key><integer>0</integer>"
    "<key>textureFileName</key><string>engine_test_spark.png</string>";

// A duration of -1 means the emitter has no end. It gives no emission rate: the tests count on 30
// a second, from 30 particles that each live one second. Changing the pool or the lifespan here
// shifts the counts expected in the pool and stall tests.
const char* kForever =
    "<key>maxParticles</key><integer>30</integer>"
    "<key>duration</key><real>-1</real>"
    "<key>particleLifespan</key><real>1</real>"
    "<key>speed</key><real>200</real><key>angleVariance</key><real>180</real>";

// A folder of description files used as the asset root for one test.
class Particles : public EngineTest {
  protected:
    // The old asset root is saved before it is replaced, and both descriptions are written before
    // a test body runs, so a test can name them without a folder. The frame size goes to the base
    // first, which lets a derived fixture choose another shape.
    explicit Particles(engine::Size framePx = {768, 1024}) : EngineTest(framePx) {
        previousRoot_ = engine::assetRoot();
        engine::setAssetRoot(folder_.string());
        write("burst.plist", plist(kBurst));
        write("forever.plist", plist(kForever));
    }
    // This body runs before `folder_` is destroyed, so the asset root never points at a folder
    // that has already been deleted.
    ~Particles() override { engine::setAssetRoot(previousRoot_); }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // an emitter reads it. Writing the same name again replaces the old text, which the loops that
    // reuse one file name depend on.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / name) << text;
    }
    // The layer takes the new emitter as a child. The pointer returned is for use while the node
    // stays in the layer, and is not to be used after removeFromParent().
    engine::Emitter* add(const std::string& file, Vec2 at = {300, 400}, int z = 0) {
        auto* e = layer->addChild(engine::Emitter::create(file), z);
        e->setPosition(at);
        return e;
    }

    test::TempFolder folder_{"particles"};
    std::string previousRoot_;
};

}  // namespace

// Reads the file by its full path, without an emitter or the asset root, so a failure here is one
// of reading and not of finding the file.
TEST_F(Particles, TheKeysOfAPropertyListAreRead) {
    engine::ParticleConfig c;
    std::string error;
    ASSERT_TRUE(engine::loadParticleConfig((folder_ / "burst.plist").string(), c, &error)) << error;
    EXPECT_EQ(c.maxParticles, 40);
    EXPECT_FLOAT_EQ(c.duration, 0.2f);
    EXPECT_FLOAT_EQ(c.particleLifespan, 0.5f);
    EXPECT_FLOAT_EQ(c.speed, 120);
    EXPECT_FLOAT_EQ(c.speedVariance, 30);
    EXPECT_FLOAT_EQ(c.angleVariance, 180);
    EXPECT_FLOAT_EQ(c.gravityY, -50);
    EXPECT_FLOAT_EQ(c.startColour.r, 1);
    EXPECT_FLOAT_EQ(c.startColour.a, 0.5f);
    EXPECT_FLOAT_EQ(c.finishColour.b, 0.25f);
    EXPECT_FLOAT_EQ(c.startParticleSize, 12);
    EXPECT_FLOAT_EQ(c.finishParticleSize, 4);
    EXPECT_EQ(c.textureFileName, "engine_test_spark.png");
}

// One file that must be refused. Each row has its own name, because the message checked for it
// contains that name.
struct BadFile {
    const char* name;
    const char* text;  // null: no file at all
};

// Covers files that are absent, not XML, without a dictionary or maxParticles, or with a number
// that cannot be used. Each must cost one log line and one fault, and still give a node that can
// be positioned and stepped.
TEST_F(Particles, AMalformedFileLogsOneLineAndEmitsNothing) {
    const BadFile cases[] = {
        {"missing.plist", nullptr},
        {"not_xml.plist", "this is not a property list <<<"},
        {"no_dict.plist", "<plist><array/></plist>"},
        {"no_max.plist", "<plist><dict><key>speed</key><real>3</real></dict></plist>"},
        {"dangling_key.plist", "<plist><dict><key>maxParticles</key></dict></plist>"},
        {"negative_max.plist",
         "<plist><dict><key>maxParticles</key><integer>-5</integer></dict></plist>"},
        {"huge_max.plist",
         "<plist><dict><key>maxParticles</key><integer>99999999</integer></dict></plist>"},
        {"nan.plist",
         "<plist><dict><key>maxParticles</key><integer>5</integer><key>speed</key><real>nan</"
         "real></dict></plist>"},
        {"empty.plist", ""},
        // Numbers beyond what an int holds, where the file gives a count or a kind.
        {"max_3e35.plist", "<plist><dict><key>maxParticles</key><real>3e35</real></dict></plist>"},
        {"type_3e35.plist",
         "<plist><dict><key>maxParticles</key><integer>5</integer><key>emitterType</key><real>"
         "3e35</real></dict></plist>"},
        {"type_7.plist",
         "<plist><dict><key>maxParticles</key><integer>5</integer><key>emitterType</key>"
         "<integer>7</integer></dict></plist>"},
    };
    for (const auto& c : cases) {
        // Only a null text skips the write, so "missing.plist" really is absent, while the empty
        // text of "empty.plist" still makes a file of no length.
        if (c.text) write(c.name, c.text);
        h.clearLog();
        // Faults add up across emitters, so without this the count of one below would hold for the
        // first row only.
        engine::forgetAssetFaults();
        auto* e = add(c.name);
        EXPECT_EQ(h.log().size(), 1u) << c.name;
        // The person running the game is told once, however many emitters use the file.
        add(c.name);
        // The log was counted after the first emitter alone. The faults are counted after the
        // second, to show that the same file is not reported twice.
        ASSERT_EQ(engine::assetFaults().size(), 1u) << c.name;
        // Finding the prefix at position 0 means the message starts with it. The reason after the
        // colon differs from row to row and is left open.
        EXPECT_EQ(
            engine::assetFaults()[0].rfind(
                "tinyvet: particle file \"" + std::string(c.name) + "\" could not be read: ", 0),
            0u)
            << engine::assetFaults()[0];
        EXPECT_FALSE(e->isEmitting()) << c.name;
        frames(60);
        EXPECT_EQ(e->liveCount(), 0) << c.name;
        EXPECT_EQ(e->boundingBox(), Rect(300, 400, 0, 0)) << c.name << ": still a working node";
    }
}

// One number outside its range, or just inside it, with the log line and the value that must come
// of it. The pointer to member lets each row pick which field of the config is checked.
struct ClampCase {
    const char* keys;  // after a 20-particle pool emitting 100 a second
    const char* line;  // the one log line, or null for none
    float engine::ParticleConfig::*field;
    float kept;
};

TEST_F(Particles, ANumberOutOfRangeIsClampedWithOneLogLineAndTheEmitterRuns) {
    using C = engine::ParticleConfig;
    // The third row has two numbers out of range: the line names the lifespan and counts the
    // other, and the field checked is that other one, so a clamp that is only counted is proved as
    // well. In the last row a speed of -99999 and a duration of 3600 are within their limits, so
    // both pass without a line.
    const ClampCase cases[] = {
        {"<key>speed</key><real>3e35</real>",
         "particle file \"f.plist\": speed 3e+35 is out of range, clamped to 100000", &C::speed,
         100000},
        {"<key>gravityy</key><real>-3e35</real>",
         "particle file \"f.plist\": gravityy -3e+35 is out of range, clamped to -100000",
         &C::gravityY, -100000},
        {"<key>particleLifespan</key><real>1e30</real><key>startParticleSize</key><real>-4</real>",
         "particle file \"f.plist\": particleLifespan 1e+30 is out of range, clamped to 3600 (and "
         "1 more)",
         &C::startParticleSize, 0},
        {"<key>duration</key><real>-50</real>",
         "particle file \"f.plist\": duration -50 is out of range, clamped to -1", &C::duration,
         -1},
        {"<key>speed</key><real>-99999</real><key>duration</key><real>3600</real>", nullptr,
         &C::speed, -99999},
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(c.keys);
        write("f.plist", plist(std::string("<key>maxParticles</key><integer>20</integer>"
                                           "<key>emissionRate</key><real>100</real>") +
                               c.keys));
        h.clearLog();
        auto* e = add("f.plist");
        // Comparing the whole log, not searching it, also fails if a second line was written.
        if (c.line) {
            EXPECT_EQ(h.log(), std::vector<std::string>{c.line});
        } else {
            EXPECT_TRUE(h.log().empty());
        }
        EXPECT_FLOAT_EQ(e->config().*(c.field), c.kept);
        EXPECT_TRUE(e->isEmitting());
        frames(30);
        EXPECT_GT(e->liveCount(), 0);
        // Takes this row's emitter away before the next row rewrites "f.plist", so one emitter
        // runs at a time.
        e->removeFromParent();
    }
}

// Unlike `error`, which goes with a refused file, `note` is filled while the load still succeeds.
// Here 5 becomes 1 and -2 becomes 0, two clamps, so the note names one and counts "1 more". The
// 0.5 is in range and is kept as it is.
TEST_F(Particles, ColourChannelsAreClampedToZeroToOne) {
    write("f.plist", plist("<key>maxParticles</key><integer>20</integer>"
                           "<key>startColorRed</key><real>5</real>"
                           "<key>finishColorAlpha</key><real>-2</real>"
                           "<key>startColorVarianceBlue</key><real>0.5</real>"));
    engine::ParticleConfig c;
    std::string error, note;
    ASSERT_TRUE(engine::loadParticleConfig((folder_ / "f.plist").string(), c, &error, &note));
    EXPECT_FLOAT_EQ(c.startColour.r, 1);
    EXPECT_FLOAT_EQ(c.finishColour.a, 0);
    EXPECT_FLOAT_EQ(c.startColourVariance.b, 0.5f);
    EXPECT_EQ(note, "startColorRed 5 is out of range, clamped to 1 (and 1 more)");
}

TEST_F(Particles, TheEmittersBoxIsThePointAtItsPositionAndNeverComesFromItsParticles) {
    auto* air = add("forever.plist", {250, 350});
    air->setScale(0.75f);
    // Three quarters of a second, less than the one second a particle lives, so there are
    // particles spread round the emitter that a wrong box could take in.
    frames(45);
    ASSERT_GT(air->liveCount(), 0) << "the particles should be flying";
    EXPECT_EQ(air->contentSize(), engine::Size(0, 0));
    EXPECT_EQ(air->boundingBox(), Rect(250, 350, 0, 0));
    // Centred on (260, 340) and 40 across, the germ's box runs from 240 to 280 and from 320 to
    // 360, so it holds the point (250, 350). intersectsRect must count a box with no width or
    // height as a hit.
    auto* germ = sprite(40, 40, {260, 340});
    EXPECT_TRUE(air->boundingBox().intersectsRect(germ->boundingBox()))
        << "a zero-size emitter hits a germ whose box holds its position";
    air->setPosition({2000, 2000});  // parked
    // No frame runs between the move and this check, so the box has to follow the position at
    // once.
    EXPECT_FALSE(air->boundingBox().intersectsRect(germ->boundingBox()));
}

TEST_F(Particles, EmittersNeverRemoveThemselves) {
    auto* burst = add("burst.plist");
    // A tenth of a second, half of the burst's duration, so it is still giving out particles. The
    // 600 frames after it are ten seconds, far beyond the 0.7 the burst needs to end and its last
    // particle to die.
    frames(6);
    EXPECT_GT(burst->liveCount(), 0);
    frames(600);
    EXPECT_FALSE(burst->isEmitting()) << "a burst stops after its own duration";
    EXPECT_EQ(burst->liveCount(), 0);
    EXPECT_EQ(burst->parent(), layer) << "but the node stays";
    burst->setPosition({10, 10});  // and is still safe to use (ASan would tell)
}

TEST_F(Particles, ThePoolNeverGrowsPastMaxParticles) {
    auto* e = add("forever.plist");
    int most = 0;
    // The count is taken after each frame, since a pool that overfilled for a moment would go
    // unseen at the end. The lower bound of 20 shows that the pool came near its limit, without
    // which the upper bound would prove little.
    for (int i = 0; i < 300; ++i) {
        frames(1);
        most = std::max(most, e->liveCount());
    }
    EXPECT_LE(most, 30);
    EXPECT_GT(most, 20);
    // At 30 a second, 1000 seconds would owe 30000 particles.
    h.step(1000.0);  // a long stall owes no flood of particles
    EXPECT_LE(e->liveCount(), 30);
}

// After a stall the emitter picks up at its own rate: what it owed during the stall is not
// poured out over the next frames.
TEST_F(Particles, AfterAStallTheNextFramesEmitAtTheFilesRate) {
    auto* e = add("forever.plist");  // 30 a second, each living a second
    frames(120);
    h.step(1000.0);
    EXPECT_EQ(e->liveCount(), 0) << "what the stall emitted lived and died within it";
    frames(10);  // a sixth of a second: five particles at 30 a second
    // The range leaves one particle either way for a fraction carried between frames. If the
    // stall's debt were still paid out, the count would go well past 6, towards the pool's 30.
    EXPECT_GE(e->liveCount(), 4);
    EXPECT_LE(e->liveCount(), 6);
}

// A burst of half a second at eight particles a second, on steps of an eighth of a second: one
// particle a step for four steps, and none on the step that starts at its end.
TEST_F(Particles, ABurstEmitsNothingOnceItsDurationIsReachedExactly) {
    // Steps of 0.125 and a duration of 0.5 are exact in binary, so four steps reach the end with
    // no rounding. A life of 100 seconds keeps every particle alive, which makes the live count
    // the number emitted so far.
    write("short.plist", plist("<key>maxParticles</key><integer>100</integer>"
                               "<key>duration</key><real>0.5</real>"
                               "<key>emissionRate</key><real>8</real>"
                               "<key>particleLifespan</key><real>100</real>"));
    auto* e = add("short.plist");
    for (int step = 1; step <= 4; ++step) {
        h.step(0.125);
        EXPECT_EQ(e->liveCount(), step);
    }
    EXPECT_FALSE(e->isEmitting());
    // Another second, in which a burst that missed its end would add eight particles.
    for (int step = 0; step < 8; ++step) h.step(0.125);
    EXPECT_EQ(e->liveCount(), 4);
}

TEST_F(Particles, MaxParticlesIsTakenAtItsLimitAndRefusedOneAbove) {
    const std::string limit = std::to_string(engine::kMaxParticles);
    const std::string above = std::to_string(engine::kMaxParticles + 1);
    for (const std::string& max : {limit, above}) {
        SCOPED_TRACE(max);
        // At 100000 a second, six frames owe about 10000 particles, and with a life of ten seconds
        // none dies before the count. The rate must itself be within range, as the log has to stay
        // empty at the limit.
        write("big.plist", plist("<key>maxParticles</key><integer>" + max +
                                 "</integer><key>duration</key><real>-1</real>"
                                 "<key>particleLifespan</key><real>10</real>"
                                 "<key>emissionRate</key><real>100000</real>"));
        engine::ParticleConfig c;
        std::string error;
        // The file is read once directly, for the config and the error text, and once through an
        // emitter, for the log and the count. The log is cleared in between, so the one line
        // expected is the emitter's.
        const bool read = engine::loadParticleConfig((folder_ / "big.plist").string(), c, &error);
        h.clearLog();
        auto* e = add("big.plist");
        frames(6);  // a pool's worth at the rate given, and more
        if (max == limit) {
            EXPECT_TRUE(read) << error;
            EXPECT_EQ(c.maxParticles, engine::kMaxParticles);
            EXPECT_TRUE(h.log().empty()) << h.log().front();
            EXPECT_EQ(e->liveCount(), engine::kMaxParticles) << "the pool fills to its limit";
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(error, "maxParticles out of range");
            EXPECT_EQ(h.log().size(), 1u);
            EXPECT_EQ(e->liveCount(), 0);
        }
    }
}

TEST_F(Particles, ASeededRunRepeatsExactly) {
    auto run = [&] {
        // The seed is shared by all emitters, not held by one, so it is set again at the start of
        // each run, before the emitter exists. Removing the emitter at the end keeps it from
        // drawing numbers during the second run.
        engine::Emitter::setSeed(7);
        auto* e = add("forever.plist", {100, 100});
        frames(40);
        // The positions are copied out because the emitter is removed before they are compared.
        // They must match exactly and in the same order, with no tolerance.
        std::vector<Vec2> at;
        for (int i = 0; i < e->liveCount(); ++i) at.push_back(e->particles()[i].position);
        e->removeFromParent();
        return at;
    };
    const auto first = run();
    const auto second = run();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

TEST_F(Particles, EmittersTakeZReorderAndUniformScaleLikeAnyNode) {
    auto* spray = add("forever.plist", {0, 0}, 3);
    sprite(10, 10, {}, 500);
    // From 3 to 550 takes the emitter past the sprite at 500, so it must now be last among the
    // layer's children.
    spray->setLocalZOrder(550);
    EXPECT_EQ(layer->children().back().get(), spray);
    spray->setScale(0.5f);
    EXPECT_EQ(spray->scaleX(), 0.5f);
    EXPECT_EQ(spray->scaleY(), 0.5f);
    spray->runAction(engine::moveTo(0.5f, {100, 0}));
    // Thirty frames are the half second the move lasts, and it must end exactly on its target.
    frames(30);
    EXPECT_EQ(spray->position(), Vec2(100, 0));
}

TEST_F(Particles, AMissingTextureLogsOnceAndTheEmitterStillRuns) {
    std::string body = kBurst;
    // The 21 is the length of "engine_test_spark.png", so the whole name is replaced. A picture
    // name used only here matters because a missing picture is logged once: a name already
    // reported would leave the log empty.
    body.replace(body.find("engine_test_spark.png"), 21, "engine_test_spark_once.png");
    write("once.plist", plist(body));
    h.clearLog();
    auto* a = add("once.plist");
    auto* b = add("once.plist");
    EXPECT_EQ(h.log().size(), 1u) << "engine_test_spark_once.png is missing, once";
    // A missing picture still gives a texture object, so an emitter need not run without one.
    ASSERT_NE(a->texture(), nullptr);
    EXPECT_EQ(a->texture(), b->texture()) << "shared, read once";
    frames(3);
    EXPECT_GT(a->liveCount(), 0);
}

// Zero is a valid pool size, unlike the -5 refused above: no log line, and an emitter that is idle
// from the start.
TEST_F(Particles, AFileWithNoParticlesToGiveIsValidAndEmitsNothingQuietly) {
    write("none.plist",
          plist("<key>maxParticles</key><integer>0</integer><key>speed</key><real>10</real>"));
    h.clearLog();
    auto* e = add("none.plist");
    EXPECT_TRUE(h.log().empty());
    EXPECT_FALSE(e->isEmitting());
    frames(60);
    EXPECT_EQ(e->liveCount(), 0);
}

// Levels scale their emitters by the frame's scaleX, and a particle's fall scales with it: at
// every frame shape it falls at the file's gravity times that scale, no faster, no slower.
class ParticlesOnAFrame : public Particles, public ::testing::WithParamInterface<engine::Size> {
  protected:
    // The parameter is already set when the fixture is constructed, so the frame has its shape
    // before the test body asks for the visible size.
    ParticlesOnAFrame() : Particles(GetParam()) {}
};

TEST_P(ParticlesOnAFrame, GravityPullsAtTheFilesRateTimesTheLevelsScale) {
    // A pool of one particle that lives 30 seconds makes particles()[0] the same particle in both
    // samples, 1.5 seconds in all. The rate of 1000 a second fills the pool on the first frame,
    // and a speed of 0 leaves gravity alone to move it.
    write("falling.plist", plist("<key>maxParticles</key><integer>1</integer>"
                                 "<key>duration</key><real>-1</real>"
                                 "<key>emissionRate</key><real>1000</real>"
                                 "<key>particleLifespan</key><real>30</real>"
                                 "<key>speed</key><real>0</real>"
                                 "<key>gravityx</key><real>30</real>"
                                 "<key>gravityy</key><real>-120</real>"));
    const float scaleX = engine::director().visibleSize().width / 768.0f;
    auto* e = add("falling.plist");
    e->setScale(scaleX);
    frames(1);
    ASSERT_EQ(e->liveCount(), 1);
    frames(29);
    // A copy, since the particle in the pool goes on changing during the next 60 frames.
    const engine::Particle early = e->particles()[0];
    frames(60);  // one second later
    const engine::Particle late = e->particles()[0];
    // The velocity gains the gravity for one second; the way fallen is its average over it.
    EXPECT_NEAR(late.velocity.y - early.velocity.y, -120 * scaleX, 0.01f);
    EXPECT_NEAR(late.velocity.x - early.velocity.x, 30 * scaleX, 0.01f);
    const float averageY = (late.velocity.y + early.velocity.y) / 2;
    // Moving in steps of a sixtieth of a second differs from the exact average by half a frame's
    // gain in velocity: at a scale of 1 that is 1, and the tolerance allows 2.
    EXPECT_NEAR(late.position.y - early.position.y, averageY, 120 * scaleX / 60);
    EXPECT_LT(late.position.y, early.position.y) << "it falls";
}

INSTANTIATE_TEST_SUITE_P(FrameShapes, ParticlesOnAFrame,
                         ::testing::Values(engine::Size{768, 1024}, engine::Size{1080, 1920},
                                           engine::Size{1536, 2048}, engine::Size{1600, 1200}),
                         [](const ::testing::TestParamInfo<engine::Size>& info) {
                             // Test names may hold only letters, digits and underscores, and a
                             // float would print with a decimal point, so the sizes are cut to
                             // whole numbers: "768x1024".
                             return std::to_string(int(info.param.width)) + "x" +
                                    std::to_string(int(info.param.height));
                         });

// Two runs of the suite side by side must never write into each other's folder.
TEST(TestFolders, EachIsNewAndGoesWithEverythingInIt) {
    // Declared outside the inner block so that the path outlives the folder and can be looked up
    // after it is gone.
    std::filesystem::path kept;
    {
        // Both are given the same name on purpose, as two runs of one test would do.
        const test::TempFolder a("particles"), b("particles");
        EXPECT_NE(a.path(), b.path());
        EXPECT_TRUE(std::filesystem::is_directory(a.path()));
        EXPECT_TRUE(std::filesystem::is_empty(b.path()));
        // With a file inside, the folder can only go if its contents are deleted with it.
        std::ofstream(a / "burst.plist") << "x";
        kept = a.path();
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}
