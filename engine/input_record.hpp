// Input records: every input the game receives, written down with its frame, and played back.
//
// All platform input reaches the game through platformInput(): touches (in view pixels of the
// device frame) go to the director's touch*AtView, keys to the dispatcher's keyReleased, and
// background / foreground to the application object, exactly as the desktop backend does. A
// filter set with setInputFilter sees each of them first: the recorder writes them down, a
// replay drops them (deliverInput() is the replay's own way in, past the filter).
//
// A frame is the number of loop steps run so far: input polled before the first step is frame 0.
// The record is text, one item a line, flushed line by line so a crash keeps what came before.
// The recorder writes into a new file beside the one named and puts it in that one's place only
// when the session begins (begin()), so a run that fails before it leaves an older file as it was:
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
// A file is read as a stream, a line at a time, and only a regular file within the limits below
// is read at all; a file with no end line is cut short, and says so with its last line.
//
//   InputRecording rec;
//   std::string error;
//   if (!loadInputRecording("play.rec", rec, error)) { fprintf(stderr, "%s\n", error.c_str()); }
//   InputReplayer replay(std::move(rec));
//   replay.begin(screen());              // screen(): the name of what is on show
//   while (!replay.done()) { replay.beforeStep(); director().step(dt); replay.afterStep(screen());
//   }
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

// The limits of what a recording may hold. The program's --size and --frames take the same.
constexpr int kLargestRecordSide = 16384;             // pixels, each side of the frame
constexpr uint64_t kLargestRecordFrame = 10'000'000;  // over 46 hours at 60 steps a second
constexpr size_t kLongestRecordLine = 4096;           // bytes, newline not counted
constexpr uint64_t kLargestRecordBytes = 256ull << 20;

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
    // The last line of a cut-short file (one with no end line, or whose last line was left
    // unfinished); 0 for a whole file. What came before it is kept.
    int cutShortAtLine = 0;
};

// A recording file read as a stream: open() takes only a regular file of at most
// kLargestRecordBytes; next() hands over its screen and input lines one at a time, the header and
// the end being taken in on the way, so nothing but the line under way is held.
class InputRecordFile {
  public:
    // Null with the reason in `error` for a file that cannot be read, is not a regular file or
    // is larger than `largest` bytes; a file that grows past it while it is read stops there
    // with the same reason.
    static std::unique_ptr<InputRecordFile> open(const std::string& path, std::string& error,
                                                 uint64_t largest = kLargestRecordBytes);
    ~InputRecordFile();
    InputRecordFile(const InputRecordFile&) = delete;
    InputRecordFile& operator=(const InputRecordFile&) = delete;

    // The next screen or input line; false at the end of the file, or on a broken line (error()
    // then says "line N: what is wrong").
    bool next(RecordLine& out);
    const std::string& error() const { return error_; }
    // The header (once the first timed line is read) and, at the end, whether the end line came
    // or where the file is cut short. Its lines stay empty.
    // The header and end; its lines are all of them, or only those still to come when the
    // replay reads a file.
    const InputRecording& recording() const { return recording_; }

  private:
    struct Feed;
    InputRecordFile(std::FILE* file, uint64_t largest);
    bool readLine(std::string& line, bool& whole);

    std::FILE* file_;
    uint64_t largest_;
    uint64_t bytes_ = 0;
    std::string text_;
    InputRecording recording_;
    std::string error_;
    std::unique_ptr<Feed> feed_;
    bool over_ = false;
};

// The text of one line (no newline), as the recorder writes it.
std::string formatRecordLine(const RecordLine& line);

// Reads a whole recording. False with "line N: what is wrong" in `error` for a malformed line,
// an unknown format version, a frame before the one of the line above or past
// kLargestRecordFrame, a line longer than kLongestRecordLine, or a missing header; a cut-short
// file is accepted and says where it stops (cutShortAtLine).
bool parseInputRecording(std::string_view text, InputRecording& out, std::string& error);
bool loadInputRecording(const std::string& path, InputRecording& out, std::string& error);
// The same check of a whole file, read as a stream and keeping none of its lines (`out` gets the
// header and the end).
bool checkInputRecording(const std::string& path, InputRecording& out, std::string& error);

// Removes what runs killed before their sessions began left beside `path`: files named
// `path.recording-XXXXXX` that hold a header and nothing after it (or nothing at all, for over a
// minute), and that no live recorder holds.
// create() does this first.
void removeRecordingLeftovers(const std::string& path);

class InputRecorder {
  public:
    // Writes the header into a new file beside `path`; null with the reason in `error` if that
    // cannot be made, or if `path` is there and is not a file that may be written. Leftovers of
    // earlier runs beside `path` are removed first (removeRecordingLeftovers).
    static std::unique_ptr<InputRecorder> create(const std::string& path,
                                                 const RecordHeader& header, std::string& error);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // The session has begun: the new file takes the place of `path`, and the screen on show
    // before the first step is noted. False (reason in error()) if the file could not be put in
    // place; the recording then goes on in the new file, which error() names.
    bool begin(std::string_view screen);
    const std::string& error() const { return error_; }
    void input(const InputEvent& event);
    // After each loop step: counts the frame and notes a change of screen.
    void afterStep(std::string_view screen);
    // Writes the end line (once) and closes the file.
    void finish();
    uint64_t frame() const { return frame_; }
    // A line could not be written (a full disk, a file-size limit): the recording stopped there,
    // its file ending at its last whole line, and writeError() says so. That line went to
    // stderr (engine::notice) the moment it happened.
    bool failed() const { return failed_; }
    const std::string& writeError() const { return writeError_; }

  private:
    InputRecorder(int fd, std::string path, std::string fresh)
        : fd_(fd), path_(std::move(path)), fresh_(std::move(fresh)) {}
    // The whole text, or false with errno set and the file cut back to its last whole line.
    bool writeAll(std::string_view text);
    void writeLine(const std::string& text);
    void write(const RecordLine& line);
    void noteScreen(std::string_view screen);

    int fd_;
    uint64_t written_ = 0;  // bytes in the file, every one of them in a whole line
    std::string path_;
    std::string fresh_;     // the new file, until it takes path_'s place
    std::string placedAt_;  // where the file is once the session began
    std::string error_;
    std::string writeError_;
    bool failed_ = false;
    uint64_t frame_ = 0;
    std::string screen_;
    bool screenNoted_ = false;
};

class InputReplayer {
  public:
    explicit InputReplayer(InputRecording recording);
    // Plays `file` as it is read: `recording` is what checkInputRecording() found in it.
    InputReplayer(InputRecording recording, std::unique_ptr<InputRecordFile> file);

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
    // "line N: ..." once the game left the recording's path (or its file broke as it was read).
    const std::string& error() const { return error_; }
    uint64_t frame() const { return frame_; }
    const InputRecording& recording() const { return recording_; }
    // Every screen the replay has shown so far, in order.
    const std::vector<std::string>& screensSeen() const { return seen_; }

  private:
    void check(std::string_view screen);
    // The next line still to come, read from the file when those held are used up.
    const RecordLine* peek();

    InputRecording recording_;
    std::unique_ptr<InputRecordFile> file_;
    size_t next_ = 0;
    uint64_t frame_ = 0;
    std::string screen_;
    std::string recorded_;  // the screen the recording last showed
    std::vector<std::string> seen_;
    std::string error_;
};

}  // namespace engine
