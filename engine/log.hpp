// Logs: the engine's debug log and the platform log.
//
// log() takes printf-style formats ("x==>%f,y==>%f") and is always on, in every build type.
// Lines go to stderr when echo is on and, when capture is on, into a list tests can read.
// notice() is for the few lines the person running the program should see (no sound device,
// a host feature this platform lacks): it always goes to stderr, and into the debug log too.
// assetFault() is for a picture, sound or particle file that is missing or broken: the game goes
// on without it, and the person running the program gets one line on stderr for that file, the
// first time only: `tinyvet: picture "X.png" could not be read: why`. While the debug log is
// echoed its own line already says so, and this one is left out.
// The platform log is the separate system log of the device: a priority, a tag and a text.
// Both are plain process-wide sinks, safe to write from any thread; nothing is owned by callers.
// While stderr is sent to /dev/null to hide system libraries' noise, setLogHushedStderr(fd)
// keeps these lines going where stderr really goes (fd), and -1 puts them back on stderr.
#pragma once

#include <string>
#include <vector>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void notice(const char* format, ...) __attribute__((format(printf, 1, 2)));
// `kind`: "picture", "sound", "music" or "particle file".
void assetFault(const char* kind, const std::string& file, const std::string& why);

enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };
void platformLog(LogPriority priority, const char* tag, const char* text);

struct PlatformLogLine {
    LogPriority priority;
    std::string tag;
    std::string text;
};

void setLogHushedStderr(int fd);

// Test and tool seams.
void setLogEcho(bool toStderr);
void setLogCapture(bool on);
const std::vector<std::string>& capturedLog();
const std::vector<PlatformLogLine>& capturedPlatformLog();
void clearCapturedLogs();
// Every asset fault so far, as its stderr line (whether or not it was printed); tests only.
const std::vector<std::string>& assetFaults();
void forgetAssetFaults();

}  // namespace engine
