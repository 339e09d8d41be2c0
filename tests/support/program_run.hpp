// Running the desktop program as a child process, the way a person or a script runs it, and
// reading what it printed.
//
//   const test::ProgramRun run = test::runProgram(TINYVET_PROGRAM, {"--headless"}, {{"DISPLAY",
//   ""}}); EXPECT_EQ(run.status, 0);
//
// The child's stdout and stderr are read through pipes; stdin is /dev/null.
#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace test {

struct ProgramRun {
    int status = -1;  // the exit code, or 128 + the signal that ended it
    std::string out, err;
    size_t errLines() const;
    // Whether the dynamic loader's log (LD_DEBUG=files, on stderr) names a library it loaded.
    bool loaded(const std::string& library) const;
};

// Runs `program` with `args`; `env` overrides the environment (an empty value removes a
// variable). A `fileLimit` (bytes) stands for a disk that fills up: no file the program writes
// grows past it; a write past it fails, and SIGXFSZ is left at its default, so a program that
// does not ignore it dies of it.
ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env = {}, rlim_t fileLimit = 0);

// A whole file as text (empty when it cannot be read).
std::string readFile(const std::filesystem::path& path);

}  // namespace test
