// One entry per parser that reads files a player or a broken disk can hand
// us. libFuzzer drives them in the fuzz build; the corpus test replays
// every saved input through the same entries in the ordinary builds, so a
// crash once found stays fixed.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tk::fuzz {

// A template file: parsed, and when it parses, built into a scene and run
// for a frame.
void templateInput(const uint8_t* data, size_t size);
// A store file on disk (the first byte also decides whether a backup file
// holds the rest), loaded and then written to.
void storeInput(const uint8_t* data, size_t size);
// A play-script text: each line split into words, and every word read as
// each kind of thing a command can take.
void scriptInput(const uint8_t* data, size_t size);
// A picture's entry in the raster cache: its run-length code decoded (and,
// when it makes up the rows, coded and decoded again to the same pixels),
// and the whole input read as a kept entry.
void rasterInput(const uint8_t* data, size_t size);

}  // namespace tk::fuzz
