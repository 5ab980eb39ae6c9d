// libFuzzer target for the property file: any bytes as "prop_config" are read without
// a fault, and every setting afterwards is -1 or a value from 0 to INT32_MAX.
#include <cstdint>
#include <cstdio>

#include "core/prop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static constexpr const char* path = "prop_fuzz_input";
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    prop_read(path);
    for (int index = 0; index < PROP_COUNT; ++index)
        if (prop_get(index) < -1)
            __builtin_trap();
    return 0;
}
