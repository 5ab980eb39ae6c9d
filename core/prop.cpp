#include "core/prop.h"

#include <cstdio>
#include <cstring>

static int32_t prop_table[PROP_COUNT];

static constexpr const char* prop_keys[PROP_COUNT] = {"width", "height", "flip", "buffer"};

// A word is at most this many bytes; only the first WORD_COMPARED of them take part in
// the comparison with the keys.
static constexpr int WORD_MAX = 128;
static constexpr int WORD_COMPARED = 127;

static bool prop_is_letter(int b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
static bool prop_is_digit(int b) { return b >= '0' && b <= '9'; }

// Reads the word that begins with `first`. Returns the byte that ended it: the space or
// tab (consumed), the byte after a 128th byte, or EOF. Sets *target on a key match.
static int prop_read_word(FILE* file, int first, int* target)
{
    char word[WORD_MAX + 1];
    int length = 0;
    int b = first;
    for (;;) {
        word[length++] = static_cast<char>(b);
        if (length == WORD_MAX) {
            b = std::fgetc(file);
            break;
        }
        b = std::fgetc(file);
        if (b == EOF || b == ' ' || b == '\t')
            break;
    }
    if (length > WORD_COMPARED)
        length = WORD_COMPARED;
    word[length] = '\0';
    for (int i = 0; i < PROP_COUNT; ++i)
        if (std::strcmp(word, prop_keys[i]) == 0)
            *target = i;
    return b;
}

// Reads the number that begins with digit `first`; the byte after its last digit is
// consumed unexamined. Values past INT32_MAX saturate there instead of wrapping.
static int32_t prop_read_number(FILE* file, int first)
{
    int64_t value = first - '0';
    for (int b = std::fgetc(file); prop_is_digit(b); b = std::fgetc(file)) {
        value = value * 10 + (b - '0');
        if (value > INT32_MAX)
            value = INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

void prop_read(const char* path)
{
    for (int32_t& entry : prop_table)
        entry = -1;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return;
    int target = -1;
    bool in_comment = false;
    int b = std::fgetc(file);
    while (b != EOF) {
        if (b == 13 || b == 10)
            in_comment = false;
        else if (in_comment) {
            b = std::fgetc(file);
            continue;
        }
        if (b == '@')
            break;
        if (b == '/') {
            in_comment = true;
            b = std::fgetc(file);
            continue;
        }
        if (prop_is_letter(b)) {
            b = prop_read_word(file, b, &target);
            // The byte that ended the word is looked at as a possible digit.
        }
        if (prop_is_digit(b)) {
            const int32_t value = prop_read_number(file, b);
            if (target >= 0)
                prop_table[target] = value;
        }
        b = std::fgetc(file);
    }
    std::fclose(file);
}

int32_t prop_get(int index)
{
    return prop_table[index];
}
