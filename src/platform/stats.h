// The usage-statistics service: a local launch count, nothing leaves.
#pragma once
#include <string>

namespace tk {

class Stats {
public:
    // The count lives beside the settings store (storeFile; empty: nowhere).
    explicit Stats(std::string storeFile) : storeFile_(std::move(storeFile)) {}
    void start();
    void setLogging(bool on) { logging_ = on; }
    bool logging() const { return logging_; }
    int launchCount() const { return launches_; }
    bool started() const { return started_; }

private:
    std::string storeFile_;
    bool logging_ = true, started_ = false;
    int launches_ = 0;
};

}  // namespace tk
