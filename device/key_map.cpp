#include "device/window.h"

namespace {

struct KeyMapEntry {
    uint8_t virtual_key;
    uint16_t code;
};

// The keys that give events; every other virtual-key code maps to 0. Shift and Ctrl are
// modifiers only and keep 0. Digits 0-9 and letters A-Z are filled by ranges below.
constexpr KeyMapEntry KEY_MAP_TABLE[] = {
    {VK_BACK, 127},
    {VK_TAB, 9},
    {VK_RETURN, 10},
    {VK_CAPITAL, KEY_CAPS},
    {VK_ESCAPE, KEY_ESCAPE},
    {VK_SPACE, 32},
    {VK_PRIOR, KEY_PAGEUP},
    {VK_NEXT, KEY_PAGEDOWN},
    {VK_END, KEY_END},
    {VK_HOME, KEY_HOME},
    {VK_LEFT, KEY_LEFT},
    {VK_UP, KEY_UP},
    {VK_RIGHT, KEY_RIGHT},
    {VK_DOWN, KEY_DOWN},
    {VK_INSERT, KEY_INSERT},
    {VK_DELETE, KEY_DELETE},
    {VK_OEM_1, ';'},
    {VK_OEM_PLUS, '='},
    {VK_OEM_COMMA, ','},
    {VK_OEM_MINUS, '-'},
    {VK_OEM_PERIOD, '.'},
    {VK_OEM_2, '/'},
    {VK_OEM_3, '`'},
    {VK_OEM_4, '['},
    {VK_OEM_5, '\\'},
    {VK_OEM_6, ']'},
    {VK_OEM_7, '\''},
};

}  // namespace

void key_map_init(Device* device)
{
    for (const KeyMapEntry& entry : KEY_MAP_TABLE)
        device->key_map[entry.virtual_key] = entry.code;
    for (int digit = '0'; digit <= '9'; ++digit)
        device->key_map[digit] = static_cast<uint16_t>(digit);
    for (int letter = 'A'; letter <= 'Z'; ++letter)
        device->key_map[letter] = static_cast<uint16_t>(letter - 'A' + 'a');
    for (int function = 0; function < 8; ++function)
        device->key_map[VK_F1 + function] = static_cast<uint16_t>(KEY_F1 + function);
}
