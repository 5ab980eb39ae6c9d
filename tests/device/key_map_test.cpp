// The key map: the 73 keys that give events and their engine codes; every other entry 0.
#include <gtest/gtest.h>

#include <map>

#include "device/window.h"

namespace {

// Written out key by key from the table of keys, not from the code's ranges.
std::map<int, int> expected_key_map()
{
    std::map<int, int> map = {
        {8, 127},   {9, 9},     {13, 10},   {20, 274},  {27, 27},   {32, 32},   {33, 272},  {34, 273},
        {35, 271},  {36, 270},  {37, 266},  {38, 264},  {39, 267},  {40, 265},  {45, 268},  {46, 269},
        {112, 256}, {113, 257}, {114, 258}, {115, 259}, {116, 260}, {117, 261}, {118, 262}, {119, 263},
        {186, ';'}, {187, '='}, {188, ','}, {189, '-'}, {190, '.'}, {191, '/'}, {192, '`'}, {219, '['},
        {220, '\\'}, {221, ']'}, {222, '\''},
    };
    const char* digits = "0123456789";
    for (int i = 0; i < 10; ++i)
        map[48 + i] = digits[i];
    const char* letters = "abcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < 26; ++i)
        map[65 + i] = letters[i];
    return map;
}

TEST(KeyMap, HoldsTheTableAndZeroElsewhere)
{
    Device device{};
    key_map_init(&device);
    const std::map<int, int> expected = expected_key_map();
    // The table's 73 rows: these 71 keys, and Shift and Ctrl with code 0.
    ASSERT_EQ(expected.size() + 2, 73u);
    for (int virtual_key = 0; virtual_key < 256; ++virtual_key) {
        const auto found = expected.find(virtual_key);
        EXPECT_EQ(device.key_map[virtual_key], found == expected.end() ? 0 : found->second) << virtual_key;
    }
    EXPECT_EQ(device.key_map[VK_SHIFT], 0);
    EXPECT_EQ(device.key_map[VK_CONTROL], 0);
}

// Entries outside the table keep what the Device held, which is zero at program start.
TEST(KeyMap, LeavesOtherEntriesAlone)
{
    Device device{};
    device.key_map[VK_F9] = 999;
    key_map_init(&device);
    EXPECT_EQ(device.key_map[VK_F9], 999);
    EXPECT_EQ(device.key_map[int{'A'}], 'a');
}

}  // namespace
