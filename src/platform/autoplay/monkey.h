// The monkey: the real game driven by seeded random input, with the
// invariants checked after every event. It presses, glides and releases
// on whatever is shown or anywhere, uses the back key, tilts and turns the
// device, makes videos ready or not and ends them, and lets time pass (now
// and then long enough for a level's own clock to end it under a dialog).
// When the game quits it starts it again on the same store.
//
// Checked after each event:
//   - every probe named fault... (the game's own invariants) reads "":
//     among them, the purse is what the store holds, and no play of a
//     level begins with a result that an earlier play raised;
//   - the store file parses, and holds just what the store holds in memory.
// A sanitizer report ends the process by itself.
//
// Every event is also written as a play-script line to a file beside the
// store (STORE.play), from the latest start of the game on, headed by that
// start's store: after any failure, even one that ends the process, that
// file replays the run with tools/run_play.sh.
#pragma once
#include <cstdint>

#include "platform/headless/headless_driver.h"  // it starts the game as the driver does

namespace tk::autoplay {

struct MonkeyOptions {
    uint64_t seed = 0;
    long events = 0;
};

// Returns 0 when every check held, 1 after printing the failure.
int runMonkey(const headless::Options& opts, const MonkeyOptions& monkey, const headless::MakeEngine& make);

}  // namespace tk::autoplay
