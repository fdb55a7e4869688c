// Times a whole process from exec to its first presented frame:
//   first_present [--runs N] -- COMMAND [ARGS...]
// The command gets the write end of a pipe in TRICKS_PRESENT_FD and writes
// a line to it once its first frame is on the screen; the time from just
// before exec to that line is one run. After it the command is ended.
// Prints each run and the median, in milliseconds.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kTimeoutMs = 20000;

// One run; a negative result when the command never presented.
double timeOneRun(char** command) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        close(fds[0]);
        setenv("TRICKS_PRESENT_FD", std::to_string(fds[1]).c_str(), 1);
        execvp(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }
    close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    double ms = -1;
    char buf[64];
    if (poll(&p, 1, kTimeoutMs) == 1 && read(fds[0], buf, sizeof buf) > 0)
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    close(fds[0]);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5, i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--") {
            ++i;
            break;
        } else break;
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: first_present [--runs N] -- COMMAND [ARGS...]\n");
        return 2;
    }
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        const double ms = timeOneRun(argv + i);
        if (ms < 0) {
            std::fprintf(stderr, "first_present: run %d presented nothing within %d ms\n", r + 1, kTimeoutMs);
            return 1;
        }
        std::printf("run %d: %.1f ms\n", r + 1, ms);
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("median: %.1f ms\n", times[times.size() / 2]);
    return 0;
}
