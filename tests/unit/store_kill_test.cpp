// Kills a process that is writing settings as fast as it can, at random
// instants, and checks that what is left on disk always loads as exactly
// one whole version: the last one written or the one being written, never
// keys of each.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/store.h"

namespace fs = std::filesystem;
using Entries = std::map<std::string, tk::SettingsStore::Value>;

namespace {

// Written by the child, read by the parent after the kill. `about` is the
// version the child is writing, `done` the last one whose set* returned.
struct Progress {
    std::atomic<int64_t> about;
    std::atomic<int64_t> done;
};
static_assert(std::atomic<int64_t>::is_always_lock_free, "shared across processes");

// Long enough to span several pages of the file, and every part of it
// names the counter, so a file mixing two versions cannot pass.
std::string counterText(int64_t k) {
    std::string piece = "第" + std::to_string(k) + "次;";
    std::string text;
    for (int i = 0; i < 400; ++i) text += piece;
    return text;
}

// Version w is what the store holds after the child's w-th write. Each
// write is one batch that changes two keys, so any file that mixes two
// versions (n of one, s of the other) is caught.
Entries versionAfter(int64_t w) {
    Entries e;
    if (w >= 1) {
        e["n"] = w;
        e["s"] = counterText(w);
    }
    return e;
}

void writeVersion(tk::SettingsStore& store, int64_t w) {
    tk::SettingsStore::Batch oneSave(store);
    store.setInt("n", static_cast<int>(w));
    store.setString("s", counterText(w));
}

// Writes until killed; after `stopAfter` writes it only waits for the kill.
[[noreturn]] void runWriter(const std::string& path, Progress* progress, int64_t stopAfter) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    tk::SettingsStore store(path);
    int64_t w = progress->done.load();
    if (store.entries() != versionAfter(w)) ::_exit(10);
    for (;;) {
        progress->about.store(w + 1);
        writeVersion(store, w + 1);
        if (!store.lastWriteOk()) ::_exit(11);
        progress->done.store(++w);
        if (w == stopAfter) {
            for (;;) ::pause();
        }
    }
}

class StoreKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tk_store_kill_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = (dir_ / "settings.json").string();
        void* mem = ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(mem, MAP_FAILED);
        progress_ = new (mem) Progress{};
        const char* seed = std::getenv("TK_STORE_KILL_SEED");
        seed_ = seed ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : 20240528u;
    }
    void TearDown() override {
        if (progress_) ::munmap(progress_, sizeof(Progress));
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Starts a writer that continues from version `base`; `killWhen` runs
    // in the parent and returns when it is time to kill.
    template <typename Wait> void killWriter(int64_t base, int64_t stopAfter, Wait killWhen) {
        progress_->about.store(base);
        progress_->done.store(base);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) runWriter(path_, progress_, stopAfter);
        killWhen();
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer ended by itself, exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }

    // The store on disk must read as version `done` or `about`; returns it.
    // A kill never damages a file: the only damaged copies are those the
    // test planted.
    int64_t checkCompleteVersion(int plantedDamage = 0) {
        const int64_t done = progress_->done.load();
        const int64_t about = progress_->about.load();
        std::vector<std::string> log;
        tk::SettingsStore store(path_, [&](const std::string& l) { log.push_back(l); });
        for (const auto& line : log) {
            if (plantedDamage == 0) {
                EXPECT_EQ(line.find("damaged"), std::string::npos) << line;
            }
        }
        int damagedCopies = 0;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            damagedCopies += entry.path().filename().string().find(".damaged-") != std::string::npos;
        }
        EXPECT_EQ(damagedCopies, plantedDamage);
        int64_t found = -1;
        for (int64_t w : {done, about}) {
            if (store.entries() == versionAfter(w)) found = w;
        }
        EXPECT_GE(found, 0) << "after kill: done " << done << ", about " << about
                            << "; store has n=" << store.getInt("n") << " s=" << store.getString("s").substr(0, 24)
                            << "...";
        checkBackup(done, about);
        return found;
    }

    // The backup alone must also be a complete version, one step back at most.
    void checkBackup(int64_t done, int64_t about) {
        const std::string bak = path_ + ".bak";
        if (!fs::exists(bak)) return;
        const fs::path lone = dir_ / "lone";
        fs::create_directory(lone);
        fs::copy_file(bak, lone / "settings.json", fs::copy_options::overwrite_existing);
        tk::SettingsStore backup((lone / "settings.json").string());
        bool ok = false;
        for (int64_t w = std::max<int64_t>(done - 1, 1); w <= about; ++w) {
            ok = ok || backup.entries() == versionAfter(w);
        }
        EXPECT_TRUE(ok) << "backup is no recent complete version; done " << done << ", about " << about
                        << ", backup n=" << backup.getInt("n");
        fs::remove_all(lone);
    }

    fs::path dir_;
    std::string path_;
    Progress* progress_ = nullptr;
    unsigned seed_ = 0;
};

TEST_F(StoreKillTest, KillAtRandomInstantsLeavesACompleteVersion) {
    SCOPED_TRACE("seed " + std::to_string(seed_) + " (TK_STORE_KILL_SEED)");
    std::mt19937 rng(seed_);
    std::uniform_int_distribution<int> sleepUs(0, 20000);
    int64_t version = 0;
    int midWrite = 0;
    for (int i = 0; i < 100 && !HasFailure(); ++i) {
        SCOPED_TRACE("iteration " + std::to_string(i));
        const int us = sleepUs(rng);
        killWriter(version, -1, [us] { std::this_thread::sleep_for(std::chrono::microseconds(us)); });
        midWrite += progress_->about.load() != progress_->done.load();
        const int64_t found = checkCompleteVersion();
        ASSERT_GE(found, version) << "went back in time";
        version = found;
    }
    EXPECT_GT(version, 0) << "the writer never completed a write";
    std::printf("[ info     ] reached version %lld; %d of 100 kills landed inside a write\n",
                static_cast<long long>(version), midWrite);
}

TEST_F(StoreKillTest, KillDuringTheFirstWriteLeavesNothingOrVersionOne) {
    SCOPED_TRACE("seed " + std::to_string(seed_) + " (TK_STORE_KILL_SEED)");
    std::mt19937 rng(seed_ + 1);
    std::uniform_int_distribution<int> spinUs(0, 2000);
    for (int i = 0; i < 60 && !HasFailure(); ++i) {
        SCOPED_TRACE("iteration " + std::to_string(i));
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
        const int us = spinUs(rng);
        killWriter(0, 1, [this, us] {
            // Wait for the first write to begin, then a little more.
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (progress_->about.load() < 1 && std::chrono::steady_clock::now() < limit) {
                std::this_thread::yield();
            }
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
            while (std::chrono::steady_clock::now() < until) {
            }
        });
        EXPECT_LE(checkCompleteVersion(), 1);
    }
}

// A random kill rarely lands in a gap of a few instructions between two
// system calls, and such a gap is exactly where a wrong order of link,
// rename and unlink loses the file. The disk changes only through system
// calls, so stopping the writer at each one in turn and killing it there
// reaches every state a kill can leave: first write (no file yet), second
// (no backup yet), third (file and backup).
TEST_F(StoreKillTest, KillAtEachSystemCallOfTheFirstWrites) {
    struct Start {
        const char* what;
        int64_t base;  // the version the writer finds
        bool damagedFile;
    };
    const Start starts[] = {
        {"empty directory", 0, false},
        {"damaged file, backup only", 1, true},
    };
    constexpr int64_t kWrites = 3;
    for (const auto& start : starts) {
        SCOPED_TRACE(start.what);
        bool covered = false;
        for (int stopAt = 1; !covered && !HasFailure(); ++stopAt) {
            SCOPED_TRACE("killed at system call " + std::to_string(stopAt));
            for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
            if (start.damagedFile) {
                {
                    tk::SettingsStore s(path_);
                    writeVersion(s, 1);
                }
                fs::copy_file(path_, path_ + ".bak");  // the backup holds version 1
                std::FILE* f = std::fopen(path_.c_str(), "wb");
                ASSERT_NE(f, nullptr);
                std::fputs("{\"n\": 2, \"s\"", f);
                std::fclose(f);
            }
            progress_->about.store(start.base);
            progress_->done.store(start.base);
            const int64_t last = start.base + kWrites;
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(20);
                ::raise(SIGSTOP);
                runWriter(path_, progress_, last);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            if (!WIFSTOPPED(status)) {
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 20);
                GTEST_SKIP() << "ptrace is not allowed here";
            }
            ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
                     reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
            // Count system call entries; a kill at an entry stop lands
            // before that call has done anything.
            int entries = 0;
            bool entering = true;
            intptr_t deliver = 0;
            for (;;) {
                ASSERT_EQ(::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(deliver)), 0);
                deliver = 0;
                ASSERT_EQ(::waitpid(pid, &status, 0), pid);
                ASSERT_TRUE(WIFSTOPPED(status)) << "writer ended by itself, status " << status;
                if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
                    deliver = WSTOPSIG(status);
                    continue;
                }
                if (progress_->done.load() == last) {
                    covered = true;  // every call of the writes has been a kill point
                    break;
                }
                if (entering && ++entries == stopAt) break;
                entering = !entering;
            }
            ::kill(pid, SIGKILL);
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            const int64_t found = checkCompleteVersion(start.damagedFile ? 1 : 0);
            if (covered) {
                EXPECT_EQ(found, last);
                std::printf("[ info     ] %s: %d kill points covered %lld writes\n", start.what, stopAt,
                            static_cast<long long>(kWrites));
            }
        }
    }
}

}  // namespace
