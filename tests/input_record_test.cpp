// Input records: the recorder's lines, the parser's verdict on broken files, and the replayer
// feeding each input at its frame through the game's own entry points and checking the screens.
#include "engine/input_record.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/application.hpp"
#include "engine/director.hpp"
#include "engine/events.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "support/harness.hpp"
#include "support/temp_folder.hpp"

namespace {

using engine::InputEvent;
using engine::InputKind;

// A file in this program's own temporary folder.
std::string tempPath(const std::string& name) {
    // The static is made on the first call and shared by the tests of this process after that, so
    // tests tell their files apart by name. An empty `name` gives the path of the folder itself,
    // which one test below uses as something that is not a file.
    static const test::TempFolder folder("input-record");
    return (folder / name).string();
}

// Reads in binary so that the text compares byte for byte with what was written. A file that
// cannot be opened gives an empty string and no failure, so a test that depends on the file being
// there has to check for content.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const char* kHeader = "tinyvet-input 1\nversion 0.3\nsize 600x800\nseed 7\n";

// Parses `text`; the error (empty when it parsed).
std::string parseError(const std::string& text, engine::InputRecording* out = nullptr) {
    // Also holds the parser to its contract: it returns true exactly when it leaves `error` empty.
    // `out` is filled whatever the verdict, so a caller can look at what was kept.
    engine::InputRecording rec;
    std::string error;
    const bool ok = engine::parseInputRecording(text, rec, error);
    EXPECT_EQ(ok, error.empty()) << text;
    if (out) *out = rec;
    return error;
}

// ---- writing ----------------------------------------------------------------------------------

TEST(InputRecorder, WritesAReadableLineForEveryInputAndScreenChange) {
    const std::string path = tempPath("writes.rec");
    std::string error;
    auto rec = engine::InputRecorder::create(path, {"0.3", {600, 800}, 7}, error);
    ASSERT_NE(rec, nullptr) << error;
    // The frame in front of a line is the number of `afterStep` calls so far, and a screen line is
    // written only when the name differs from the last one. So the first `afterStep` moves the
    // count to 1 without a line, the second writes "2 screen level select 1", and the third, with
    // the same name, only moves the count to the 3 of the end line.
    rec->begin("main menu");
    rec->input({InputKind::TouchBegan, 0, {300, 412.5f}, 0});
    rec->afterStep("main menu");
    rec->input({InputKind::TouchMoved, 0, {301.25f, 410}, 0});
    rec->input({InputKind::TouchEnded, 0, {301.25f, 410}, 0});
    rec->afterStep("level select 1");
    // A touch line carries the id before the point, so touch 3 at (1, 2) comes out as "2 cancel 3
    // 1 2", while a key line has only its code.
    rec->input({InputKind::TouchCancelled, 3, {1, 2}, 0});
    rec->input({InputKind::Key, 0, {}, engine::kKeyBack});
    rec->input({InputKind::Background, 0, {}, 0});
    rec->input({InputKind::Foreground, 0, {}, 0});
    rec->afterStep("level select 1");
    rec->finish();
    EXPECT_EQ(readFile(path), std::string(kHeader) +
                                  "0 screen main menu\n"
                                  "0 down 0 300 412.5\n"
                                  "1 move 0 301.25 410\n"
                                  "1 up 0 301.25 410\n"
                                  "2 screen level select 1\n"
                                  "2 cancel 3 1 2\n"
                                  "2 key 6\n"
                                  "2 background\n"
                                  "2 foreground\n"
                                  "3 end\n");
    std::filesystem::remove(path);
}

TEST(InputRecorder, EachLineIsOnDiskAtOnceAndPointsComeBackExactly) {
    const std::string path = tempPath("flushed.rec");
    std::string error;
    auto rec = engine::InputRecorder::create(path, {"dev build", {1080, 2400}, 1}, error);
    ASSERT_NE(rec, nullptr) << error;
    rec->begin("level 4");
    // Neither number is a short binary fraction, so the `==` on the point read back holds only if
    // the recorder writes enough digits to restore the same floats.
    const engine::Vec2 odd{123.456789f, 1e-3f};
    rec->input({InputKind::TouchBegan, 2, odd, 0});
    // No finish, as after a crash: what was written is all there and reads back.
    engine::InputRecording back;
    // `rec` is still open and has not been finished here, so the load sees only what has already
    // left the recorder's buffers.
    ASSERT_TRUE(engine::loadInputRecording(path, back, error)) << error;
    EXPECT_EQ(back.header.programVersion, "dev build");
    EXPECT_EQ(back.header.size, (engine::Size{1080, 2400}));
    EXPECT_FALSE(back.ended);
    // Four header lines, the screen line and the touch make six. With no end line, a file whose
    // lines are whole counts as cut short at its last line.
    EXPECT_EQ(back.cutShortAtLine, 6);
    ASSERT_EQ(back.lines.size(), 2u);
    EXPECT_TRUE(back.lines[0].isScreen);
    EXPECT_EQ(back.lines[0].screen, "level 4");
    EXPECT_EQ(back.lines[1].input.id, 2);
    EXPECT_EQ(back.lines[1].input.at, odd);
    EXPECT_EQ(back.lines[1].lineNumber, 6);
    // The recorder goes first, so that its destructor does not run after its file has been
    // removed.
    rec.reset();
    std::filesystem::remove(path);
}

TEST(InputRecorder, AFileThatCannotBeMadeSaysWhy) {
    std::string error;
    auto rec = engine::InputRecorder::create("/nonexistent-folder/x.rec", {"1", {8, 8}, 1}, error);
    EXPECT_EQ(rec, nullptr);
    EXPECT_NE(error.find("/nonexistent-folder/x.rec"), std::string::npos) << error;
}

// The files in the temporary folder whose names start with `stem`.
int filesStartingWith(const std::string& stem) {
    // Splits the full path into folder and file name and counts the entries whose names begin with
    // that file name; `rfind(x, 0)` looks at position 0 only, so 0 means "starts with". For
    // "precious.rec" this counts the file itself and any new file named after it, so a result of 1
    // means nothing else lies beside it.
    const std::filesystem::path path(stem);
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
        n += entry.path().filename().string().rfind(path.filename().string(), 0) == 0;
    return n;
}

TEST(InputRecorder, AnOlderFileIsReplacedOnlyOnceTheSessionBegins) {
    const std::string path = tempPath("precious.rec");
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the recorder looks at the path.
    std::ofstream(path) << "precious\n";
    std::string error;
    {
        // The run fails before its session begins (no display, no assets): nothing is lost.
        auto rec = engine::InputRecorder::create(path, {"1", {600, 800}, 1}, error);
        ASSERT_NE(rec, nullptr) << error;
        // `create` has succeeded, yet the older content is still in place: the header goes to a
        // file of its own, and `begin` is what puts that file under this name.
        EXPECT_EQ(readFile(path), "precious\n");
    }
    // The recorder has been destroyed without `begin`, which must leave the older file as it was
    // and take the unused new one away.
    EXPECT_EQ(readFile(path), "precious\n");
    EXPECT_EQ(filesStartingWith(path), 1) << "the unused new file stays behind";
    {
        auto rec = engine::InputRecorder::create(path, {"1", {600, 800}, 1}, error);
        ASSERT_NE(rec, nullptr) << error;
        // `begin` can fail, because this is where the new file takes the older one's place;
        // `error()` then has the reason. The header and the first screen line must be readable
        // straight after it, before `finish`.
        EXPECT_TRUE(rec->begin("main menu")) << rec->error();
        EXPECT_EQ(readFile(path),
                  "tinyvet-input 1\nversion 1\nsize 600x800\nseed 1\n"
                  "0 screen main menu\n");
        rec->finish();
    }
    EXPECT_EQ(filesStartingWith(path), 1);
    std::filesystem::remove(path);
}

TEST(InputRecorder, WhatIsNotAFileThatMayBeWrittenIsRefusedBeforeAnything) {
    const std::string folder = tempPath("a-folder");
    std::filesystem::create_directories(folder);
    const std::string locked = tempPath("locked.rec");
    std::ofstream(locked) << "keep\n";
    // Replaces the whole mode with 0400, so the owner cannot write the file either.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    // Asks the system instead of comparing user ids: if `access` grants writing in spite of the
    // mode, the refusal cannot be provoked, and the loop leaves this file out.
    const bool root = access(locked.c_str(), W_OK) == 0;  // root may write anything
    for (const std::string& path : {folder, locked}) {
        if (path == locked && root) continue;
        std::string error;
        EXPECT_EQ(engine::InputRecorder::create(path, {"1", {8, 8}, 1}, error), nullptr) << path;
        EXPECT_NE(error.find("\"" + path + "\" cannot be written"), std::string::npos) << error;
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The refused attempt must not have emptied or replaced the file.
    EXPECT_EQ(readFile(locked), "keep\n");
}

// An older file's mode is the recording's: a private file stays private.
TEST(InputRecorder, TheRecordingKeepsTheModeOfTheFileItReplaces) {
    // One row for each kind of file the recording may find at its path. `mode` counts only when
    // `older` is set; with no older file to copy from, the recording is expected to get 0644.
    struct Case {
        const char* what;
        bool older;
        mode_t mode;  // the older file's
        mode_t kept;  // the recording's
    };
    const Case cases[] = {{"a private file", true, 0600, 0600},
                          {"a file the group reads", true, 0640, 0640},
                          {"a file all may read", true, 0644, 0644},
                          {"no older file", false, 0, 0644}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = tempPath("mode.rec");
        // The cases share one name, so a file left by an earlier case that stopped half way would
        // otherwise pass for the older file, which matters most in the row that wants none.
        std::filesystem::remove(path);
        if (c.older) {
            std::ofstream(path) << "older\n";
            // The mode a new file gets depends on the process's umask; `chmod` does not, so the
            // older file has exactly the mode in the table.
            ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        }
        std::string error;
        auto rec = engine::InputRecorder::create(path, {"1", {600, 800}, 1}, error);
        ASSERT_NE(rec, nullptr) << error;
        ASSERT_TRUE(rec->begin("main menu")) << rec->error();
        rec->finish();
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // The mask drops the file type bits of `st_mode` and keeps the permission, set-id and
        // sticky bits, so an unexpected special bit would fail the comparison too.
        EXPECT_EQ(info.st_mode & 07777, c.kept);
        // Finished with no step taken, so the end line is at frame 0.
        EXPECT_NE(readFile(path).find("0 end\n"), std::string::npos);
        std::filesystem::remove(path);
    }
}

// A file-size limit in this process for as long as it lives, standing for a disk that fills up:
// a write past it fails (SIGXFSZ is ignored meanwhile, as the program does).
class FileSizeLimit {
  public:
    // Lowers only the soft limit. The hard limit stays as it was, which is what lets the
    // destructor raise the soft one again without special rights. The limit counts for any file
    // this process writes, test output sent to a file included, so an instance should live in as
    // small a block as possible.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    // The limit goes back before the signal handling does. The other way round there would be a
    // moment in which a write past the limit could raise SIGXFSZ with its default action, which
    // ends the process.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }

  private:
    rlimit old_{};
    void (*oldSignal_)(int) = SIG_DFL;
};

// A drag long enough to fill the disk: the failed line is said at once, the recording stops
// there with its file ending at its last whole line (so its replay says where it is cut short),
// and nothing more is written, the end line included.
TEST(InputRecorder, AWriteThatFailsIsSaidAtOnceAndTheFileEndsAtItsLastWholeLine) {
    // The log is captured because the failure must be reported there as well as through
    // `writeError()`, and cleared first so that the count below sees only this recording's
    // message.
    const std::string path = tempPath("full.rec");
    engine::setLogCapture(true);
    engine::clearCapturedLogs();
    std::string error;
    std::unique_ptr<engine::InputRecorder> rec;
    int moves = 0;
    {
        // The block ends the limit before the expectations run, so that reading the results and
        // reporting them is not held to 4096 bytes.
        const FileSizeLimit limit(4096);
        rec = engine::InputRecorder::create(path, {"1", {600, 800}, 1}, error);
        ASSERT_NE(rec, nullptr) << error;
        rec->begin("level 1");
        rec->input({InputKind::TouchBegan, 0, {10, 160}, 0});
        // The header and first lines take about 80 bytes and a move some 20, so the limit is met
        // after roughly two hundred moves. The bound of 2000 only keeps the loop from running on
        // if a failure were never noticed.
        for (; moves < 2000 && !rec->failed(); ++moves) {
            rec->input({InputKind::TouchMoved, 0, {10 + moves * 0.25f, 160}, 0});
            rec->afterStep("level 1");
        }
        EXPECT_TRUE(rec->failed());
        // Both calls come after the failure and must be ignored. The searches for " up " and "
        // end\n" below would find them if either had reached the file.
        rec->input({InputKind::TouchEnded, 0, {1, 160}, 0});
        rec->finish();
    }
    EXPECT_LT(moves, 2000) << "the limit was never met";
    EXPECT_NE(
        rec->writeError().find("the recording \"" + path + "\" could not be written at frame"),
        std::string::npos)
        << rec->writeError();
    const auto& logged = engine::capturedLog();
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "tinyvet: " + rec->writeError()), 1)
        << "said once, when it happened";
    engine::setLogCapture(false);
    const std::string text = readFile(path);
    // A write that crosses the limit can still store the bytes that fit, which would leave the
    // start of a line at the end of the file. Hence the two checks together: not above the limit,
    // and ending in a newline, so the recorder must have cut such a remainder off.
    EXPECT_LE(text.size(), 4096u);
    // `readFile` gives an empty string for a file it cannot open, and `back()` below must not be
    // called on one.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "no half line";
    EXPECT_EQ(text.find(" end\n"), std::string::npos) << "no end line";
    EXPECT_EQ(text.find(" up "), std::string::npos) << "nothing after the failed line";
    engine::InputRecording back;
    ASSERT_TRUE(engine::parseInputRecording(text, back, error)) << error;
    EXPECT_FALSE(back.ended);
    EXPECT_GT(back.cutShortAtLine, 6);
    EXPECT_EQ(back.lines.back().input.kind, InputKind::TouchMoved);
    rec.reset();
    std::filesystem::remove(path);
}

// What runs killed before their sessions began left beside the file (a header and nothing after
// it) goes when the next recording starts; a session kept beside it, a file another run is
// writing and whatever else lies there stay.
TEST(InputRecorder, LeftoversOfKilledRunsGoWhenARecordingStarts) {
    // A folder of its own, because the test lists the whole folder and takes any name it did not
    // put there for the live recorder's file.
    const test::TempFolder folder("leftovers");
    const std::string path = (folder / "dog.rec").string();
    // Writes one file and returns its full path. The names differ in what follows "dog.rec": only
    // those with ".recording-" and an ending can be a run's new file, and of these the content
    // decides whether the file may go.
    const auto put = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder / name) << text;
        return (folder / name).string();
    };
    const std::string headerOnly = put("dog.rec.recording-Ab12Cd", kHeader);
    const std::string halfHeader = put("dog.rec.recording-x9Y8z7", "tinyvet-input 1\nversion 0.");
    const std::string session =
        put("dog.rec.recording-Qw3Er4", std::string(kHeader) + "0 screen main menu\n");
    const std::string other = put("dog.rec.backup", kHeader);
    const std::string notOurs = put("cat.rec.recording-Ab12Cd", kHeader);
    const std::string someText = put("dog.rec.recording-Zx5Cv6", "notes\n");
    // An empty file may belong to a run that has made its file and not yet written the header, so
    // age decides: this one is new and stays, while the next is dated back an hour and goes.
    const std::string emptyNew = put("dog.rec.recording-Nn0Mm1", "");
    const std::string emptyOld = put("dog.rec.recording-Oo0Pp1", "");
    std::filesystem::last_write_time(
        emptyOld, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    std::string error;
    // A run still writing its new file, which it has not yet put in place.
    auto live = engine::InputRecorder::create(path, {"1", {600, 800}, 1}, error);
    ASSERT_NE(live, nullptr) << error;
    std::vector<std::string> liveFile;
    // The recorder does not tell the name of its new file, so it is found by elimination: the one
    // entry that is none of the files put here.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        const std::string p = entry.path().string();
        if (p != headerOnly && p != halfHeader && p != session && p != other && p != notOurs &&
            p != someText && p != emptyNew && p != emptyOld)
            liveFile.push_back(p);
    }
    ASSERT_EQ(liveFile.size(), 1u);
    // The first `create` has already cleared these three: a whole header alone, a header broken
    // off, and an old empty file.
    EXPECT_FALSE(std::filesystem::exists(headerOnly));
    EXPECT_FALSE(std::filesystem::exists(halfHeader));
    EXPECT_FALSE(std::filesystem::exists(emptyOld));
    // A second start for the same path while `live` is still open. `live` has not begun its
    // session, so its file has no session to be recognised by, and it must be spared because a run
    // still holds it.
    auto next = engine::InputRecorder::create(path, {"1", {600, 800}, 1}, error);
    ASSERT_NE(next, nullptr) << error;
    for (const std::string& kept : {session, other, notOurs, someText, emptyNew, liveFile[0]})
        EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
}

// ---- reading ----------------------------------------------------------------------------------

TEST(InputRecordFile, OnlyARegularFileWithinTheLimitsIsRead) {
    const std::string fifo = tempPath("fifo.rec");
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does here, so a reader that opened it in the plain way would hang this test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = tempPath("big.rec");
    std::ofstream(big) << kHeader;
    // Growing the file this way adds zero bytes without writing them, so a file one byte over the
    // limit costs next to no time, and next to no disk where the file system keeps sparse files.
    std::filesystem::resize_file(big, engine::kLargestRecordBytes + 1);
    struct Case {
        std::string path;
        std::string error;
    };
    // A device that never ends, a pipe, a folder (`tempPath("")` is the temporary folder itself),
    // a path with nothing there, and a file one byte too large.
    const Case cases[] = {
        {"/dev/zero", "\"/dev/zero\" is not a regular file"},
        {fifo, "\"" + fifo + "\" is not a regular file"},
        {tempPath(""), "is not a regular file"},
        {tempPath("nowhere.rec"), "cannot be read"},
        {big, "the recording is larger than 256 MiB, the most a recording may be"},
    };
    // Both ways in are tried, the check that keeps no lines and the load that does, as either may
    // be the first to meet such a path.
    for (const Case& c : cases) {
        engine::InputRecording rec;
        std::string error;
        EXPECT_FALSE(engine::checkInputRecording(c.path, rec, error)) << c.path;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
        EXPECT_FALSE(engine::loadInputRecording(c.path, rec, error)) << c.path;
    }
    std::filesystem::remove(big);
    std::filesystem::remove(fifo);
}

// The size limit holds at its boundary, on the size the file has when it is opened and on the
// bytes read from it (a file that grows meanwhile): the real limit on sparse files, and a small
// one on a real recording.
TEST(InputRecordFile, TheSizeLimitHoldsAtItsBoundaryWhenOpenedAndWhenRead) {
    const std::string sparse = tempPath("sparse.rec");
    // Only `open` is called here, so the size is judged without reading the content: with 0 extra
    // bytes the file is exactly at the limit and opens, with 1 it is refused.
    for (const uint64_t extra : {uint64_t(0), uint64_t(1)}) {
        std::ofstream(sparse) << kHeader;
        std::filesystem::resize_file(sparse, engine::kLargestRecordBytes + extra);
        std::string error;
        auto file = engine::InputRecordFile::open(sparse, error);
        EXPECT_EQ(file == nullptr, extra == 1) << extra << ": " << error;
        if (extra) {
            EXPECT_EQ(error, "the recording is larger than 256 MiB, the most a recording may be");
        }
    }
    std::filesystem::remove(sparse);

    const std::string text = std::string(kHeader) + "0 screen main menu\n4 key 6\n9 end\n";
    const uint64_t size = text.size();
    // `atOpen` bytes are on disk when the file is opened and `whenRead` bytes when its lines are
    // read; `read` says whether the whole recording must then come through under `limit`.
    struct Case {
        uint64_t atOpen, whenRead, limit;
        bool read;
    };
    const Case cases[] = {
        {size, size, size, true},       // exactly the limit
        {size, size, size - 1, false},  // one byte over, seen when opened
        {size - 1, size, size, true},   // grows to the limit
        {size, size + 1, size, false},  // grows one byte over, seen as it is read
        {size - 1, size + 1, size, false},
    };
    const std::string path = tempPath("limit.rec");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.atOpen) + " then " + std::to_string(c.whenRead) +
                     " bytes, limit " + std::to_string(c.limit));
        // Opening without `app` empties the file first, so a case does not see the bytes the
        // previous one appended.
        std::ofstream(path, std::ios::binary) << text.substr(0, c.atOpen);
        std::string error;
        auto file = engine::InputRecordFile::open(path, error, c.limit);
        if (c.atOpen > c.limit) {
            EXPECT_EQ(file, nullptr);
            EXPECT_EQ(error, "the recording is larger than " + std::to_string(c.limit) +
                                 " bytes, the most a recording may be");
            continue;
        }
        ASSERT_NE(file, nullptr) << error;
        // Grows the file behind the open reader. The "x" is the byte past the end of the
        // recording: from `size - 1` to `size` only the last newline is added, from `size - 1` to
        // `size + 1` it is the newline and the "x".
        std::ofstream(path, std::ios::binary | std::ios::app)
            << (text + "x").substr(c.atOpen, c.whenRead - c.atOpen);
        engine::RecordLine line;
        int lines = 0;
        while (file->next(line)) ++lines;
        if (c.read) {
            // `next` returns false at the end of the recording and on an error alike; only
            // `error()` tells the two apart. The count is 2 because the screen and the key are
            // handed out as lines, while the end line shows only in `recording().ended`.
            EXPECT_EQ(file->error(), "");
            EXPECT_TRUE(file->recording().ended);
            EXPECT_EQ(lines, 2);
        } else {
            EXPECT_EQ(file->error(), "the recording is larger than " + std::to_string(c.limit) +
                                         " bytes, the most a recording may be");
        }
    }
    std::filesystem::remove(path);
}

TEST(InputRecordFile, LinesAreReadOneAtATimeUpToTheLongestALineMayBe) {
    const std::string path = tempPath("long.rec");
    // "version " is 8 characters, so the line comes to exactly `kLongestRecordLine` without its
    // newline, and the newline does not count. The second pass adds one more character and must be
    // refused.
    const std::string longest(engine::kLongestRecordLine - 8, 'v');  // "version " and the rest
    for (const size_t extra : {size_t(0), size_t(1)}) {
        std::ofstream(path) << "tinyvet-input 1\nversion " << longest << std::string(extra, 'v')
                            << "\nsize 600x800\nseed 1\n0 screen main menu\n4 key 6\n9 end\n";
        engine::InputRecording rec;
        std::string error;
        if (extra == 0) {
            ASSERT_TRUE(engine::checkInputRecording(path, rec, error)) << error;
            EXPECT_EQ(rec.header.programVersion, longest);
            EXPECT_TRUE(rec.ended);
            EXPECT_EQ(rec.endFrame, 9u);
            EXPECT_TRUE(rec.lines.empty()) << "a check keeps no lines";
            auto file = engine::InputRecordFile::open(path, error);
            ASSERT_NE(file, nullptr) << error;
            engine::RecordLine line;
            ASSERT_TRUE(file->next(line));
            EXPECT_EQ(line.screen, "main menu");
            ASSERT_TRUE(file->next(line));
            EXPECT_EQ(line.input.key, 6);
            EXPECT_EQ(line.lineNumber, 6);
            EXPECT_FALSE(file->next(line));
            EXPECT_EQ(file->error(), "");
            EXPECT_TRUE(file->recording().ended);
        } else {
            EXPECT_FALSE(engine::checkInputRecording(path, rec, error));
            EXPECT_EQ(error,
                      "line 2: the line is longer than the 4096 bytes a recording's line "
                      "may have");
        }
    }
    std::filesystem::remove(path);
}

TEST(InputRecordParser, FramesAndSizesHoldAtTheirLimitsAndNotOneBeyond) {
    const std::string largest = std::to_string(engine::kLargestRecordFrame);
    const std::string beyond = std::to_string(engine::kLargestRecordFrame + 1);
    const std::string side = std::to_string(engine::kLargestRecordSide);
    const std::string sideBeyond = std::to_string(engine::kLargestRecordSide + 1);
    // `error` needs to hold only the start of the message, as it is compared as a prefix.
    struct Case {
        std::string text;
        std::string error;  // empty: accepted
    };
    const Case cases[] = {
        {std::string(kHeader) + largest + " end\n", ""},
        {std::string(kHeader) + beyond + " end\n",
         "line 5: frame " + beyond + " is past the last a recording may have (" + largest + ")"},
        {std::string(kHeader) + "0 down 0 1 1\n18446744073709551615 end\n",
         "line 6: frame 18446744073709551615 is past the last a recording may have"},
        {std::string(kHeader) + "18446744073709551615 key 6\n", "line 5: frame 1844674"},
        {"tinyvet-input 1\nversion 1\nsize " + side + "x" + side + "\nseed 1\n0 end\n", ""},
        {"tinyvet-input 1\nversion 1\nsize " + sideBeyond + "x" + side + "\n",
         "line 3: the size should read \"size WxH\" in pixels, each side 1 to " + side},
        {"tinyvet-input 1\nversion 1\nsize " + side + "x" + sideBeyond + "\n", "line 3: the size"},
    };
    for (const Case& c : cases) {
        const std::string error = parseError(c.text);
        if (c.error.empty()) {
            EXPECT_EQ(error, "") << c.text;
        } else {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error << "\nfor: " << c.text;
        }
    }
}

TEST(InputRecordParser, ReadsTheHeaderTheLinesAndTheEnd) {
    engine::InputRecording rec;
    ASSERT_EQ(parseError(std::string(kHeader) +
                             "# a note\n\n0 screen main menu\n5 down 1 10 20\n5 key 1004\n9 end\n",
                         &rec),
              "");
    EXPECT_EQ(rec.header.programVersion, "0.3");
    EXPECT_EQ(rec.header.seed, 7u);
    EXPECT_TRUE(rec.ended);
    EXPECT_EQ(rec.endFrame, 9u);
    EXPECT_EQ(rec.cutShortAtLine, 0);
    ASSERT_EQ(rec.lines.size(), 3u);
    EXPECT_EQ(rec.lines[1].input.kind, InputKind::TouchBegan);
    EXPECT_EQ(rec.lines[1].input.at, (engine::Vec2{10, 20}));
    EXPECT_EQ(rec.lines[2].input.key, 1004);
    EXPECT_EQ(rec.lines[2].lineNumber, 9);
}

TEST(InputRecordParser, ABrokenFileNamesItsLine) {
    const std::string h = kHeader;
    struct Case {
        std::string text;
        std::string error;
    };
    // An error names the line where the fault shows: for a header that stops too soon, the last
    // line there is, or the first event standing where a header line should be. "nan" has its own
    // row because the usual number readers accept it, and "version 2" after an event shows that
    // the header cannot be taken up again.
    const Case cases[] = {
        {"", "line 1: the file is empty"},
        {"hello\n", "line 1: this is not an input recording"},
        {"tinyvet-input 2\n", "line 1: the recording's format version 2 is unknown"},
        {"tinyvet-input 1\nversion 1\nsize 600x800\n0 down 0 1 1\n",
         "line 4: the header has no seed line"},
        {"tinyvet-input 1\nversion 1\nseed 1\n", "line 3: the header has no size line"},
        {"tinyvet-input 1\nversion 1\nsize 0x800\n", "line 3: the size should read"},
        {"tinyvet-input 1\nseed 1\nseed 2\n", "line 3: the seed is given twice"},
        {"tinyvet-input 1\ncolour red\n", "line 2: \"colour\" is neither a header line"},
        {h + "5 down 0 1 1\n4 up 0 1 1\n",
         "line 6: frame 4 is already past (the line above is at frame 5)"},
        {h + "3 down 0 x 2\n", "line 5: a touch should read \"FRAME down ID X Y\""},
        {h + "3 move 0 nan 2\n", "line 5: a touch should read"},
        {h + "3 up 0 1\n", "line 5: a touch should read"},
        {h + "3 jump\n", "line 5: \"jump\" is not an event"},
        {h + "3\n", "line 5: frame 3 has no event"},
        {h + "3 key\n", "line 5: a key should read \"FRAME key CODE\""},
        {h + "3 background now\n", "line 5: \"background\" takes nothing after it"},
        {h + "3 screen\n", "line 5: a screen line needs the screen's name"},
        {h + "3 end\n4 key 6\n", "line 6: nothing may follow the end line"},
        {h + "3 down 0 1 1\nversion 2\n", "line 6: \"version\" is not a frame number"},
        {h + "-3 key 6\n", "line 5: \"-3\" is not a frame number"},
    };
    for (const Case& c : cases) {
        const std::string error = parseError(c.text);
        // A prefix comparison, so a row can give the line number and the start of the message and
        // leave the rest open.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error << "\nfor: " << c.text;
    }
}

TEST(InputRecordParser, ACutShortFileKeepsWhatCameBeforeAndSaysWhere) {
    engine::InputRecording rec;
    // The last line was being written when the program stopped.
    EXPECT_EQ(parseError(std::string(kHeader) + "0 screen main menu\n12 down 0 30", &rec), "");
    EXPECT_EQ(rec.cutShortAtLine, 6);
    EXPECT_EQ(rec.lines.size(), 1u);
    // Every line whole, but no end line: cut short after its last line.
    EXPECT_EQ(parseError(std::string(kHeader) + "12 down 0 30 40\n", &rec), "");
    EXPECT_EQ(rec.cutShortAtLine, 5);
    EXPECT_EQ(rec.lines.size(), 1u);
    // An end line missing only its newline is whole.
    EXPECT_EQ(parseError(std::string(kHeader) + "12 down 0 30 40\n20 end", &rec), "");
    // 0 stands for a recording that is not cut short; line numbers start at 1, so it cannot be
    // mistaken for a line.
    EXPECT_EQ(rec.cutShortAtLine, 0);
    EXPECT_TRUE(rec.ended);
    // Cut inside the header.
    EXPECT_EQ(parseError("tinyvet-input 1\nversion 1\nsize 60"),
              "line 2: the header has no size line");
}

TEST(InputRecordParser, AFileCutAtAnyByteNeverBreaksTheReader) {
    const std::string whole = std::string(kHeader) +
                              "0 screen main menu\n3 down 0 100.5 200\n4 move 0 110 200\n"
                              "5 up 0 110 200\n9 key 6\n9 background\n9 foreground\n12 end\n";
    // Runs from the empty text to the whole one, both included, so the cut falls inside numbers,
    // between words, just before a newline and just after one.
    for (size_t n = 0; n <= whole.size(); ++n) {
        engine::InputRecording rec;
        std::string error;
        const bool ok = engine::parseInputRecording(whole.substr(0, n), rec, error);
        if (ok) {
            // A cut that still parses may pass for complete in two cases only: nothing cut off, or
            // just the final newline. Any shorter text has lost part of the end line and must say
            // where it was cut.
            EXPECT_EQ(rec.cutShortAtLine == 0, n + 1 >= whole.size()) << n;
        } else {
            // Reached when the cut falls inside the header, which is an error and not a short
            // recording; the message must still begin with a line number, even for the empty text.
            EXPECT_EQ(error.rfind("line ", 0), 0u) << n << ": " << error;
        }
    }
}

// ---- replaying --------------------------------------------------------------------------------

// A layer that writes down each touch and key with the frame it arrived at.
class InputLog : public engine::Layer {
  public:
    // The listeners hold `this` as a plain pointer, so they must not be called once the layer is
    // gone; the layer is passed along when they are added. `onBegan` hands back the true that
    // `note` returns, while the other three ignore it.
    InputLog() {
        auto t = std::make_shared<engine::TouchListener>();
        t->onBegan = [this](const engine::Touch& e) { return note("began", e); };
        t->onMoved = [this](const engine::Touch& e) { note("moved", e); };
        t->onEnded = [this](const engine::Touch& e) { note("ended", e); };
        t->onCancelled = [this](const engine::Touch& e) { note("cancelled", e); };
        engine::events().addTouchListener(t, this);
        auto k = std::make_shared<engine::KeyListener>();
        k->onReleased = [this](int code) {
            lines.push_back("key " + std::to_string(code) + " @" + frame());
        };
        engine::events().addKeyListener(k, this);
    }
    // The director's count, not the replayer's: it goes on from one replay to the next within a
    // test, so a second replay does not start at 0 here.
    static std::string frame() { return std::to_string(engine::director().frameCount()); }
    bool note(const char* what, const engine::Touch& e) {
        char text[96];
        // `%g` prints whole coordinates without a decimal point, which is why the expected lines
        // read "200,400".
        std::snprintf(text, sizeof text, "%s %g,%g @%s", what, double(e.location.x),
                      double(e.location.y), frame().c_str());
        lines.emplace_back(text);
        return true;
    }
    std::vector<std::string> lines;
};

class LifecycleLog : public engine::Application {
  public:
    bool onLaunchFinished() override { return true; }
    // Stops the director's animation as well as noting the call, and the foreground call starts it
    // again. The time expected at the end of the first replay test depends on this pair.
    void onEnteredBackground() override {
        engine::director().stopAnimation();
        calls.push_back("background @" + InputLog::frame());
    }
    void onWillEnterForeground() override {
        engine::director().startAnimation();
        calls.push_back("foreground @" + InputLog::frame());
    }
    std::vector<std::string> calls;
};

class InputReplay : public ::testing::Test {
  protected:
    // The view is 384 x 512 although the header says 600x800: the expected points show that the
    // replayer feeds touches in pixels of the view it runs in and does not rescale them by the
    // header's size.
    InputReplay() : h({384, 512}) {
        auto scene = engine::Scene::create();
        // A plain pointer to a layer the scene owns; it is good for as long as the harness keeps
        // that scene running.
        layer = scene->addChild(std::make_unique<InputLog>());
        h.run(std::move(scene));
    }

    // Replays `body` (after the header) to its end; `screenAt(frame)` names the screen.
    std::unique_ptr<engine::InputReplayer> replay(
        const std::string& body, const std::function<std::string(uint64_t)>& screenAt) {
        engine::InputRecording rec;
        EXPECT_EQ(parseError(std::string(kHeader) + body, &rec), "");
        auto r = std::make_unique<engine::InputReplayer>(std::move(rec));
        r->begin(screenAt(0));
        // The bound turns a replay that never ends into a failed expectation on `done()` in place
        // of a hanging test.
        for (int guard = 0; !r->done() && guard < 1000; ++guard) {
            // The order is the contract of the replayer: `beforeStep` feeds the inputs of the
            // current frame, the step lets the game act on them, and `afterStep` is told the
            // screen that results. That screen belongs to the next frame, and `frame()` has not
            // moved on when the argument is worked out, hence the `+ 1`.
            r->beforeStep();
            h.step();
            r->afterStep(screenAt(r->frame() + 1));
        }
        return r;
    }

    test::Harness h;
    InputLog* layer = nullptr;
};

std::string alwaysMenu(uint64_t) {
    return "main menu";
}

TEST_F(InputReplay, EachInputArrivesBeforeTheStepAfterItsFrameThroughTheGamesEntryPoints) {
    // The object is not handed to anything: constructing an application is enough for the
    // background and foreground inputs to reach it.
    LifecycleLog app;
    // Pixels count down from the top and design points up from the bottom, so y is turned over as
    // well as doubled: (100, 312) becomes (200, 1024 - 624) = (200, 400), and the corner (0, 0)
    // becomes (0, 1024).
    auto r = replay(
        "0 screen main menu\n"
        "0 down 0 100 312\n"
        "2 move 0 110 312\n"
        "2 up 0 110 312\n"
        "3 down 1 0 0\n"
        "3 cancel 1 4 4\n"
        "4 key 6\n"
        "5 background\n"
        "5 foreground\n"
        "8 end\n",
        alwaysMenu);
    EXPECT_FALSE(r->failed()) << r->error();
    // Ending at frame 8 means eight steps, frames 0 to 7. One of them, the step after the return
    // from the background, adds no time, so the clock checked below stands at 7/60 of a second and
    // not 8/60.
    EXPECT_EQ(r->frame(), 8u);
    // View pixels of the 384 x 512 frame become design points (two units a pixel).
    EXPECT_EQ(layer->lines,
              (std::vector<std::string>{"began 200,400 @0", "moved 220,400 @2", "ended 220,400 @2",
                                        "began 0,1024 @3", "cancelled 8,1016 @3", "key 6 @4"}));
    EXPECT_EQ(app.calls, (std::vector<std::string>{"background @5", "foreground @5"}));
    // The step after the return got no time: the background left the clock where it was.
    EXPECT_DOUBLE_EQ(engine::director().time(), 7.0 / 60.0);
}

TEST_F(InputReplay, TheWindowsOwnInputIsNotNeededAndACutShortFileStopsAtItsLastInput) {
    auto r = replay("0 screen main menu\n4 down 0 10 10\n6 up 0 10 10\n", alwaysMenu);
    EXPECT_TRUE(r->done());
    EXPECT_FALSE(r->failed());
    // Without an end line the replay runs the step that follows the last input, at frame 6, and
    // stops at 7.
    EXPECT_EQ(r->frame(), 7u);
    EXPECT_EQ(layer->lines.size(), 2u);
}

TEST_F(InputReplay, ACutShortFileIsPlayedOutNeverCalledAMismatch) {
    struct Case {
        const char* what;
        std::string body;
        // The `cutShortAtLine` the parser must report for the body with the header in front: the
        // last whole line, or the unfinished one if there is one.
        int lastLine;
    };
    const Case cases[] = {
        {"header only", "", 4},
        {"its last input changes the screen", "0 screen main menu\n3 down 0 10 10\n", 6},
        {"its last line unfinished", "0 screen main menu\n3 down 0 10 10\n5 up 0 1", 7},
    };
    for (const Case& c : cases) {
        // Parsed here only to check where the cut is reported; `replay` parses the same text again
        // for the run itself.
        engine::InputRecording rec;
        EXPECT_EQ(parseError(std::string(kHeader) + c.body, &rec), "") << c.what;
        EXPECT_EQ(rec.cutShortAtLine, c.lastLine) << c.what;
        // The touch at frame 3 opens the next screen, which the recording never got to note.
        auto r = replay(c.body, [](uint64_t f) { return f <= 3 ? "main menu" : "level select 1"; });
        EXPECT_TRUE(r->done()) << c.what;
        EXPECT_FALSE(r->failed()) << c.what << ": " << r->error();
    }
}

TEST_F(InputReplay, AFileIsPlayedAsItIsReadWithTheSameResult) {
    const std::string path = tempPath("streamed.rec");
    std::string body = "0 screen main menu\n";
    // One key a frame, with the frame number as its code, so a line lost, repeated or fed a frame
    // off shows up in the log.
    for (int f = 0; f < 300; ++f) body += std::to_string(f) + " key " + std::to_string(f) + "\n";
    body += "300 screen level select 1\n302 end\n";
    std::ofstream(path) << kHeader << body;
    const auto screenAt = [](uint64_t f) { return f < 300 ? "main menu" : "level select 1"; };
    auto fromText = replay(body, screenAt);
    // A copy, because the log is cleared for the second replay, which runs in the same scene.
    const std::vector<std::string> fromTextLines = layer->lines;
    layer->lines.clear();
    // The first replay has moved the director's count on, so key f of the second is expected at
    // `start + f`, although its own frames count from 0 again.
    const uint64_t start = engine::director().frameCount();
    engine::InputRecording rec;
    std::string error;
    // The check reads the file through once and keeps no lines: `rec` brings the header and the
    // end, and the lines come from `file` while the replay runs.
    ASSERT_TRUE(engine::checkInputRecording(path, rec, error)) << error;
    auto file = engine::InputRecordFile::open(path, error);
    ASSERT_NE(file, nullptr) << error;
    engine::InputReplayer r(std::move(rec), std::move(file));
    r.begin(screenAt(0));
    // The same loop as in `replay`, written out because that helper builds its replayer from text
    // held in memory.
    for (int guard = 0; !r.done() && guard < 1000; ++guard) {
        r.beforeStep();
        h.step();
        r.afterStep(screenAt(r.frame() + 1));
    }
    EXPECT_FALSE(r.failed()) << r.error();
    EXPECT_FALSE(fromText->failed()) << fromText->error();
    EXPECT_EQ(r.frame(), 302u);
    EXPECT_EQ(r.screensSeen(), fromText->screensSeen());
    ASSERT_EQ(layer->lines.size(), 300u);
    ASSERT_EQ(fromTextLines.size(), 300u);
    for (uint64_t f = 0; f < 300; ++f)
        EXPECT_EQ(layer->lines[f], "key " + std::to_string(f) + " @" + std::to_string(start + f));
    std::filesystem::remove(path);
}

TEST_F(InputReplay, AGameThatPartsFromTheRecordedScreensStopsWithTheLine) {
    const std::string body =
        "0 screen main menu\n"
        "2 down 0 10 10\n"
        "3 screen level select 1\n"
        "3 up 0 10 10\n"
        "9 end\n";
    struct Case {
        const char* what;
        std::function<std::string(uint64_t)> screenAt;
        std::string error;  // empty: the replay holds
    };
    const Case cases[] = {
        {"same path", [](uint64_t f) { return f < 3 ? "main menu" : "level select 1"; }, ""},
        {"another screen", [](uint64_t f) { return f < 3 ? "main menu" : "level 6"; },
         "line 7: the recording shows \"level select 1\" at frame 3, but the replay shows "
         "\"level 6\" at frame 3"},
        {"too early", [](uint64_t f) { return f < 2 ? "main menu" : "level select 1"; },
         "line 6: at frame 2 the replay shows \"level select 1\", but the recording still "
         "shows \"main menu\""},
        {"never", alwaysMenu,
         "line 7: the recording shows \"level select 1\" at frame 3, but the replay shows "
         "\"main menu\" at frame 3"},
        {"changes later",
         [](uint64_t f) { return f < 6 ? (f < 3 ? "main menu" : "level select 1") : "main menu"; },
         "line 9: at frame 6 the replay shows \"main menu\", but the recording still shows "
         "\"level select 1\""},
        {"wrong first screen", [](uint64_t) { return "level 1"; },
         "line 5: the recording shows \"main menu\" at frame 0, but the replay shows \"level "
         "1\" at frame 0"},
    };
    for (const Case& c : cases) {
        layer->lines.clear();
        // The replays share one harness, but a replayer counts its frames from 0, so the frames in
        // the expected errors hold for each row.
        auto r = replay(body, c.screenAt);
        EXPECT_TRUE(r->done()) << c.what;
        EXPECT_EQ(r->error().rfind(c.error, 0), 0u) << c.what << ": " << r->error();
        if (!c.error.empty()) {
            EXPECT_NE(r->error().find("the game no longer plays as it did"), std::string::npos);
            // Nothing more is fed once the paths part.
            EXPECT_LT(r->frame(), 9u) << c.what;
        }
    }
}

TEST(InputFilter, PlatformInputMeetsTheFilterAndTheReplaysOwnInputDoesNot) {
    test::Harness h({384, 512});
    auto scene = engine::Scene::create();
    auto* layer = scene->addChild(std::make_unique<InputLog>());
    h.run(std::move(scene));
    int offered = 0;
    // Returning false tells the platform's entry point to drop the input. The count shows which
    // inputs were offered, the layer's log which ones arrived.
    engine::setInputFilter([&](const InputEvent&) {
        ++offered;
        return false;
    });
    engine::platformInput({InputKind::Key, 0, {}, 9});
    engine::deliverInput({InputKind::Key, 0, {}, 8});
    // Must be taken off before the test ends: the filter is held by the engine and refers to the
    // local `offered`. It also sets up the last call, which shows that platform input reaches the
    // game again with no filter in place.
    engine::setInputFilter(nullptr);
    engine::platformInput({InputKind::Key, 0, {}, 7});
    // Key 9 was offered and dropped, key 8 went round the filter through `deliverInput`, and key 7
    // came when there was none. No step has run, so both logged keys carry frame 0.
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(layer->lines, (std::vector<std::string>{"key 8 @0", "key 7 @0"}));
}

}  // namespace
