/*
 * Formats log lines and sends them to stderr, to in-memory lists, or both, using one shared
 * LogState. log() and notice() meet in write() and differ only in whether the echo setting decides
 * about stderr. assetFault() and platformLog() build their own lines and keep their own lists. All
 * stderr output ends in emit(), which picks the real destination.
 */
#include "engine/log.hpp"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;  // lines may come from the sound device's opening thread
    int hushedFd = -1;
    bool echo = true;
    bool capture = false;
    std::vector<std::string> lines;
    std::vector<PlatformLogLine> platformLines;
    std::set<std::string> faultyFiles;  // kind and file of every asset fault told
    std::vector<std::string> faults;
};

LogState& state() {
    static LogState s;
    return s;
}

// Writes one line to stderr, or to where stderr really goes while it is hushed.
void emit(LogState& s, const char* text) {
    // Callers already hold the mutex. Descriptor 0 counts as valid, so only a negative value means
    // stderr is not hushed.
    if (s.hushedFd >= 0) {
        dprintf(s.hushedFd, "%s\n", text);
    } else {
        std::fprintf(stderr, "%s\n", text);
    }
}

void write(bool toStderr, const char* format, va_list args) {
    char buffer[1024];
    // Formatted before the lock is taken, which keeps the locked part short. Text beyond 1023
    // characters is cut off.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (toStderr) emit(s, buffer);
    if (s.capture) s.lines.emplace_back(buffer);
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write(state().echo, format, args);
    va_end(args);
}

void notice(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write(true, format, args);
    va_end(args);
}

void assetFault(const char* kind, const std::string& file, const std::string& why) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The newline keeps kind and file apart in the key, as in "sound\na.ogg". A repeat fails to
    // insert and returns before anything is recorded or printed.
    if (!s.faultyFiles.insert(std::string(kind) + '\n' + file).second) return;
    // Library messages may end in a full stop of their own, and more may follow them.
    std::string reason = why;
    // Drops the stop and keeps the semicolon: "bad header.; skipped" becomes "bad header;
    // skipped". Each pass removes one character, so the loop ends.
    for (size_t at; (at = reason.find(".;")) != std::string::npos;) reason.erase(at, 1);
    char line[1024];
    std::snprintf(line, sizeof line, "tinyvet: %s \"%s\" could not be read: %s", kind, file.c_str(),
                  reason.c_str());
    s.faults.emplace_back(line);
    if (!s.echo) emit(s, line);
}

const std::vector<std::string>& assetFaults() {
    return state().faults;
}

void forgetAssetFaults() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Emptying the set as well lets a file that was already reported be reported again.
    s.faultyFiles.clear();
    s.faults.clear();
}

void platformLog(LogPriority priority, const char* tag, const char* text) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.echo) {
        char line[1024];
        std::snprintf(line, sizeof line, "[%s] %s", tag, text);
        emit(s, line);
    }
    // Holds the full text, even where the echoed line above was cut to its buffer.
    s.platformLines.push_back({priority, tag, text});  // a handful per run; always kept
}

void setLogHushedStderr(int fd) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Only the number is stored, so the descriptor must stay open until another value is set.
    s.hushedFd = fd;
}

void setLogEcho(bool toStderr) {
    state().echo = toStderr;
}
void setLogCapture(bool on) {
    state().capture = on;
}
const std::vector<std::string>& capturedLog() {
    return state().lines;
}
const std::vector<PlatformLogLine>& capturedPlatformLog() {
    return state().platformLines;
}
void clearCapturedLogs() {
    // Asset faults stay; forgetAssetFaults() clears those.
    state().lines.clear();
    state().platformLines.clear();
}

}  // namespace engine
