// Jobs on kept threads: every result comes back, and a job that waits on
// jobs it started itself (a picture waiting on its bands) is never stuck
// behind them, however many such jobs run at once.
#include "platform/tasks.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace {

int sumOfInnerJobs(int outer, int inner) {
    std::vector<std::future<int>> jobs;
    for (int i = 0; i < inner; ++i)
        jobs.push_back(tk::startKeptTask([](int a, int b) { return a * 100 + b; }, outer, i));
    int sum = 0;
    for (auto& job : jobs) sum += job.get();
    return sum;
}

TEST(KeptTasks, JobsWaitingOnTheirOwnJobsAllFinishWithTheirResults) {
    constexpr int kOuter = 24, kInner = 6;
    std::vector<std::future<int>> jobs;
    for (int o = 0; o < kOuter; ++o) jobs.push_back(tk::startKeptTask(sumOfInnerJobs, o, kInner));
    for (int o = 0; o < kOuter; ++o) EXPECT_EQ(jobs[o].get(), o * 100 * kInner + kInner * (kInner - 1) / 2);
}

TEST(KeptTasks, ArgumentsAreTheJobsOwnCopies) {
    std::string text = "raster";
    auto job = tk::startKeptTask([](const std::string& s) { return s + " kept"; }, text);
    text = "changed";
    EXPECT_EQ(job.get(), "raster kept");
}

}  // namespace
