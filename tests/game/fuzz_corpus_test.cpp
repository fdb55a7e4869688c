// Every input the fuzzers keep (seeds, and each crash once found) goes
// through the readers again here, in the ordinary and the sanitizer builds.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_inputs.h"

namespace {

using Entry = void (*)(const uint8_t*, size_t);

int replayCorpus(const char* reader, Entry entry) {
    int count = 0;
    for (const auto& file : std::filesystem::directory_iterator(std::string(TRICKS_FUZZ_CORPUS) + "/" + reader)) {
        if (!file.is_regular_file()) continue;
        SCOPED_TRACE(file.path().string());
        std::ifstream in(file.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++count;
    }
    return count;
}

TEST(FuzzCorpus, EverySavedInputIsReadWithoutACrash) {
    EXPECT_GT(replayCorpus("template", tk::fuzz::templateInput), 0);
    EXPECT_GT(replayCorpus("store", tk::fuzz::storeInput), 0);
    EXPECT_GT(replayCorpus("script", tk::fuzz::scriptInput), 0);
    EXPECT_GT(replayCorpus("raster", tk::fuzz::rasterInput), 0);
}

}  // namespace
