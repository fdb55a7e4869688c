// libFuzzer's entry for the script reader.
#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tk::fuzz::scriptInput(data, size);
    return 0;
}
