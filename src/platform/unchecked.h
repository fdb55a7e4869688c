// What happened that a script has not checked yet. A check looks only at
// what came after the previous check of its kind, so everything up to what
// it found can go; a run that never checks keeps only the newest entries.
#pragma once
#include <cstddef>
#include <deque>
#include <utility>

namespace tk {

template <class T> class Unchecked {
public:
    static constexpr size_t kKeep = size_t{1} << 16;

    void push(T v) {
        items_.push_back(std::move(v));
        if (items_.size() > kKeep) {
            items_.pop_front();
            ++dropped_;
        }
    }
    const std::deque<T>& items() const { return items_; }
    // Entry k was what a check looked for: it and all before it are done.
    void checkedThrough(size_t k) {
        items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(k + 1));
        dropped_ = 0;
    }
    // How many unchecked entries were let go to keep the bound.
    size_t dropped() const { return dropped_; }

private:
    std::deque<T> items_;
    size_t dropped_ = 0;
};

}  // namespace tk
