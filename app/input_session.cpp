/*
 * Ties a play session to a recorder or a replayer through two taps: the engine's input filter, set
 * when the session is made, and the loop's hooks, wrapped by attach(). A session holds one of the
 * two, and attach() and finish() branch on recorder_, taking whatever is not a recording as a
 * replay. The order is start, attach(), the loop, finish(), then destruction. The hooks keep raw
 * pointers into the session, so it must outlive the loop.
 */
#include "app/input_session.hpp"

#include <cstdio>
#include <utility>

#include "engine/log.hpp"
#include "game/replay.hpp"

namespace app {

std::unique_ptr<InputSession> InputSession::startRecording(const std::string& path,
                                                           const engine::RecordHeader& header) {
    std::string error;
    auto recorder = engine::InputRecorder::create(path, header, error);
    if (!recorder) {
        std::fprintf(stderr, "tinyvet: %s\n", error.c_str());
        return nullptr;
    }
    std::unique_ptr<InputSession> session(new InputSession());
    session->path_ = path;
    session->recorder_ = std::move(recorder);
    engine::InputRecorder* r = session->recorder_.get();
    // Returning true lets the event go on to the game once it is noted. The raw pointer holds for
    // as long as the filter is set, since the destructor clears the filter before recorder_ is
    // destroyed.
    engine::setInputFilter([r](const engine::InputEvent& e) {
        r->input(e);
        return true;
    });
    return session;
}

std::unique_ptr<InputSession> InputSession::startReplay(const std::string& path) {
    // The whole file is checked first, a line at a time, and then read again as it plays.
    engine::InputRecording recording;
    std::string error;
    std::unique_ptr<engine::InputRecordFile> file;
    // A failed check leaves file null, so the one test below covers both a broken recording and a
    // file that does not open.
    if (engine::checkInputRecording(path, recording, error))
        file = engine::InputRecordFile::open(path, error);
    if (!file) {
        std::fprintf(stderr, "tinyvet: %s: %s\n", path.c_str(), error.c_str());
        return nullptr;
    }
    // Only a warning here, but finish() reads the same line number again and returns 1 even if the
    // replay ran to its end.
    if (recording.cutShortAtLine)
        std::fprintf(stderr,
                     "tinyvet: %s: line %d: the recording is cut short there (it has no end "
                     "line); replaying what comes before\n",
                     path.c_str(), recording.cutShortAtLine);
    std::unique_ptr<InputSession> session(new InputSession());
    session->path_ = path;
    session->replayer_ =
        std::make_unique<engine::InputReplayer>(std::move(recording), std::move(file));
    // The window's own touches, keys and trips to the background would change the session.
    engine::setInputFilter([](const engine::InputEvent&) { return false; });
    return session;
}

InputSession::~InputSession() {
    engine::setInputFilter(nullptr);
}

const engine::RecordHeader& InputSession::header() const {
    // A recording has no replayer, so it gets an empty header, static so that the returned
    // reference stays valid.
    static const engine::RecordHeader none;
    return replayer_ ? replayer_->recording().header : none;
}

// Lines printed once the window is up go through engine::notice, which reaches stderr even while
// a library's own lines are hushed on another thread.
bool InputSession::attach(engine::sdl::LoopHooks& hooks) {
    // The caller's hooks are moved out and called from inside the new ones. A hook assigned after
    // attach() would replace the session's instead of joining it.
    auto before = std::move(hooks.beforeStep);
    auto after = std::move(hooks.afterStep);
    auto done = std::move(hooks.done);
    if (recorder_) {
        engine::InputRecorder* r = recorder_.get();
        if (!r->begin(game::replayScreenName())) {
            // The hooks are still set after this; placed_ makes finish() return 1 even if the
            // caller ignores the result.
            engine::notice("tinyvet: %s", r->error().c_str());
            placed_ = false;
        }
        hooks.beforeStep = std::move(before);
        hooks.afterStep = [r, after = std::move(after)] {
            r->afterStep(game::replayScreenName());
            if (after) after();
        };
        hooks.done = std::move(done);
        return placed_;
    }
    engine::InputReplayer* p = replayer_.get();
    p->begin(game::replayScreenName());
    hooks.beforeStep = [p, before = std::move(before)](double dt) {
        p->beforeStep();
        if (before) before(dt);
    };
    hooks.afterStep = [p, after = std::move(after)] {
        p->afterStep(game::replayScreenName());
        if (after) after();
    };
    // Either side can end the loop, and a caller without a done hook is allowed for.
    hooks.done = [p, done = std::move(done)] { return p->done() || (done && done()); };
    return true;
}

int InputSession::finish() {
    if (recorder_) {
        recorder_->finish();
        // A line that could not be written was said when it happened.
        if (recorder_->failed()) return 1;
        engine::log("recording: %llu frames written to \"%s\"",
                    static_cast<unsigned long long>(recorder_->frame()), path_.c_str());
        return placed_ ? 0 : 1;
    }
    const engine::InputRecording& rec = replayer_->recording();
    if (replayer_->failed()) {
        engine::notice("tinyvet: %s: %s", path_.c_str(), replayer_->error().c_str());
        return 1;
    }
    // Reached when something else ended the loop first, such as a frame limit shorter than the
    // recording.
    if (!replayer_->done()) {
        engine::notice("tinyvet: %s: the replay stopped at frame %llu, before its end",
                       path_.c_str(), static_cast<unsigned long long>(replayer_->frame()));
        return 1;
    }
    if (rec.cutShortAtLine) {
        engine::notice("tinyvet: %s: line %d: replayed up to where the recording is cut short",
                       path_.c_str(), rec.cutShortAtLine);
        return 1;
    }
    return 0;
}

}  // namespace app
