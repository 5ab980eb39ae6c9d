// libFuzzer target for the compiled manifest: any bytes are read without a fault, and give
// either a record within its bounds or a reason of one line.
#include <cstdint>
#include <cstring>

#include "app/issue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 2 * ISSUE_FILE_MAX)
        return 0;
    Issue issue;
    char reason[256];
    const IssueStatus status =
        issue_parse(reinterpret_cast<const char*>(data), int32_t(size), "issue.dat", &issue, reason, sizeof reason);
    if (status == ISSUE_DAMAGED) {
        if (!std::memchr(reason, '\0', sizeof reason) || std::strchr(reason, '\n'))
            __builtin_trap();
        return 0;
    }
    bool bounded = status == ISSUE_READ && issue.page_count >= 2 && issue.page_count <= ISSUE_MAX_PAGES &&
                   issue.menu_count == issue.page_count - 1 && issue.cover >= 0 && issue.cover < issue.page_count &&
                   issue.track_count >= 1 && issue.track_count <= ISSUE_MAX_TRACKS &&
                   std::memchr(issue.title, '\0', sizeof issue.title);
    for (int32_t row = 0; bounded && row < issue.menu_count; ++row)
        bounded = issue.menu_pages[row] >= 0 && issue.menu_pages[row] < issue.page_count &&
                  issue.menu_pages[row] != issue.cover;
    for (int32_t i = 0; bounded && i < issue.page_count; ++i)
        bounded = issue_name_valid(issue.pages[i].page) && issue_name_valid(issue.pages[i].background);
    for (int32_t i = 0; bounded && i < issue.track_count; ++i)
        bounded = issue_name_valid(issue.tracks[i]);
    if (!bounded)
        __builtin_trap();
    return 0;
}
