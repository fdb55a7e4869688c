// What each frame of a running game costs its main thread:
//   frame_cpu [--warmup S] [--then SHELL_COMMAND] [--seconds N] -- COMMAND [ARGS...]
// The command gets the write end of a pipe in TRICKS_FRAME_CPU_FD and
// writes a line per frame: the thread CPU time of that frame in
// microseconds. The first S seconds (the start) are not counted; then the
// shell command runs, if given, with the game's process id in TRICKS_PID
// (to click it somewhere with xdotool, say), and once it is done the next
// N seconds of frames are. Prints the number of frames and their 50th and
// 99th percentiles and maximum, in milliseconds.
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

using Clock = std::chrono::steady_clock;

struct Options {
    double warmup = 4;
    double seconds = 5;
    std::string then;
    char** command = nullptr;
};

bool parse(int argc, char** argv, Options& o) {
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--warmup" && i + 1 < argc) o.warmup = std::atof(argv[++i]);
        else if (a == "--seconds" && i + 1 < argc) o.seconds = std::atof(argv[++i]);
        else if (a == "--then" && i + 1 < argc) o.then = argv[++i];
        else if (a == "--") {
            ++i;
            break;
        } else return false;
    }
    if (i >= argc) return false;
    o.command = argv + i;
    return true;
}

// Reads whole lines from the pipe for this long; each one is a frame's
// microseconds, kept when keep is set. False once the game has gone.
class FrameLines {
public:
    explicit FrameLines(int fd) : fd_(fd) {}
    bool readFor(double seconds, std::vector<long>* keep) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            pollfd p{fd_, POLLIN, 0};
            const int ms = static_cast<int>(std::chrono::duration<double, std::milli>(until - Clock::now()).count());
            if (poll(&p, 1, std::max(ms, 1)) <= 0) continue;
            char buf[4096];
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) return false;
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] != '\n') {
                    pending_ += buf[i];
                    continue;
                }
                if (keep) keep->push_back(std::atol(pending_.c_str()));
                pending_.clear();
            }
        }
        return true;
    }

private:
    int fd_;
    std::string pending_;
};

double percentile(const std::vector<long>& sorted, double p) {
    const size_t i = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return static_cast<double>(sorted[std::min(i, sorted.size() - 1)]) / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: frame_cpu [--warmup S] [--then SHELL_COMMAND] [--seconds N] -- COMMAND [ARGS...]\n");
        return 2;
    }
    int fds[2];
    if (pipe(fds) != 0) return 1;
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        close(fds[0]);
        setenv("TRICKS_FRAME_CPU_FD", std::to_string(fds[1]).c_str(), 1);
        execvp(o.command[0], o.command);
        std::perror(o.command[0]);
        _exit(127);
    }
    close(fds[1]);
    FrameLines lines(fds[0]);
    std::vector<long> frames;
    bool alive = lines.readFor(o.warmup, nullptr);
    if (alive && !o.then.empty()) {
        // The game keeps writing while the command runs: read alongside.
        const pid_t helper = fork();
        if (helper == 0) {
            setenv("TRICKS_PID", std::to_string(pid).c_str(), 1);
            execl("/bin/sh", "sh", "-c", o.then.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        while (alive && waitpid(helper, &status, WNOHANG) == 0) alive = lines.readFor(0.05, nullptr);
        if (alive && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
            std::fprintf(stderr, "frame_cpu: the --then command failed\n");
            alive = false;
        }
    }
    if (alive) alive = lines.readFor(o.seconds, &frames);
    close(fds[0]);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!alive || frames.empty()) {
        std::fprintf(stderr, "frame_cpu: the game ended or wrote no frames\n");
        return 1;
    }
    std::sort(frames.begin(), frames.end());
    std::printf("frames: %zu\np50: %.3f ms\np99: %.3f ms\nmax: %.3f ms\n", frames.size(), percentile(frames, 0.5),
                percentile(frames, 0.99), static_cast<double>(frames.back()) / 1000.0);
    return 0;
}
