/*
 * Runs a program as a child process with a chosen environment and an optional file-size limit, and
 * collects its output and exit status. The argument and environment blocks are built first, then
 * two pipes, then the child is spawned. The parent drains both pipes to their ends before it waits
 * for the child, since a child blocked on a full pipe would never exit. If the pipes or the spawn
 * fail, the status keeps its initial -1.
 */
#include "support/program_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>

extern char** environ;

namespace test {

// Counts newline characters, so a last line without one is left out: "a\nb" gives 1.
size_t ProgramRun::errLines() const {
    size_t n = 0;
    for (char c : err) n += c == '\n';
    return n;
}

// Matches the start of a file name after "file=" or a slash, so "libfoo" also finds
// "/usr/lib/libfoo.so.2".
bool ProgramRun::loaded(const std::string& library) const {
    return err.find("file=" + library) != std::string::npos ||
           err.find("/" + library) != std::string::npos;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

// Reads both pipes to their ends, whichever has something, so neither fills up and stalls the
// child.
void readBoth(int outFd, int errFd, std::string& out, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* into[2] = {&out, &err};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll skips negative descriptors, so a finished pipe stays in the array while the
                // other is still read.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env, rlim_t fileLimit) {
    // The pointers in argv point into these strings, so the store must be complete before they are
    // taken and must outlive the spawn.
    std::vector<std::string> argStore{program.string()};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Inherited entries named in env are dropped even when the new value is empty, which is
        // how a variable gets removed.
        if (!env.count(entry.substr(0, entry.find('=')))) envStore.push_back(entry);
    }
    for (const auto& [name, value] : env)
        if (!value.empty()) envStore.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    // stdout and stderr are pipes: a file-size limit holds for files only, so what the program
    // says about the files it could not write is all read.
    int outPipe[2], errPipe[2];
    ProgramRun run;
    // O_CLOEXEC closes the original pipe ends in the child at exec; the copies dup2 makes on
    // stdout and stderr stay open.
    if (pipe2(outPipe, O_CLOEXEC) != 0) return run;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return run;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files, errPipe[1], STDERR_FILENO);
    pid_t pid = 0;
    // The child takes the limit; a write past it must fail, not kill it (the program itself
    // ignores SIGXFSZ), so the signal is left at its default for the child.
    rlimit oldLimit{};
    // The child inherits the limit from this process, so it is lowered just before the spawn and
    // put back right after. Only the soft limit changes, as a lowered hard limit could not be
    // raised again without privilege.
    if (fileLimit) {
        getrlimit(RLIMIT_FSIZE, &oldLimit);
        rlimit limit = oldLimit;
        limit.rlim_cur = fileLimit;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const int spawned = posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), envp.data());
    if (fileLimit) setrlimit(RLIMIT_FSIZE, &oldLimit);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    // The reads reach end of file only once no write end is open, so the parent's own copies must
    // go first.
    close(outPipe[1]);
    close(errPipe[1]);
    readBoth(outPipe[0], errPipe[0], run.out, run.err);
    if (spawned == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // An exit code of 3 gives 3; death by SIGKILL (9) gives 137.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return run;
}

}  // namespace test
