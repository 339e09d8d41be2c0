// Monkey: a seeded random child that plays the whole game through the harness.
//
// It launches the game as the platform does and then, one event at a time: touches that begin,
// move, end or get cancelled at random design points (mostly on what is on screen: enabled
// buttons first, then small pictures such as tools, close buttons and targets, found by walking
// the running scene's visible nodes), a second finger now and then, the back key and other keys,
// trips to the background and back, and frames stepped. On a level's first settled frame it
// may take the level's autoplay script as a guide, mixing in none, a few or many of its own
// events, so it gets deep into every level that has a script (and to its popup); on the level
// select it may page to a level picked at random and open it, so the last pages get their turn
// too. A guide that gets stuck is dropped.
//
// Now and then, with a finger down in the middle of a scrub or a spray (its looping sound on), it
// leaves the level at once: the back key, or the settings column's restart or home as a second
// finger would press them.
//
// As it plays it checks:
//   - no touch is left active after its end or cancel;
//   - no looping sound outlives its screen: none sounds during a fade to the next one, and none
//     begun on an earlier screen is still on when the next settles;
//   - every fade ends (within five seconds of game time);
//   - the back key leaves every level until its level-complete popup shows;
//   - the live heap at each settled new screen stays bounded (twice the most seen over the
//     first screens, plus 1 MiB).
// The first broken check stops the run; failure() says which, at which event, with the last
// events. The same seed plays the same game.
//
//   test::Monkey monkey(7);
//   monkey.run(20000);
//   EXPECT_EQ(monkey.failure(), "");
//   std::cout << monkey.report();
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.hpp"
#include "support/harness.hpp"

namespace game {
class Autoplay;
class LevelFrame;
class LevelScreen;
}  // namespace game

namespace test {

struct MonkeyFigures {
    uint64_t events = 0;
    uint64_t frames = 0;
    uint64_t touches = 0;  // touches begun by the primary finger
    uint64_t backKeys = 0;
    uint64_t backgrounds = 0;
    uint64_t leftMidLoop = 0;    // levels left by back, restart or home with a loop sounding
    uint64_t screenChanges = 0;  // settled arrivals of a new screen
    uint64_t guidedFrames = 0;   // frames an autoplay script led
    std::map<std::string, uint64_t> screens;  // arrivals per screen class
    std::map<int, uint64_t> levelsCompleted;  // level-complete popups per level
    std::map<int, size_t> deepestGuide;       // the furthest script step reached per level
    std::map<int, size_t> guideLength;        // the steps of a script played to its end
    size_t peakHeapBytes = 0;                 // live heap, highest seen at a settled screen
};

class Monkey {
  public:
    explicit Monkey(uint64_t seed);
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // Plays `events` more events (or until a check fails).
    void run(uint64_t events);

    const MonkeyFigures& figures() const { return figures_; }
    // Empty while every check holds.
    const std::string& failure() const { return failure_; }
    // The figures as a few lines of text.
    std::string report() const;

  private:
    struct Target {
        engine::Vec2 centre;
        float halfWidth, halfHeight;
        double weight;
    };

    void event();
    void touchEvent();
    void beginTouch();
    void moveTouch();
    void endTouch(bool cancel);
    void secondFinger();
    void backKey();
    void leaveMidLoop();
    void otherKey();
    void toBackground();
    void toForeground();
    void steps(int frames);
    void stepOnce();
    void afterStep();
    void guideStep();
    void leadToALevel(const game::LevelScreen& select, const void* scene);

    void collectTargets();
    void collect(const engine::Node& node, float opacity);
    engine::Vec2 somewhere();
    engine::Vec2 aimAt(const Target& t);
    const Target* pickTarget();

    double uniform();  // [0, 1)
    int below(int n);  // [0, n)
    bool chance(double p) { return uniform() < p; }

    void note(const std::string& what);
    void fail(const std::string& why);

    class LoopWatch;

    Harness harness_;
    LoopWatch* loops_ = nullptr;  // the audio backend while the monkey lives
    uint64_t rng_;
    MonkeyFigures figures_;
    std::string failure_;
    std::deque<std::string> recent_;

    std::vector<Target> targets_;
    bool down_ = false;    // the primary finger (touch 0)
    engine::Vec2 finger_;  // where it is
    engine::Vec2 goal_;    // where its moves head
    bool background_ = false;

    double fadeSeconds_ = 0;  // game time the fade under way has run
    const void* settledScene_ = nullptr;
    const void* completedScene_ = nullptr;
    size_t baselineHeap_ = 0;

    std::unique_ptr<game::Autoplay> guide_;
    int guidedLevel_ = 0;
    const void* guidedScene_ = nullptr;
    double mischief_ = 0;  // the share of the monkey's own events while a guide leads
};

// Seeds from a comma list ("1,2,3"); `fallback` when the text is empty or has no number.
std::vector<uint64_t> parseSeeds(const char* text, std::vector<uint64_t> fallback);

}  // namespace test
