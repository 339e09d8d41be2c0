// Input records: every input the game receives, written down with its frame, and played back.
//
// All platform input reaches the game through platformInput(): touches (in view pixels of the
// device frame) go to the director's touch*AtView, keys to the dispatcher's keyReleased, and
// background / foreground to the application object, exactly as the desktop backend does. A
// filter set with setInputFilter sees each of them first: the recorder writes them down, a
// replay drops them (deliverInput() is the replay's own way in, past the filter).
//
// A frame is the number of loop steps run so far: input polled before the first step is frame 0.
// The record is text, one item a line, flushed line by line so a crash keeps what came before:
//
//   tinyvet-input 1           format and its version
//   version 0.1.0             the program that recorded it
//   size 600x800              the device frame in pixels
//   seed 1                    the particle seed
//   0 screen main menu        the screen shown, whenever it changes (checked on replay)
//   42 down 0 300 412.5       touch id and view point; also move, up, cancel
//   97 key 6                  a key release (engine key code)
//   130 background            also foreground
//   900 end                   the session closed after 900 steps
//
// The screen lines make a replay check itself: a game that no longer plays the same way (a
// level that is gone, a changed mechanic) stops the replay with the line that no longer holds.
//
//   InputRecording rec;
//   std::string error;
//   if (!loadInputRecording("play.rec", rec, error)) { fprintf(stderr, "%s\n", error.c_str()); }
//   InputReplayer replay(std::move(rec));
//   replay.begin(screen());              // screen(): the name of what is on show
//   while (!replay.done()) { replay.beforeStep(); director().step(dt); replay.afterStep(screen()); }
//
// Recorder and replayer own their file and recording; the filter is process-wide.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geometry.hpp"

namespace engine {

enum class InputKind {
    TouchBegan,
    TouchMoved,
    TouchEnded,
    TouchCancelled,
    Key,
    Background,
    Foreground
};

struct InputEvent {
    InputKind kind = InputKind::TouchBegan;
    int id = 0;   // touches
    Vec2 at;      // touches, view pixels
    int key = 0;  // keys
};

// Hands the event to the game's entry point for its kind.
void deliverInput(const InputEvent& event);
// The platform's input: offered to the filter first, delivered if it lets it through.
void platformInput(const InputEvent& event);
// Returns false to drop the event. An empty filter lets everything through.
void setInputFilter(std::function<bool(const InputEvent&)> filter);

constexpr int kInputRecordFormat = 1;

struct RecordHeader {
    std::string programVersion;
    Size size;
    uint64_t seed = 1;
};

struct RecordLine {
    uint64_t frame = 0;
    int lineNumber = 0;
    bool isScreen = false;
    InputEvent input;    // unless isScreen
    std::string screen;  // if isScreen
};

struct InputRecording {
    RecordHeader header;
    std::vector<RecordLine> lines;
    bool ended = false;  // the end line was there
    int endLineNumber = 0;
    uint64_t endFrame = 0;
    // The line at which a cut-short file stops (no end line, or a last line left unfinished);
    // 0 for a whole file. What came before it is kept.
    int cutShortAtLine = 0;
};

// The text of one line (no newline), as the recorder writes it.
std::string formatRecordLine(const RecordLine& line);

// Reads a whole recording. False with "line N: what is wrong" in `error` for a malformed line,
// an unknown format version, a frame before the one of the line above, or a missing header; a
// cut-short file is accepted and says where it stops (cutShortAtLine).
bool parseInputRecording(std::string_view text, InputRecording& out, std::string& error);
bool loadInputRecording(const std::string& path, InputRecording& out, std::string& error);

class InputRecorder {
  public:
    // Writes the header to `path`; null with the reason in `error` if the file cannot be made.
    static std::unique_ptr<InputRecorder> create(const std::string& path,
                                                 const RecordHeader& header, std::string& error);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // The screen on show before the first step.
    void begin(std::string_view screen);
    void input(const InputEvent& event);
    // After each loop step: counts the frame and notes a change of screen.
    void afterStep(std::string_view screen);
    // Writes the end line (once) and closes the file.
    void finish();
    uint64_t frame() const { return frame_; }

  private:
    explicit InputRecorder(std::FILE* file) : file_(file) {}
    void write(const RecordLine& line);
    void noteScreen(std::string_view screen);

    std::FILE* file_;
    uint64_t frame_ = 0;
    std::string screen_;
    bool screenNoted_ = false;
};

class InputReplayer {
  public:
    explicit InputReplayer(InputRecording recording);

    // Checks the screen on show before the first step.
    void begin(std::string_view screen);
    // Before each loop step: delivers every input recorded at this frame.
    void beforeStep();
    // After each loop step: counts the frame and checks the screen against the recording.
    void afterStep(std::string_view screen);

    // The recording is played out (its end frame reached, or a cut-short file's last input
    // delivered), or it no longer matches the game.
    bool done() const;
    bool failed() const { return !error_.empty(); }
    // "line N: ..." once the game left the recording's path.
    const std::string& error() const { return error_; }
    uint64_t frame() const { return frame_; }
    const InputRecording& recording() const { return recording_; }
    // Every screen the replay has shown so far, in order.
    const std::vector<std::string>& screensSeen() const { return seen_; }

  private:
    void check(std::string_view screen);

    InputRecording recording_;
    size_t next_ = 0;
    uint64_t frame_ = 0;
    std::string screen_;
    std::string recorded_;  // the screen the recording last showed
    std::vector<std::string> seen_;
    std::string error_;
};

}  // namespace engine
