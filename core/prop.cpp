#include "core/prop.h"

#include <cstdio>
#include <cstring>

#include "core/file.h"

static int32_t prop_table[PROP_COUNT];

static constexpr const char* prop_keys[PROP_COUNT] = {"width", "height",     "flip",    "buffer", "scale",
                                                       "fps",   "fullscreen", "threads", "motion", "contrast"};

// A word is at most this many bytes; only the first WORD_COMPARED of them take part in
// the comparison with the keys.
static constexpr int WORD_MAX = 128;
static constexpr int WORD_COMPARED = 127;

// The file as the reader sees it: its first PROP_FILE_LIMIT bytes, then its end.
struct PropInput {
    FILE* file;
    uint32_t left;
};

static int prop_next(PropInput& input)
{
    if (input.left == 0)
        return EOF;
    --input.left;
    return std::fgetc(input.file);
}

static bool prop_is_letter(int b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
static bool prop_is_digit(int b) { return b >= '0' && b <= '9'; }

// Reads the word that begins with `first`. Returns the byte that ended it: the space or
// tab (consumed), the byte after a 128th byte, or EOF. Sets *target on a key match.
static int prop_read_word(PropInput& input, int first, int* target)
{
    char word[WORD_MAX + 1];
    int length = 0;
    int b = first;
    for (;;) {
        word[length++] = static_cast<char>(b);
        if (length == WORD_MAX) {
            b = prop_next(input);
            break;
        }
        b = prop_next(input);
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
static int32_t prop_read_number(PropInput& input, int first)
{
    int64_t value = first - '0';
    for (int b = prop_next(input); prop_is_digit(b); b = prop_next(input)) {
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
    // Only a regular file is read: a FIFO would wait for a writer and a device such as
    // /dev/zero would never end.
    FILE* file = file_open(path, FILE_READ);
    if (!file)
        return;
    PropInput input{file, PROP_FILE_LIMIT};
    int target = -1;
    bool in_comment = false;
    int b = prop_next(input);
    while (b != EOF) {
        if (b == 13 || b == 10)
            in_comment = false;
        else if (in_comment) {
            b = prop_next(input);
            continue;
        }
        if (b == '@')
            break;
        if (b == '/') {
            in_comment = true;
            b = prop_next(input);
            continue;
        }
        if (prop_is_letter(b)) {
            b = prop_read_word(input, b, &target);
            // The byte that ended the word is looked at as a possible digit.
        }
        if (prop_is_digit(b)) {
            const int32_t value = prop_read_number(input, b);
            if (target >= 0)
                prop_table[target] = value;
        }
        b = prop_next(input);
    }
    std::fclose(file);
}

int32_t prop_get(int index)
{
    return prop_table[index];
}

void prop_set(int index, int32_t value)
{
    if (index >= 0 && index < PROP_COUNT)
        prop_table[index] = value;
}
