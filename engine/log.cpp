#include "engine/log.hpp"

#include <cstdarg>
#include <cstdio>

namespace engine {
namespace {

struct LogState {
    bool echo = true;
    bool capture = false;
    std::vector<std::string> lines;
    std::vector<PlatformLogLine> platformLines;
};

LogState& state() {
    static LogState s;
    return s;
}

void write(bool toStderr, const char* format, va_list args) {
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    LogState& s = state();
    if (toStderr) std::fprintf(stderr, "%s\n", buffer);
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

void platformLog(LogPriority priority, const char* tag, const char* text) {
    LogState& s = state();
    if (s.echo) std::fprintf(stderr, "[%s] %s\n", tag, text);
    s.platformLines.push_back({priority, tag, text});  // a handful per run; always kept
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
    state().lines.clear();
    state().platformLines.clear();
}

}  // namespace engine
