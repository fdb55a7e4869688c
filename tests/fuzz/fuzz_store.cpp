// libFuzzer's entry for the store reader.
#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tk::fuzz::storeInput(data, size);
    return 0;
}
