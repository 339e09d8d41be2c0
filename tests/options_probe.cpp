// Reads a command line with the desktop program's own option parser and tells whether the
// program would start a game with it: exit 0 when it would; else the parser's line on stderr and
// its exit code (3 for a line that only prints --help or --version). The package check runs it on
// every Exec= line of the packaged desktop file:
//   options_probe --kiosk        -> 0
//   options_probe --kisok        -> 2, "tinyvet: ... --kisok ..."
#include <cstdio>

#include "app/options.hpp"

int main(int argc, char** argv) {
    const tinyvet::ParsedOptions parsed = tinyvet::parseOptions(argc, argv);
    std::fputs(parsed.error.c_str(), stderr);
    if (!parsed.exitCode) return 0;
    if (*parsed.exitCode != 0) return *parsed.exitCode;
    std::fputs("options_probe: this command line only prints a text and starts no game\n", stderr);
    return 3;
}
