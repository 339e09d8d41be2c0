/*
 * Passes platform input to the game, writes it to a line-by-line text recording while a session
 * runs, and reads such a recording back to drive the session again. Live events enter through
 * platformInput, where one installed filter may take them; replayed events go straight to
 * deliverInput and so pass the filter by. Text from memory and text from a file both go through
 * LineFeed into one Parser, so the same rules hold for both. Recorder and replayer each count
 * frames in afterStep, and the two counts must advance alike: input carries the count before a
 * step, a changed screen the count after it. The replayer compares screen names to tell when the
 * game and the recording have parted.
 */
#include "engine/input_record.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "engine/application.hpp"
#include "engine/director.hpp"
#include "engine/events.hpp"
#include "engine/log.hpp"

namespace engine {

// ---- delivery ---------------------------------------------------------------------------------

namespace {

// One shared slot for the filter, built on first use, so setting it does not depend on the order
// in which static objects are initialised.
std::function<bool(const InputEvent&)>& inputFilter() {
    static std::function<bool(const InputEvent&)> filter;
    return filter;
}

}  // namespace

// Touches go through the director in view coordinates, while keys go directly to the event
// dispatcher. Background and foreground events are dropped when there is no application instance.
void deliverInput(const InputEvent& e) {
    Director& d = director();
    switch (e.kind) {
        case InputKind::TouchBegan:
            d.touchBeganAtView(e.id, e.at);
            break;
        case InputKind::TouchMoved:
            d.touchMovedAtView(e.id, e.at);
            break;
        case InputKind::TouchEnded:
            d.touchEndedAtView(e.id, e.at);
            break;
        case InputKind::TouchCancelled:
            d.touchCancelledAtView(e.id, e.at);
            break;
        case InputKind::Key:
            events().keyReleased(e.key);
            break;
        case InputKind::Background:
            if (Application* app = Application::instance()) app->onEnteredBackground();
            break;
        case InputKind::Foreground:
            if (Application* app = Application::instance()) app->onWillEnterForeground();
            break;
    }
}

void platformInput(const InputEvent& e) {
    // The filter answers whether the event should go on: false keeps it from the game. With no
    // filter set, every event is delivered.
    if (inputFilter() && !inputFilter()(e)) return;
    deliverInput(e);
}

// Replaces the earlier filter, as there is room for one; an empty function removes it.
void setInputFilter(std::function<bool(const InputEvent&)> filter) {
    inputFilter() = std::move(filter);
}

// ---- the text format --------------------------------------------------------------------------

namespace {

// First word of the first line. The cleanup of leftovers also looks for it before it takes a file
// for a recording.
constexpr const char* kMagic = "tinyvet-input";

struct KindWord {
    InputKind kind;
    const char* word;
};
// Read in both directions: by kind when writing, by word when parsing. A kind without a row would
// be written as a word the parser refuses. The words "end" and "screen" are tested before this
// table, so no row may use them.
constexpr KindWord kKindWords[] = {
    {InputKind::TouchBegan, "down"},
    {InputKind::TouchMoved, "move"},
    {InputKind::TouchEnded, "up"},
    {InputKind::TouchCancelled, "cancel"},
    {InputKind::Key, "key"},
    {InputKind::Background, "background"},
    {InputKind::Foreground, "foreground"},
};

const char* wordOf(InputKind kind) {
    for (const KindWord& k : kKindWords)
        if (k.kind == kind) return k.word;
    // No row has this word, so a line written with it does not parse.
    return "?";
}

// These kinds are written with an id and two coordinates, and the parser demands all three.
bool isTouch(InputKind kind) {
    return kind == InputKind::TouchBegan || kind == InputKind::TouchMoved ||
           kind == InputKind::TouchEnded || kind == InputKind::TouchCancelled;
}

// The line's words, split at spaces; `rest` gets everything after the first `keep` words.
std::vector<std::string_view> splitWords(std::string_view line) {
    // The words are views into the line, valid only as long as its text is.
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ') ++at;
        if (at >= line.size()) break;
        // With no further space, find gives npos, and min turns that into the end of the line.
        const size_t end = std::min(line.find(' ', at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// What follows the first `skip` words, as written.
std::string_view restAfter(std::string_view line, size_t skip) {
    // Keeps inner and trailing spaces, which splitting would lose: for "12 screen Main  Menu" with
    // two words skipped, the result is "Main  Menu".
    size_t at = 0;
    for (size_t i = 0; i < skip; ++i) {
        while (at < line.size() && line[at] == ' ') ++at;
        while (at < line.size() && line[at] != ' ') ++at;
    }
    while (at < line.size() && line[at] == ' ') ++at;
    // Too few words leave `at` at the end of the line, so the result is empty.
    return line.substr(at);
}

// The whole word must be the number: "12x" stops at the x and is refused, as is a value too large
// for T or a minus sign for an unsigned T. `out` may already be changed when this returns false,
// as with "12x".
template <class T>
bool readNumber(std::string_view word, T& out) {
    if (word.empty()) return false;
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Floats through strtof: the web build's standard library has no float from_chars.
bool readCoordinate(std::string_view word, float& out) {
    // strtof would skip leading white space, and words are split only at spaces, so a word could
    // still begin with a tab.
    if (word.empty() || word.size() > 64 || std::isspace(static_cast<unsigned char>(word[0])))
        return false;
    // strtof needs a terminating zero, which a view into a line does not have.
    const std::string text(word);
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    // An overflowing number such as 1e999 becomes infinite and is refused here, and so are "inf"
    // and "nan", which strtof accepts.
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// "640x480" splits at the first x into 640 and 480. "640x480x2" fails because "480x2" is not
// wholly a number. `out` is set only on success.
bool readSize(std::string_view word, Size& out) {
    const size_t x = word.find('x');
    int w = 0, h = 0;
    if (x == std::string_view::npos || !readNumber(word.substr(0, x), w) ||
        !readNumber(word.substr(x + 1), h) || w <= 0 || h <= 0 || w > kLargestRecordSide ||
        h > kLargestRecordSide)
        return false;
    out = {float(w), float(h)};
    return true;
}

// Takes the lines in order: the format line first, then version, size and seed once each in any
// order, then timed lines whose frames never go back, then perhaps an end line. It keeps
// references to the result and the error, so both must outlive it.
class Parser {
  public:
    Parser(InputRecording& out, std::string& error) : out_(out), error_(error) {}

    bool line(int number, std::string_view text) {
        number_ = number;
        // Lets a recording with CRLF line ends parse like one with plain newlines.
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        const std::vector<std::string_view> words = splitWords(text);
        // Comes before the test for blank lines and comments, so neither may stand above the
        // format line.
        if (number == 1) return magic(words);
        // Blank lines and comments are allowed even after the end line.
        if (words.empty() || words[0].front() == '#') return true;
        if (out_.ended) return fail("nothing may follow the end line");
        uint64_t frame = 0;
        // The first word decides the kind of line. A malformed frame such as "12a", or one too
        // large for 64 bits, goes to header(), which reports it as no frame number.
        if (!readNumber(words[0], frame)) return header(words, text);
        return timed(frame, words, text);
    }

    bool finish(int lines) {
        number_ = lines > 0 ? lines : 1;
        if (lines == 0) return fail("the file is empty");
        // A complete header with no timed line after it is a valid recording.
        if (!headerDone()) return missingHeader();
        return true;
    }

  private:
    // Returns false so that callers can set the error and leave in one statement.
    bool fail(const std::string& what) {
        error_ = "line " + std::to_string(number_) + ": " + what;
        return false;
    }

    bool magic(const std::vector<std::string_view>& words) {
        int format = 0;
        if (words.size() != 2 || words[0] != kMagic || !readNumber(words[1], format))
            return fail("this is not an input recording (its first line should read \"" +
                        std::string(kMagic) + " " + std::to_string(kInputRecordFormat) + "\")");
        // Told apart from a file that is no recording at all, so the message can name the version
        // found.
        if (format != kInputRecordFormat)
            return fail("the recording's format version " + std::to_string(format) +
                        " is unknown (this program reads version " +
                        std::to_string(kInputRecordFormat) + ")");
        return true;
    }

    bool header(const std::vector<std::string_view>& words, std::string_view text) {
        const char first = words[0].front();
        // Once a timed line has been seen, a header word is refused too, as frames are expected
        // from there on. A leading digit or minus means a frame number was meant.
        if (sawEvent_ || first == '-' || (first >= '0' && first <= '9'))
            return fail("\"" + std::string(words[0]) + "\" is not a frame number");
        if (words[0] == "version") {
            if (haveVersion_) return fail("the version is given twice");
            haveVersion_ = true;
            // Taken as written, so it may hold spaces. A bare "version" gives an empty text and
            // still counts as given.
            out_.header.programVersion = std::string(restAfter(text, 1));
            return true;
        }
        if (words[0] == "size") {
            if (haveSize_) return fail("the size is given twice");
            if (words.size() != 2 || !readSize(words[1], out_.header.size))
                return fail("the size should read \"size WxH\" in pixels, each side 1 to " +
                            std::to_string(kLargestRecordSide));
            haveSize_ = true;
            return true;
        }
        if (words[0] == "seed") {
            if (haveSeed_) return fail("the seed is given twice");
            if (words.size() != 2 || !readNumber(words[1], out_.header.seed))
                return fail("the seed should read \"seed N\", a whole number");
            haveSeed_ = true;
            return true;
        }
        return fail("\"" + std::string(words[0]) + "\" is neither a header line nor a frame");
    }

    bool headerDone() const { return haveVersion_ && haveSize_ && haveSeed_; }
    bool missingHeader() {
        const char* missing = !haveVersion_ ? "version" : !haveSize_ ? "size" : "seed";
        return fail(std::string("the header has no ") + missing + " line");
    }

    // Checks run from the header to the frame and then to the event, so the first thing wrong with
    // a line is the one reported.
    bool timed(uint64_t frame, const std::vector<std::string_view>& words, std::string_view text) {
        if (!headerDone()) return missingHeader();
        sawEvent_ = true;
        if (frame > kLargestRecordFrame)
            return fail("frame " + std::to_string(frame) +
                        " is past the last a recording may have (" +
                        std::to_string(kLargestRecordFrame) + ")");
        // Equal frames are allowed, since several events can fall before the same step.
        if (frame < lastFrame_)
            return fail("frame " + std::to_string(frame) +
                        " is already past (the line above is at frame " +
                        std::to_string(lastFrame_) + ")");
        lastFrame_ = frame;
        if (words.size() < 2) return fail("frame " + std::to_string(frame) + " has no event");
        const std::string_view what = words[1];
        if (what == "end") {
            if (words.size() != 2) return fail("the end line should read \"FRAME end\"");
            out_.ended = true;
            out_.endFrame = frame;
            // Lets the replayer point at the end line when the game shows a new screen after the
            // last recorded one.
            out_.endLineNumber = number_;
            return true;
        }
        RecordLine line;
        line.frame = frame;
        line.lineNumber = number_;
        // A screen line has no fixed word count, because the name may contain spaces.
        if (what == "screen") {
            line.isScreen = true;
            line.screen = std::string(restAfter(text, 2));
            if (line.screen.empty()) return fail("a screen line needs the screen's name");
            out_.lines.push_back(std::move(line));
            return true;
        }
        const KindWord* kind = nullptr;
        for (const KindWord& k : kKindWords)
            if (what == k.word) kind = &k;
        if (!kind) return fail("\"" + std::string(what) + "\" is not an event");
        line.input.kind = kind->kind;
        // The word count is exact for each kind: "120 down 0 35.5 410" has five words, and a sixth
        // would be refused.
        if (isTouch(kind->kind)) {
            if (words.size() != 5 || !readNumber(words[2], line.input.id) ||
                !readCoordinate(words[3], line.input.at.x) ||
                !readCoordinate(words[4], line.input.at.y))
                return fail("a touch should read \"FRAME " + std::string(what) + " ID X Y\"");
        } else if (kind->kind == InputKind::Key) {
            if (words.size() != 3 || !readNumber(words[2], line.input.key))
                return fail("a key should read \"FRAME key CODE\"");
        } else if (words.size() != 2) {
            return fail("\"" + std::string(what) + "\" takes nothing after it");
        }
        out_.lines.push_back(std::move(line));
        return true;
    }

    InputRecording& out_;
    std::string& error_;
    int number_ = 0;
    bool haveVersion_ = false, haveSize_ = false, haveSeed_ = false;
    bool sawEvent_ = false;
    // Shared by events, screen lines and the end line, so the end cannot lie before the last
    // event.
    uint64_t lastFrame_ = 0;
};

}  // namespace

// The inverse of the parser's timed lines, without the newline.
std::string formatRecordLine(const RecordLine& line) {
    char text[128];
    const auto frame = static_cast<unsigned long long>(line.frame);
    // Built as a string because a screen name may be longer than the buffer below.
    if (line.isScreen) return std::to_string(frame) + " screen " + line.screen;
    const InputEvent& e = line.input;
    if (isTouch(e.kind)) {
        // Nine significant digits are enough to read back exactly the same float, so a replayed
        // touch lands where the recorded one did.
        std::snprintf(text, sizeof text, "%llu %s %d %.9g %.9g", frame, wordOf(e.kind), e.id,
                      double(e.at.x), double(e.at.y));
    } else if (e.kind == InputKind::Key) {
        std::snprintf(text, sizeof text, "%llu key %d", frame, e.key);
    } else {
        std::snprintf(text, sizeof text, "%llu %s", frame, wordOf(e.kind));
    }
    return text;
}

namespace {

// Hands a recording's lines to the parser as they come, one at a time, and settles at the end
// whether it was whole or cut short.
class LineFeed {
  public:
    // The parser writes to the same error string that finish() tests, so its failures need no
    // passing on.
    LineFeed(InputRecording& out, std::string& error)
        : out_(out), error_(error), parser_(out, error) {}

    // One more line; `whole` if it ended in a newline. False when the file is broken, or when it
    // is cut short at this line (nothing can follow a line left unfinished).
    bool line(std::string_view text, bool whole) {
        ++number_;
        // Tested before parsing. The file reader keeps one byte more than the limit, which is what
        // makes this test fire.
        if (text.size() > kLongestRecordLine) {
            error_ = "line " + std::to_string(number_) + ": the line is longer than the " +
                     std::to_string(kLongestRecordLine) + " bytes a recording's line may have";
            return false;
        }
        if (!whole) {
            // A last line with no newline was cut off while it was being written (unless it is
            // the end line itself): what came before it stands.
            const std::vector<std::string_view> words = splitWords(text);
            // The first line goes to the parser even when unfinished, so a file that is no
            // recording is reported as such and not as cut short. An unfinished "90 end" is
            // complete in meaning and is parsed as usual.
            if (number_ > 1 && !(words.size() == 2 && words[1] == "end")) {
                cut_ = true;
                out_.cutShortAtLine = number_;
                return false;
            }
        }
        return parser_.line(number_, text);
    }
    // At the end of the lines: false with the error if the file is broken.
    bool finish() {
        // A broken line keeps its own error; the checks below would overwrite it.
        if (!error_.empty()) return false;
        // The unfinished line does not count, but the whole lines before it must still hold a full
        // header.
        if (cut_) return parser_.finish(number_ - 1);
        if (!parser_.finish(number_)) return false;
        // Every line was whole but none was an end line: the session stopped between two writes,
        // so the last line read is marked.
        if (!out_.ended) out_.cutShortAtLine = number_;
        return true;
    }
    int lineNumber() const { return number_; }

  private:
    InputRecording& out_;
    std::string& error_;
    Parser parser_;
    int number_ = 0;
    bool cut_ = false;
};

}  // namespace

// Returns true for a recording cut short after its header; the caller tells by cutShortAtLine. On
// false, `out` may hold the part parsed before the error.
bool parseInputRecording(std::string_view text, InputRecording& out, std::string& error) {
    out = InputRecording{};
    error.clear();
    LineFeed feed(out, error);
    size_t at = 0;
    while (at < text.size()) {
        const size_t newline = text.find('\n', at);
        const bool whole = newline != std::string_view::npos;
        const size_t end = whole ? newline : text.size();
        if (!feed.line(text.substr(at, end - at), whole)) break;
        // A newline at the very end takes `at` to the text's size, so no empty extra line is fed.
        at = end + 1;
    }
    return feed.finish();
}

// Gives LineFeed a name inside InputRecordFile, since its own is confined to the unnamed namespace
// above.
struct InputRecordFile::Feed : LineFeed {
    using LineFeed::LineFeed;
};

namespace {

// Whole multiples of 1048576 are shown in MiB, other limits in bytes: 3145728 reads "3 MiB",
// 1500000 reads "1500000 bytes".
std::string tooBigError(uint64_t largest) {
    const std::string most = largest % (1u << 20) == 0 ? std::to_string(largest >> 20) + " MiB"
                                                       : std::to_string(largest) + " bytes";
    return "the recording is larger than " + most + ", the most a recording may be";
}

}  // namespace

// Returns null with `error` set on failure. Success says only that the file is open: its contents
// are checked line by line in next().
std::unique_ptr<InputRecordFile> InputRecordFile::open(const std::string& path, std::string& error,
                                                       uint64_t largest) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = "the recording \"" + path + "\" cannot be read (" + std::strerror(errno) + ")";
        return nullptr;
    }
    const auto tooBig = [&] {
        error = tooBigError(largest);
        return nullptr;
    };
    const auto notAFile = [&] {
        error = "\"" + path + "\" is not a regular file, and a recording is one";
        return nullptr;
    };
    // Never opened unless it is a file: a pipe or a device would block or never end.
    if (!S_ISREG(info.st_mode)) return notAFile();
    // Refuses an oversized file before any of it is read; readLine counts the bytes again as they
    // come.
    if (uint64_t(info.st_size) > largest) return tooBig();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "the recording \"" + path + "\" cannot be read (" + std::strerror(errno) + ")";
        return nullptr;
    }
    // The path may have come to name something else since the first check, so the file actually
    // opened is checked again.
    if (::fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        return notAFile();
    }
    return std::unique_ptr<InputRecordFile>(new InputRecordFile(file, largest));
}

// The feed holds references to this object's own recording_ and error_ and fills them as lines are
// read.
InputRecordFile::InputRecordFile(std::FILE* file, uint64_t largest)
    : file_(file), largest_(largest), feed_(std::make_unique<Feed>(recording_, error_)) {}

// next() closes the file itself at the end and sets file_ to null; this covers an object dropped
// before that.
InputRecordFile::~InputRecordFile() {
    if (file_) std::fclose(file_);
}

// The next line of the file without its newline, no longer than the longest a line may be (one
// byte more tells it is too long); false at the end of the file.
bool InputRecordFile::readLine(std::string& line, bool& whole) {
    line.clear();
    whole = false;
    int c = 0;
    while ((c = std::getc(file_)) != EOF) {
        // The file may have grown since it was opened.
        if (++bytes_ > largest_) {
            // With error_ set, next() does not go on to judge the file as merely ended.
            error_ = tooBigError(largest_);
            return false;
        }
        if (c == '\n') {
            whole = true;
            return true;
        }
        // The rest of an overlong line is read but not kept, so a file without newlines cannot
        // fill the memory.
        if (line.size() <= kLongestRecordLine) line.push_back(char(c));
    }
    // A last line without a newline is still handed on, with `whole` false; the call after it
    // reads nothing and returns false.
    return !line.empty();
}

// Returns false at the end, on an error and at a cut alike, so the caller must look at error()
// afterwards. Format, header, blank and comment lines yield nothing, and the loop goes on past
// them.
bool InputRecordFile::next(RecordLine& out) {
    while (!over_) {
        bool whole = false;
        if (!readLine(text_, whole) || !feed_->line(text_, whole)) {
            over_ = true;
            // Settles whether the file was whole, cut short or lacking a header, and may itself
            // set error_.
            if (error_.empty()) feed_->finish();
            std::fclose(file_);
            file_ = nullptr;
            break;
        }
        // One fed line adds at most one entry, so the last is the only one. Clearing it each time
        // keeps memory use independent of the recording's length.
        if (!recording_.lines.empty()) {
            out = std::move(recording_.lines.back());
            recording_.lines.clear();
            return true;
        }
    }
    return false;
}

namespace {

// Reads to the end in both cases, so an error in the last line is found even when the lines are
// not kept.
bool readRecordFile(const std::string& path, InputRecording& out, std::string& error, bool keep) {
    out = InputRecording{};
    auto file = InputRecordFile::open(path, error);
    if (!file) return false;
    RecordLine line;
    std::vector<RecordLine> lines;
    while (file->next(line))
        if (keep) lines.push_back(std::move(line));
    error = file->error();
    if (!error.empty()) return false;
    // Taken only after the loop, when the end or the cut is known. next() has emptied its lines,
    // so they are put in separately.
    out = file->recording();
    out.lines = std::move(lines);
    return true;
}

}  // namespace

bool loadInputRecording(const std::string& path, InputRecording& out, std::string& error) {
    return readRecordFile(path, out, error, true);
}

// Gives the header and the end with `out.lines` left empty, so a long recording can be checked
// without being held in memory.
bool checkInputRecording(const std::string& path, InputRecording& out, std::string& error) {
    return readRecordFile(path, out, error, false);
}

// ---- recording --------------------------------------------------------------------------------

namespace {

// A new file beside FILE is FILE.recording-XXXXXX (mkstemp's six letters).
constexpr std::string_view kFreshMark = ".recording-";

// Whether `name` is one of those new files for the file called `stem`.
bool isFreshName(const std::string& name, const std::string& stem) {
    // For the stem "a.rec" the letters start at 5 + 11 = 16, so only names of 22 characters can
    // match.
    const size_t letters = stem.size() + kFreshMark.size();
    if (name.size() != letters + 6 || name.compare(0, stem.size(), stem) != 0 ||
        name.compare(stem.size(), kFreshMark.size(), kFreshMark) != 0)
        return false;
    for (size_t i = letters; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// Whether an open file holds a recording's header and nothing after it (or is empty): what a run
// killed before its session began leaves behind. A file with a timed line holds a session.
bool holdsOnlyAHeader(int fd) {
    char text[1024];
    const ssize_t n = ::pread(fd, text, sizeof text, 0);
    // A full buffer may mean that more follows, so the file is treated as holding a session and is
    // kept.
    if (n < 0 || size_t(n) == sizeof text) return false;
    const std::string_view seen(text, size_t(n));
    if (seen.empty()) return true;
    if (seen.rfind(kMagic, 0) != 0) return false;
    size_t at = 0;
    while (at < seen.size()) {
        // Timed lines begin with their frame number, so a digit at the start of a line means
        // recorded input or screens.
        if (std::isdigit(static_cast<unsigned char>(seen[at]))) return false;
        const size_t newline = seen.find('\n', at);
        // A header broken off in the middle of a line still counts as only a header.
        if (newline == std::string_view::npos) break;
        at = newline + 1;
    }
    return true;
}

// How long an empty new file may be taken for one still being written by a run that has just
// made it (it locks it straight away).
constexpr time_t kFreshGraceSeconds = 60;

}  // namespace

// Deletes a file only if it has the right name, is a regular file that nobody holds locked, and
// contains no timed line. A folder that cannot be opened is silently left alone.
void removeRecordingLeftovers(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isFreshName(name, stem)) continue;
        const std::string leftover = (slash == std::string::npos ? "" : folder) + name;
        // O_NOFOLLOW makes the open fail on a symbolic link, so a link with a matching name is
        // passed over.
        const int fd = ::open(leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        // A live recorder holds its file locked.
        const bool idle =
            ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        // A file with a header counts as stale at once, since its maker would hold the lock. An
        // empty one must be over 60 seconds old, because its maker may not have locked it yet.
        const bool stale = info.st_size > 0 || now - info.st_mtime > kFreshGraceSeconds;
        if (idle && stale && holdsOnlyAHeader(fd)) {
            ::unlink(leftover.c_str());
            log("recording: removed \"%s\", left by a run that stopped before its session",
                leftover.c_str());
        }
        ::close(fd);
    }
    ::closedir(dir);
}

// Writes the header to a new file beside the named one, which stays as it was until begin()
// renames the new one over it.
std::unique_ptr<InputRecorder> InputRecorder::create(const std::string& path,
                                                     const RecordHeader& header,
                                                     std::string& error) {
    const auto refuse = [&](const std::string& why) {
        error = "the recording \"" + path + "\" cannot be written (" + why + ")";
        return nullptr;
    };
    struct stat info {};
    const bool older = ::stat(path.c_str(), &info) == 0;
    if (older) {
        // The later rename would replace whatever stands at the path, so anything but a regular
        // file is refused.
        if (!S_ISREG(info.st_mode)) return refuse("it is there and is not a file");
        // Renaming needs no write permission on the old file itself, so a read-only recording is
        // protected by asking here.
        if (::access(path.c_str(), W_OK) != 0) return refuse(std::strerror(errno));
    }
    removeRecordingLeftovers(path);
    // A new file beside the one named, in the same folder so that it can take its place.
    std::string fresh = path + std::string(kFreshMark) + "XXXXXX";
    // mkstemp writes the chosen letters into `fresh`, which from then on is the file's real name.
    const int fd = ::mkstemp(fresh.data());
    if (fd < 0) return refuse(std::strerror(errno));
    // Held while this recorder lives: another run cleaning up leftovers passes it by.
    ::flock(fd, LOCK_EX | LOCK_NB);
    // mkstemp's file is the owner's alone; the recording gets the older file's mode, or the
    // usual one for a new file.
    ::fchmod(fd, older ? (info.st_mode & 07777) : 0644);
    // From here the recorder owns the descriptor and the new file, so a failed header write below
    // closes and removes both.
    std::unique_ptr<InputRecorder> recorder(new InputRecorder(fd, path, fresh));
    char text[256];
    std::snprintf(text, sizeof text, "%s %d\nversion %s\nsize %dx%d\nseed %llu\n", kMagic,
                  kInputRecordFormat, header.programVersion.c_str(), int(header.size.width),
                  int(header.size.height), static_cast<unsigned long long>(header.seed));
    if (!recorder->writeAll(text)) return refuse(std::strerror(errno));
    return recorder;
}

// begin() clears fresh_, so a file that holds a session is never removed here.
InputRecorder::~InputRecorder() {
    if (fd_ >= 0) ::close(fd_);
    // A session that never began leaves no file behind and the named one as it was.
    if (!fresh_.empty()) ::unlink(fresh_.c_str());
}

bool InputRecorder::writeAll(std::string_view text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        // A signal interrupted the write before anything was written; it is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so a reason is supplied for the message.
            if (n == 0) errno = ENOSPC;
            const int why = errno;
            // What got written of this line is taken back: the file ends at its last whole line.
            [[maybe_unused]] const int cut = ::ftruncate(fd_, off_t(written_));
            // ftruncate may have changed errno, and the callers build their message from it.
            errno = why;
            return false;
        }
        done += size_t(n);
    }
    // Grows only by whole texts, which makes it the length to cut back to. The cut does not move
    // the write position, so nothing may be written after a failure.
    written_ += text.size();
    return true;
}

void InputRecorder::writeLine(const std::string& text) {
    // After a failure or finish(), further lines are dropped without a word.
    if (fd_ < 0) return;
    if (writeAll(text + "\n")) return;
    // A full disk, a file-size limit: said at once, and the recording stops there.
    const std::string why = std::strerror(errno);
    ::close(fd_);
    // Makes every later write do nothing, finish() included, so a recording that failed never gets
    // an end line.
    fd_ = -1;
    failed_ = true;
    writeError_ = "the recording \"" + (fresh_.empty() ? placedAt_ : fresh_) +
                  "\" could not be written at frame " + std::to_string(frame_) + " (" + why +
                  "); it stops there, at its last whole line";
    notice("tinyvet: %s", writeError_.c_str());
}

void InputRecorder::write(const RecordLine& line) {
    writeLine(formatRecordLine(line));
}

void InputRecorder::noteScreen(std::string_view screen) {
    // Screens are written only when they change. The flag makes the first one count even if its
    // name is empty and so equals the initial screen_.
    if (screenNoted_ && screen == screen_) return;
    screenNoted_ = true;
    screen_ = screen;
    RecordLine line;
    line.frame = frame_;
    line.isScreen = true;
    line.screen = screen_;
    write(line);
}

// Returns false if the rename failed. The session is then still recorded, only under the temporary
// name.
bool InputRecorder::begin(std::string_view screen) {
    bool placed = true;
    if (!fresh_.empty()) {
        // The descriptor stays open across the rename, so writing continues into the same file
        // under its new name.
        if (std::rename(fresh_.c_str(), path_.c_str()) == 0) {
            placedAt_ = path_;
            fresh_.clear();
        } else {
            error_ = "the recording could not take the place of \"" + path_ + "\" (" +
                     std::strerror(errno) + "); it is written to \"" + fresh_ + "\" instead";
            placedAt_ = fresh_;
            fresh_.clear();  // kept: it holds the session
            placed = false;
        }
    }
    noteScreen(screen);
    return placed;
}

// With the count at 41, the event is stamped 41, and the replayer delivers it before it runs that
// step.
void InputRecorder::input(const InputEvent& event) {
    RecordLine line;
    line.frame = frame_;
    line.input = event;
    write(line);
}

void InputRecorder::afterStep(std::string_view screen) {
    // Counted before the screen is noted, so a change made by the step that took input stamped 41
    // is stamped 42.
    ++frame_;
    noteScreen(screen);
}

void InputRecorder::finish() {
    if (fd_ < 0) return;
    writeLine(std::to_string(static_cast<unsigned long long>(frame_)) + " end");
    // writeLine closes the descriptor itself if the end line fails, hence the second test.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// ---- replaying --------------------------------------------------------------------------------

InputReplayer::InputReplayer(InputRecording recording) : recording_(std::move(recording)) {}

InputReplayer::InputReplayer(InputRecording recording, std::unique_ptr<InputRecordFile> file)
    : recording_(std::move(recording)), file_(std::move(file)) {
    // The lines come from the file instead; any left here would be played first and then again.
    recording_.lines.clear();
}

// Shows the next line without using it up; callers advance next_ themselves. The pointer holds
// only until a later peek refills the list.
const RecordLine* InputReplayer::peek() {
    std::vector<RecordLine>& lines = recording_.lines;
    if (next_ < lines.size()) return &lines[next_];
    if (!file_) return nullptr;
    // Those held are used up: the next few from the file.
    lines.clear();
    next_ = 0;
    // Reads up to 64 lines at a time, so a long recording is never wholly in memory.
    RecordLine line;
    while (lines.size() < 64 && file_->next(line)) lines.push_back(std::move(line));
    if (!file_->error().empty() && error_.empty()) error_ = file_->error();
    if (lines.empty()) {
        // Dropping the file marks it as exhausted, which done() relies on.
        file_.reset();
        return nullptr;
    }
    return &lines[0];
}

// The opening screen is compared before any step. The peek afterwards finds out whether more lines
// follow, so that done() answers correctly at once.
void InputReplayer::begin(std::string_view screen) {
    check(screen);
    peek();
}

// Call it just before each step, as the recorded input was stamped before its step.
void InputReplayer::beforeStep() {
    if (failed()) return;
    // Delivers this frame's events in recorded order and stops at a later frame or at a screen
    // line, which only check() may use up.
    for (const RecordLine* line = peek(); line && !line->isScreen && line->frame == frame_;
         line = peek()) {
        ++next_;
        deliverInput(line->input);
    }
}

void InputReplayer::afterStep(std::string_view screen) {
    if (failed()) return;
    // Counts before comparing, in the same order as the recorder, or every screen change would
    // seem one frame off.
    ++frame_;
    check(screen);
    peek();
}

// The replay holds as long as screens change to the same name at the same frame as recorded. It
// looks only at the next line, so an input line still waiting there when the screen changes also
// counts as a parting.
void InputReplayer::check(std::string_view screen) {
    // Nothing seen yet counts as a change, so the opening screen must match a recorded line too.
    const bool changed = seen_.empty() || screen != screen_;
    if (changed) {
        screen_ = screen;
        seen_.push_back(screen_);
    }
    const RecordLine* coming = peek();
    if (failed()) return;
    const RecordLine* mark = coming && coming->isScreen ? coming : nullptr;
    if (mark && changed && mark->frame == frame_ && mark->screen == screen_) {
        recorded_ = mark->screen;
        ++next_;
        return;
    }
    // No change is fine until a recorded one is due: with a mark at frame 300, an unchanged screen
    // passes at 299 and fails at 300.
    if (!changed && !(mark && mark->frame <= frame_)) return;
    // A cut-short recording played out says nothing of what came after its last line.
    if (!coming && !recording_.ended) return;
    // The game and the recording have parted.
    char text[512];
    const auto now = static_cast<unsigned long long>(frame_);
    if (mark) {
        std::snprintf(text, sizeof text,
                      "line %d: the recording shows \"%s\" at frame %llu, but the replay shows "
                      "\"%s\" at frame %llu; the game no longer plays as it did when this was "
                      "recorded",
                      mark->lineNumber, mark->screen.c_str(),
                      static_cast<unsigned long long>(mark->frame), screen_.c_str(), now);
    } else {
        // No screen line is next, so the message points at the waiting event, or at the end line
        // if none is left.
        const int line = coming ? coming->lineNumber : recording_.endLineNumber;
        std::snprintf(text, sizeof text,
                      "line %d: at frame %llu the replay shows \"%s\", but the recording still "
                      "shows \"%s\"; the game no longer plays as it did when this was recorded",
                      line, now, screen_.c_str(), recorded_.c_str());
    }
    error_ = text;
}

// With an end line the replay runs on to its frame, even when the last event came long before.
// Without one it stops as soon as the lines are used up.
bool InputReplayer::done() const {
    if (failed()) return true;
    if (recording_.ended) return frame_ >= recording_.endFrame;
    return next_ >= recording_.lines.size() && !file_;
}

}  // namespace engine
