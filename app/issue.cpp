// The compiled manifest; see issue.h. The file is text, one entry a line, each line ended by
// '\n' and its fields parted by one space, the entries in this order:
//
//   ombrel issue 1                 the format and its version
//   title Wellnote #1 (2006)       the rest of the line, 1 to 63 bytes of 8-bit text
//   page back1.jpg 00.jpg 1        2 to 10 lines: background, page picture, water 0 or 1;
//                                  the pages are numbered from 0 in this order
//   cover 5                        the page with the menu
//   row 3                          one line a menu row from the top: the page it opens,
//                                  every page but the cover once
//   track music1.ogg               1 to 8 lines, in play order
//   end
//
// Every count and length is checked as it is read, so that a damaged file of any bytes
// gives a reason and never a record out of its bounds.
#include "app/issue.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "app/pages.h"
#include "core/file.h"

namespace {

constexpr const char* ISSUE_MAGIC = "ombrel issue";
constexpr int32_t ISSUE_VERSION = 1;

// The entries in the order the file holds them.
enum IssueStage { STAGE_MAGIC, STAGE_TITLE, STAGE_PAGES, STAGE_ROWS, STAGE_TRACKS, STAGE_ENDED };

struct IssueReader {
    const char* path;
    int32_t line;  // the line being read, from 1
    Issue issue;
    IssueStage stage;
    char* reason;
    int32_t reason_size;
};

[[gnu::format(printf, 2, 3)]] IssueStatus issue_fail(IssueReader& reader, const char* format, ...)
{
    if (reader.reason && reader.reason_size > 0) {
        const size_t size = size_t(reader.reason_size);
        const int used = reader.line > 0 ? std::snprintf(reader.reason, size, "%s:%d: ", reader.path, reader.line)
                                         : std::snprintf(reader.reason, size, "%s: ", reader.path);
        if (used >= 0 && used < reader.reason_size) {
            va_list arguments;
            va_start(arguments, format);
            std::vsnprintf(reader.reason + used, size_t(reader.reason_size - used), format, arguments);
            va_end(arguments);
        }
    }
    return ISSUE_DAMAGED;
}

// Copies the `length` bytes at `text` into a field of `size` bytes with its zero; false when
// they do not fit.
bool issue_copy(char* field, int32_t size, const char* text, int32_t length)
{
    if (length >= size)
        return false;
    std::memcpy(field, text, size_t(length));
    field[length] = '\0';
    return true;
}

bool issue_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

bool issue_name_span(const char* text, int32_t length)
{
    if (length < 1 || length >= ISSUE_NAME_SIZE || text[0] == '.')
        return false;
    for (int32_t i = 0; i < length; ++i)
        if (!issue_name_char(text[i]))
            return false;
    return true;
}

// One line's fields, parted by single spaces: at most four of them.
struct IssueFields {
    const char* text[4];
    int32_t length[4];
    int32_t count;
};

bool issue_split(const char* line, int32_t length, IssueFields& fields)
{
    fields.count = 0;
    int32_t start = 0;
    for (int32_t i = 0; i <= length; ++i) {
        if (i < length && line[i] != ' ')
            continue;
        if (i == start || fields.count == int32_t(std::size(fields.text)))
            return false;
        fields.text[fields.count] = line + start;
        fields.length[fields.count] = i - start;
        ++fields.count;
        start = i + 1;
    }
    return true;
}

bool issue_is(const IssueFields& fields, int32_t index, const char* word)
{
    const size_t length = std::strlen(word);
    return fields.length[index] == int32_t(length) && std::memcmp(fields.text[index], word, length) == 0;
}

// A page number of one or two digits below `count`, or -1.
int32_t issue_index(const char* text, int32_t length, int32_t count)
{
    if (length < 1 || length > 2)
        return -1;
    int32_t value = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value < count ? value : -1;
}

IssueStatus issue_title(IssueReader& reader, const char* text, int32_t length)
{
    if (length < 1)
        return issue_fail(reader, "the title is empty");
    if (length >= ISSUE_TITLE_SIZE)
        return issue_fail(reader, "the title is longer than %d bytes", ISSUE_TITLE_SIZE - 1);
    for (int32_t i = 0; i < length; ++i)
        if (uint8_t(text[i]) < 0x20 || text[i] == 0x7F)
            return issue_fail(reader, "the title holds a control byte");
    issue_copy(reader.issue.title, ISSUE_TITLE_SIZE, text, length);
    reader.stage = STAGE_PAGES;
    return ISSUE_READ;
}

IssueStatus issue_page(IssueReader& reader, const IssueFields& fields)
{
    Issue& issue = reader.issue;
    if (fields.count != 4)
        return issue_fail(reader, "a page line is: page BACKGROUND PICTURE WATER");
    if (issue.page_count == ISSUE_MAX_PAGES)
        return issue_fail(reader, "more than %d pages", ISSUE_MAX_PAGES);
    if (!issue_name_span(fields.text[1], fields.length[1]) || !issue_name_span(fields.text[2], fields.length[2]))
        return issue_fail(reader, "a picture's name is 1 to %d letters, digits, '.', '_' or '-'", ISSUE_NAME_SIZE - 1);
    if (!issue_is(fields, 3, "0") && !issue_is(fields, 3, "1"))
        return issue_fail(reader, "the water is 0 or 1");
    IssuePage& page = issue.pages[issue.page_count++];
    issue_copy(page.background, ISSUE_NAME_SIZE, fields.text[1], fields.length[1]);
    issue_copy(page.page, ISSUE_NAME_SIZE, fields.text[2], fields.length[2]);
    page.water_mode = fields.text[3][0] - '0';
    page.menu_active = 0;
    return ISSUE_READ;
}

IssueStatus issue_cover(IssueReader& reader, const IssueFields& fields)
{
    Issue& issue = reader.issue;
    if (issue.page_count < 2)
        return issue_fail(reader, "an issue has a cover and at least one page beside it");
    const int32_t cover = fields.count == 2 ? issue_index(fields.text[1], fields.length[1], issue.page_count) : -1;
    if (cover < 0)
        return issue_fail(reader, "the cover is one of the %d pages", issue.page_count);
    issue.cover = cover;
    issue.pages[cover].menu_active = 1;
    reader.stage = STAGE_ROWS;
    return ISSUE_READ;
}

IssueStatus issue_row(IssueReader& reader, const IssueFields& fields)
{
    Issue& issue = reader.issue;
    const int32_t page = fields.count == 2 ? issue_index(fields.text[1], fields.length[1], issue.page_count) : -1;
    if (page < 0)
        return issue_fail(reader, "a menu row opens one of the %d pages", issue.page_count);
    if (page == issue.cover)
        return issue_fail(reader, "a menu row opens the cover");
    for (int32_t row = 0; row < issue.menu_count; ++row)
        if (issue.menu_pages[row] == page)
            return issue_fail(reader, "page %d has two menu rows", page);
    issue.menu_pages[issue.menu_count++] = page;
    return ISSUE_READ;
}

IssueStatus issue_track(IssueReader& reader, const IssueFields& fields)
{
    Issue& issue = reader.issue;
    if (issue.menu_count != issue.page_count - 1)
        return issue_fail(reader, "%d menu rows for %d pages beside the cover", issue.menu_count, issue.page_count - 1);
    if (fields.count != 2 || !issue_name_span(fields.text[1], fields.length[1]))
        return issue_fail(reader, "a track's name is 1 to %d letters, digits, '.', '_' or '-'", ISSUE_NAME_SIZE - 1);
    if (issue.track_count == ISSUE_MAX_TRACKS)
        return issue_fail(reader, "more than %d tracks", ISSUE_MAX_TRACKS);
    issue_copy(issue.tracks[issue.track_count++], ISSUE_NAME_SIZE, fields.text[1], fields.length[1]);
    reader.stage = STAGE_TRACKS;
    return ISSUE_READ;
}

IssueStatus issue_entry(IssueReader& reader, const char* line, int32_t length)
{
    if (reader.stage == STAGE_MAGIC) {
        const int32_t magic = int32_t(std::strlen(ISSUE_MAGIC));
        if (length <= magic || std::memcmp(line, ISSUE_MAGIC, size_t(magic)) != 0 || line[magic] != ' ')
            return issue_fail(reader, "not a compiled issue manifest");
        const int32_t version = issue_index(line + magic + 1, length - magic - 1, 100);
        if (version != ISSUE_VERSION)
            return issue_fail(reader, "version '%.*s'; this engine reads version %d", int(length - magic - 1),
                              line + magic + 1, ISSUE_VERSION);
        reader.stage = STAGE_TITLE;
        return ISSUE_READ;
    }
    if (reader.stage == STAGE_ENDED)
        return issue_fail(reader, "a line after the end");
    const char* space = static_cast<const char*>(std::memchr(line, ' ', size_t(length)));
    const int32_t keyword = space ? int32_t(space - line) : length;
    auto is = [&](const char* word) {
        return keyword == int32_t(std::strlen(word)) && std::memcmp(line, word, size_t(keyword)) == 0;
    };
    if (reader.stage == STAGE_TITLE)
        return is("title") ? issue_title(reader, line + keyword + (space ? 1 : 0), length - keyword - (space ? 1 : 0))
                           : issue_fail(reader, "the title comes first");
    IssueFields fields;
    if (!issue_split(line, length, fields))
        return issue_fail(reader, "fields are parted by one space");
    if (is("page") && reader.stage == STAGE_PAGES)
        return issue_page(reader, fields);
    if (is("cover") && reader.stage == STAGE_PAGES)
        return issue_cover(reader, fields);
    if (is("row") && reader.stage == STAGE_ROWS)
        return issue_row(reader, fields);
    if (is("track") && (reader.stage == STAGE_ROWS || reader.stage == STAGE_TRACKS))
        return issue_track(reader, fields);
    if (is("end") && fields.count == 1 && reader.stage == STAGE_TRACKS) {
        reader.stage = STAGE_ENDED;
        return ISSUE_READ;
    }
    if (is("end") && reader.stage == STAGE_ROWS)
        return issue_fail(reader, "no track before the end");
    for (const char* word : {"title", "page", "cover", "row", "track", "end"})
        if (is(word))
            return issue_fail(reader, "'%s' out of place: the entries are title, page, cover, row, track, end", word);
    return issue_fail(reader, "an unknown entry");
}

// The compiled manifest being written: `used` of `size` bytes, until a line does not fit.
struct IssueWriter {
    char* out;
    int32_t size;
    int32_t used;
    bool fits;
};

[[gnu::format(printf, 2, 3)]] void issue_put(IssueWriter& writer, const char* format, ...)
{
    if (!writer.fits)
        return;
    va_list arguments;
    va_start(arguments, format);
    const int n = std::vsnprintf(writer.out + writer.used, size_t(writer.size - writer.used), format, arguments);
    va_end(arguments);
    writer.fits = n >= 0 && n < writer.size - writer.used;
    if (writer.fits)
        writer.used += n;
}

}  // namespace

void issue_fixed(Issue* out)
{
    *out = {};
    std::snprintf(out->title, sizeof out->title, "%s", PAGE_TITLE);
    out->page_count = PAGE_COUNT;
    for (int32_t i = 0; i < PAGE_COUNT; ++i) {
        IssuePage& page = out->pages[i];
        std::snprintf(page.background, sizeof page.background, "%s", PAGE_TABLE[i].background);
        std::snprintf(page.page, sizeof page.page, "%s", PAGE_TABLE[i].page);
        page.water_mode = PAGE_TABLE[i].water_mode;
        page.menu_active = PAGE_TABLE[i].menu_active;
    }
    out->cover = PAGE_DEFAULT;
    out->menu_count = MENU_ROW_COUNT;
    for (int32_t row = 0; row < MENU_ROW_COUNT; ++row)
        out->menu_pages[row] = MENU_PAGES[row];
    out->track_count = int32_t(std::size(PAGE_TRACKS));
    for (int32_t i = 0; i < out->track_count; ++i)
        std::snprintf(out->tracks[i], sizeof out->tracks[i], "%s", PAGE_TRACKS[i]);
}

static_assert(PAGE_COUNT <= ISSUE_MAX_PAGES && MENU_ROW_COUNT == PAGE_COUNT - 1, "the fixed table fits the record");

IssueStatus issue_parse(const char* text, int32_t size, const char* path, Issue* out, char* reason,
                        int32_t reason_size)
{
    IssueReader reader{path, 0, {}, STAGE_MAGIC, reason, reason_size};
    IssueStatus status = ISSUE_READ;
    if (size > ISSUE_FILE_MAX)
        status = issue_fail(reader, "longer than %d bytes", ISSUE_FILE_MAX);
    int32_t at = 0;
    while (status == ISSUE_READ && at < size) {
        ++reader.line;
        const char* line = text + at;
        const char* end = static_cast<const char*>(std::memchr(line, '\n', size_t(size - at)));
        if (!end)
            status = issue_fail(reader, "the line has no end: the file is cut short");
        else if (std::memchr(line, '\0', size_t(end - line)))
            status = issue_fail(reader, "a zero byte");
        else
            status = issue_entry(reader, line, int32_t(end - line));
        at = end ? int32_t(end - text) + 1 : size;
    }
    if (status == ISSUE_READ && reader.stage != STAGE_ENDED) {
        ++reader.line;
        status = issue_fail(reader, "the file ends before its 'end' line");
    }
    if (status == ISSUE_READ)
        *out = reader.issue;
    else
        issue_fixed(out);
    return status;
}

IssueStatus issue_load(const char* data_dir, Issue* out, char* reason, int32_t reason_size)
{
    char path[4096];
    const int length = std::snprintf(path, sizeof path, "%s/%s", data_dir, ISSUE_FILE);
    IssueReader reader{path, 0, {}, STAGE_MAGIC, reason, reason_size};
    if (length < 0 || length >= int(sizeof path)) {
        issue_fixed(out);
        return issue_fail(reader, "the data folder's name is too long");
    }
    FileStatus opened = FILE_OPENED;
    errno = 0;
    FILE* file = file_open(path, FILE_READ, &opened);
    if (!file) {
        issue_fixed(out);
        if (opened == FILE_CANNOT_OPEN && errno == ENOENT)
            return ISSUE_MISSING;
        return opened == FILE_DIRECTORY     ? issue_fail(reader, "a folder, not a file")
               : opened == FILE_NOT_REGULAR ? issue_fail(reader, "not a regular file")
                                            : issue_fail(reader, "cannot be opened");
    }
    char text[ISSUE_FILE_MAX + 1];
    const size_t size = std::fread(text, 1, sizeof text, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        issue_fixed(out);
        return issue_fail(reader, "cannot be read");
    }
    return issue_parse(text, int32_t(size), path, out, reason, reason_size);
}

int32_t issue_format(const Issue& issue, char* out, int32_t size)
{
    if (size <= 0 || issue.page_count < 0 || issue.page_count > ISSUE_MAX_PAGES || issue.menu_count < 0 ||
        issue.menu_count > ISSUE_MAX_MENU_ROWS || issue.track_count < 0 || issue.track_count > ISSUE_MAX_TRACKS)
        return -1;
    IssueWriter writer{out, size, 0, true};
    auto name = [](const char* field) { return int(strnlen(field, ISSUE_NAME_SIZE)); };
    issue_put(writer, "%s %d\n", ISSUE_MAGIC, ISSUE_VERSION);
    issue_put(writer, "title %.*s\n", int(strnlen(issue.title, ISSUE_TITLE_SIZE)), issue.title);
    for (int32_t i = 0; i < issue.page_count; ++i) {
        const IssuePage& page = issue.pages[i];
        issue_put(writer, "page %.*s %.*s %d\n", name(page.background), page.background, name(page.page), page.page,
                  page.water_mode);
    }
    issue_put(writer, "cover %d\n", issue.cover);
    for (int32_t row = 0; row < issue.menu_count; ++row)
        issue_put(writer, "row %d\n", issue.menu_pages[row]);
    for (int32_t i = 0; i < issue.track_count; ++i)
        issue_put(writer, "track %.*s\n", name(issue.tracks[i]), issue.tracks[i]);
    issue_put(writer, "end\n");
    // The reader holds the rules: a text it refuses is never written.
    Issue again;
    if (!writer.fits || issue_parse(out, writer.used, "", &again, nullptr, 0) != ISSUE_READ)
        return -1;
    return writer.used;
}

bool issue_name_valid(const char* name)
{
    return issue_name_span(name, int32_t(strnlen(name, ISSUE_NAME_SIZE)));
}
