// Options: what the desktop program is asked to do, read from its command line.
//
// parseOptions() reads argv with CLI11 and turns every number strictly: digits only, no sign, no
// space, nothing after them, and it must fit (--frames at most kLargestFrames). Anything else gives
// one line naming the option and what it takes, with exit code 2; --help and --version give their
// text and exit code 0. The caller prints `output` (stdout) or `error` (stderr) and exits when
// `exitCode` is set.
//
//   const tinyvet::ParsedOptions parsed = tinyvet::parseOptions(argc, argv);
//   if (parsed.exitCode) { std::fputs(...); return *parsed.exitCode; }
//   run(parsed.options);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/geometry.hpp"
#include "engine/input_record.hpp"

namespace tinyvet {

// Largest frame side the program accepts, in pixels, and most frames a run may be asked for:
// the same as a recording may hold, so that every run can be recorded and replayed.
constexpr int kLargestFrameSide = engine::kLargestRecordSide;
constexpr uint64_t kLargestFrames = engine::kLargestRecordFrame;

struct Options {
    engine::Size size{600, 800};
    bool headless = false;
    bool autoplay = false;
    std::vector<int> levels;  // the levels autoplay plays, in order
    std::string screenshots;
    uint64_t seed = 1;
    uint64_t frames = 0;
    bool verbose = false;
    std::string record;  // --record FILE: the session's input written down
    std::string replay;  // --replay FILE: a recorded session played back
    bool kiosk = false;  // --kiosk: the child lock (engine/sdl/child_lock.hpp)
};

struct ParsedOptions {
    Options options;
    std::optional<int> exitCode;  // set when the program should stop at once
    std::string output;           // for stdout (help, version)
    std::string error;            // for stderr
};

ParsedOptions parseOptions(int argc, const char* const* argv);

// The program's version, as --version and recordings give it.
const char* programVersion();

// The strict readers behind the options, for their own tests. False on anything but the form.
bool parseWholeNumber(const std::string& text, uint64_t& out);
bool parseFrameSize(const std::string& text, engine::Size& out);
bool parseLevelList(const std::string& text, int levelCount, std::vector<int>& out);

}  // namespace tinyvet
