// libFuzzer's entry for the template reader.
#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tk::fuzz::templateInput(data, size);
    return 0;
}
