// The audio interface through its recording fake: fresh ids per play, pause-all that is not a
// mode, effects volume clamped, and music that resumes without restarting.
#include <gtest/gtest.h>

#include <set>

#include "engine/audio.hpp"
#include "support/harness.hpp"

using Call = engine::RecordingAudio::Call;

TEST(AudioFake, EffectIdsAreNeverReused) {
    test::Harness h;
    // A set drops duplicates, so 200 entries after 200 plays mean that no id came twice. Two files
    // take turns, so ids must differ across files as well as within one.
    std::set<engine::EffectId> ids;
    for (int i = 0; i < 200; ++i)
        ids.insert(engine::audio().playEffect(i % 2 ? "Button Tap.wav" : "Click_1.mp3"));
    EXPECT_EQ(ids.size(), 200u);
    EXPECT_EQ(ids.count(0), 0u) << "0 is never a real id";
}

// The same file is played three times, so only the id can tell the plays apart. If a later play
// were given the first loop's number, the second stop would silence it.
TEST(AudioFake, StoppingAStaleIdNeverStopsAnotherPlayOfTheSameFile) {
    test::Harness h;
    auto& a = h.audio();
    const auto loop1 = a.playEffect("Button Tap.wav", true, 1, 0, 1);
    a.stopEffect(loop1);
    const auto click = a.playEffect("Button Tap.wav", false, 1, 0, 1);
    const auto loop2 = a.playEffect("Button Tap.wav", true, 1, 0, 1);
    a.stopEffect(loop1);  // stale: nothing
    a.stopEffect(9999);   // unknown: nothing
    EXPECT_NE(click, loop1);
    // The click is sounding too but does not loop, so it is not in this list; one entry means that
    // the first loop is gone and the second untouched.
    EXPECT_EQ(a.loopsSounding(), std::vector<std::string>{"Button Tap.wav"});
    ASSERT_NE(a.effect(loop2), nullptr);
    EXPECT_TRUE(a.effect(loop2)->playing);
}

// Pausing acts on what is sounding at that moment. If it set a lasting state, the bell started
// afterwards would be silent until somebody resumed.
TEST(AudioFake, PauseAllIsNotSticky) {
    test::Harness h;
    auto& a = h.audio();
    const auto mask = a.playEffect("Mask.mp3", true, 1, 0, 1);
    a.pauseAllEffects();
    EXPECT_TRUE(a.effect(mask)->paused);
    const auto bell = a.playEffect("Shower.mp3", true, 1, 0, 1);  // a later play sounds normally
    EXPECT_FALSE(a.effect(bell)->paused);
    EXPECT_EQ(a.loopsSounding(), std::vector<std::string>{"Shower.mp3"});
    a.resumeAllEffects();
    // The resume brings the mask back and leaves the bell, which was not paused, as it was.
    EXPECT_EQ(a.loopsSounding(), (std::vector<std::string>{"Mask.mp3", "Shower.mp3"}));
}

// The range kept is 0 to 1: 5 is heard as 1 and -2 as 0, while 0.5 passes unchanged.
TEST(AudioFake, EffectsVolumeAboveOneIsFull) {
    const struct {
        float asked, heard;
    } cases[] = {{5.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {-2.0f, 0.0f}};
    for (const auto& c : cases) {
        test::Harness h;
        h.audio().setEffectsVolume(c.asked);
        EXPECT_EQ(h.audio().effectsVolume(), c.heard) << c.asked;
        // The recorder keeps the number the caller gave, 5 or -2, so a test can tell an odd
        // request from a proper one even though both sound the same.
        EXPECT_EQ(h.audio().calls().back().volume, c.asked) << "the call is recorded as made";
    }
}

TEST(AudioFake, EffectsPlayOnceAtPitchOnePanZeroGainOneByDefault) {
    test::Harness h;
    // Played through the global interface, as game code would, and read back through the harness:
    // both must reach the same recorder.
    const auto id = engine::audio().playEffect("Click_1.mp3");
    const auto& r = h.audio().calls().back();
    EXPECT_EQ(r.call, Call::PlayEffect);
    EXPECT_EQ(r.file, "Click_1.mp3");
    EXPECT_FALSE(r.loop);
    EXPECT_EQ(r.pitch, 1.0f);
    EXPECT_EQ(r.pan, 0.0f);
    EXPECT_EQ(r.gain, 1.0f);
    EXPECT_EQ(r.id, id);
}

TEST(AudioFake, MusicPausesKeepingItsTrackAndResumingAPlayingTrackChangesNothing) {
    test::Harness h;
    auto& a = h.audio();
    // With no track loaded a resume must not start one, though the call is still written down.
    a.resumeBackgroundMusic();  // nothing to resume yet
    EXPECT_FALSE(a.musicPlaying());
    a.playBackgroundMusic("news_intro.mp3", true);
    a.resumeBackgroundMusic();
    EXPECT_TRUE(a.musicPlaying());
    a.pauseBackgroundMusic();
    a.pauseBackgroundMusic();
    EXPECT_FALSE(a.musicPlaying());
    // A pause keeps the file, which is what lets the later resume go on without naming the track
    // again.
    EXPECT_EQ(a.musicFile(), "news_intro.mp3");
    a.resumeBackgroundMusic();
    EXPECT_TRUE(a.musicPlaying());
    std::vector<Call> kinds;
    for (const auto& r : a.calls()) kinds.push_back(r.call);
    // All six calls are listed, among them the resume before any track, the resume of a playing
    // one and the second pause. The list records what was asked, not what changed.
    EXPECT_EQ(kinds, (std::vector<Call>{Call::ResumeMusic, Call::PlayMusic, Call::ResumeMusic,
                                        Call::PauseMusic, Call::PauseMusic, Call::ResumeMusic}));
}

TEST(AudioFake, EachHarnessStartsWithAFreshRecorder) {
    {
        test::Harness h;
        engine::audio().playEffect("Click_1.mp3");
        EXPECT_EQ(h.audio().calls().size(), 1u);
    }
    test::Harness h;
    ASSERT_NE(engine::recordingAudio(), nullptr);
    EXPECT_TRUE(engine::recordingAudio()->calls().empty());
}

// What the program runs on headless or without a sound device: ids that are never reused, and
// nothing kept, so a long run's memory stays flat.
TEST(AudioSilent, InstallingNoBackendPutsTheSilentOneBack) {
    test::Harness h;
    // Null is not stored as the backend: the silent one takes its place, so later calls through
    // the interface still have an object to land on.
    engine::setAudio(nullptr);
    EXPECT_EQ(engine::recordingAudio(), nullptr);
    EXPECT_NE(dynamic_cast<engine::SilentAudio*>(&engine::audio()), nullptr);
    engine::Audio& a = engine::audio();
    a.playBackgroundMusic("news_intro.mp3", true);
    const engine::EffectId first = a.playEffect("Click_1.mp3");
    const engine::EffectId loop = a.playEffect("Mask.mp3", true);
    EXPECT_NE(first, 0u);
    // Ids grow and start above 0 even though nothing sounds, so code that treats 0 as no effect
    // works the same without a sound device.
    EXPECT_GT(loop, first);
    a.stopEffect(first);
    a.stopEffect(12345);  // an id never handed out
    a.pauseAllEffects();
    a.resumeAllEffects();
    a.setEffectsVolume(2.0f);
    // Still a higher id after the first effect was stopped: stopping does not free a number for
    // reuse.
    EXPECT_GT(a.playEffect("Click_1.mp3"), loop);
}
