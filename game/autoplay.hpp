// Autoplay: a scripted child that plays the game through the real touch path.
//
// A script is a queue of steps. Each frame, before the director steps, the current step runs
// once; it returns true when it is finished and the next step starts on the following frame.
// Touches go in through engine::events() at design points, exactly as a finger's would, so
// drags are many small moves and taps are a began and an ended. Each step has a description
// and the scope it was appended under (setScope, e.g. "level 1"); a stuck run prints
// waitingFor(), which reads "<scope> stuck: <what>" ("level 1 stuck: the comb popup's close
// button"). Waits count the dt handed to update(), never wall time.
//
//   Autoplay play;
//   play.tap({384, 400}, "the play button");
//   play.waitUntil("the level select", [] { return screenIs<LevelScreen>(); });
//   play.drag({100, 900}, {400, 500}, 30, "comb over the dog");
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/geometry.hpp"

namespace game {

class Autoplay {
  public:
    using Step = std::function<bool()>;

    // Appends a step that runs every frame until it returns true.
    void then(std::string what, Step step);
    // Names the part of the run the steps appended from now on belong to ("shell", "level 2").
    void setScope(std::string scope);

    // Convenience steps (each one appended to the queue).
    void tap(engine::Vec2 design, std::string what);
    // Touch down at `from`, `moves` evenly spaced moves to `to` (one per frame), then up.
    void drag(engine::Vec2 from, engine::Vec2 to, int moves, std::string what);
    // Touch down at the first point, moves along every leg, up at the last point.
    void dragPath(const std::vector<engine::Vec2>& points, int movesPerLeg, std::string what);
    // Touch down where `where()` says at the moment the step runs (for moving targets).
    void tapAt(std::function<engine::Vec2()> where, std::string what);
    void wait(double seconds, std::string what = "time to pass");
    void waitUntil(std::string what, std::function<bool()> condition, double timeoutSeconds = 30.0);
    void backKey(std::string what = "the back key");
    // Prints a line on standard output when reached (e.g. "level 1 complete").
    void say(std::string line);
    // Asks for a screenshot named `name` (no extension) when reached; does nothing unless the
    // program installed a screenshot hook (--screenshots DIR).
    void screenshot(std::string name);
    static void setScreenshotHook(std::function<void(const std::string& name)> hook);

    // Runs one frame's worth of the script. False once a wait timed out.
    bool update(double dt);
    bool finished() const { return next_ >= steps_.size(); }
    bool stuck() const { return stuck_; }
    // The line to print for the step in progress: "<scope> stuck: <what>" (empty when done).
    const std::string& waitingFor() const;
    size_t stepsDone() const { return next_; }
    void clear();

  private:
    // A step sees the simulated seconds it has been running before this frame.
    using TimedStep = std::function<bool(double elapsed)>;
    struct Entry {
        std::string stuckLine;  // "<scope> stuck: <what>"
        TimedStep step;
        double timeout = 0;  // seconds of simulated time; 0 for none
    };
    void append(std::string what, TimedStep step, double timeout = 0);

    std::vector<Entry> steps_;
    std::string scope_ = "autoplay";
    size_t next_ = 0;
    double elapsed_ = 0;
    bool stuck_ = false;
};

// The steps that play level `number` from its first frame on screen (its fade over) until its
// level-complete popup shows. The caller gets to the level before and leaves it after.
// Returns false for a level that has no script yet.
bool appendLevelScript(Autoplay& play, int number);

// The whole run from the main menu: the shell (play, page right to 5 and back to 1, home, play
// again), then each level of `levels` in turn: into it from the level select, its script,
// "level N complete" when its popup shows, and back out to the level select.
void appendFullScript(Autoplay& play, const std::vector<int>& levels);

}  // namespace game
