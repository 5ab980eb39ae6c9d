#include "device/device_types.h"

uint32_t rgb_pack(int32_t red, int32_t green, int32_t blue)
{
    return 0xFF000000u | (static_cast<uint32_t>(red) & 0xFF) << 16 | (static_cast<uint32_t>(green) & 0xFF) << 8 |
           (static_cast<uint32_t>(blue) & 0xFF);
}
