// libFuzzer's entry for the raster cache's reader.
#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tk::fuzz::rasterInput(data, size);
    return 0;
}
