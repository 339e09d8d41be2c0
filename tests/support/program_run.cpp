/*
 * Runs a program as a child process and returns its exit status with all it wrote. runProgram
 * builds the argument and environment arrays, sends the child's output and errors to files in a
 * temporary folder, waits for it to end, then reads the files back; ProgramRun's methods search
 * the error text.
 */
#include "support/program_run.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "support/temp_folder.hpp"

extern char** environ;

namespace test {

// Counts newlines, so an unterminated last line is left out: "a\nb" gives 1.
size_t ProgramRun::errLines() const {
    size_t n = 0;
    for (char c : err) n += c == '\n';
    return n;
}

// Matches the start of a file name, so "libx.so" also finds "libx.so.1".
bool ProgramRun::loaded(const std::string& library) const {
    return err.find("file=" + library) != std::string::npos ||
           err.find("/" + library) != std::string::npos;
}

// A file that can't be opened reads as empty text.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env, rlim_t fileLimit) {
    const TempFolder dir("program");
    const std::string outPath = (dir / "out").string(), errPath = (dir / "err").string();

    std::vector<std::string> argStore{program.string()};
    argStore.insert(argStore.end(), args.begin(), args.end());
    // These pointers lead into argStore's strings, so argStore must be complete first and outlive
    // the spawn.
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Names in env drop their inherited entry; an empty value then adds nothing back, which
        // unsets the variable.
        if (!env.count(entry.substr(0, entry.find('=')))) envStore.push_back(entry);
    }
    for (const auto& [name, value] : env)
        if (!value.empty()) envStore.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Files take any amount of output, where a full pipe would block the child while the parent
    // only waits.
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ProgramRun run;
    // The child takes the limit and the ignored SIGXFSZ (a write past it then fails with EFBIG).
    rlimit oldLimit{};
    void (*oldXfsz)(int) = SIG_DFL;
    if (fileLimit) {
        getrlimit(RLIMIT_FSIZE, &oldLimit);
        rlimit limit = oldLimit;
        // Only the soft limit changes, so it can be raised again after the spawn.
        limit.rlim_cur = fileLimit;
        setrlimit(RLIMIT_FSIZE, &limit);
        oldXfsz = std::signal(SIGXFSZ, SIG_IGN);
    }
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
    if (fileLimit) {
        setrlimit(RLIMIT_FSIZE, &oldLimit);
        std::signal(SIGXFSZ, oldXfsz);
    }
    if (spawned == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // Death by signal follows the shell's convention: signal 11 gives 139.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&files);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

}  // namespace test
