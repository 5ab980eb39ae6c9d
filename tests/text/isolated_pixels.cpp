// The isolated pixels of a frame; see isolated_pixels.h.
#include "isolated_pixels.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/issue.h"
#include "support/jpeg_encode.h"
#include "support/temp_dir.h"

IsolatedCount isolated_count(const Picture& picture, int threshold)
{
    const int width = picture.width;
    const int height = picture.height;
    std::vector<int> luma(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = picture.at(x, y);
            luma[size_t(y) * width + x] = int((299 * (rgb >> 16 & 0xFF) + 587 * (rgb >> 8 & 0xFF) +
                                               114 * (rgb & 0xFF) + 500) / 1000);
        }
    IsolatedCount counted;
    for (int y = 2; y < height - 2; ++y)
        for (int x = 1; x < width - 1; ++x) {
            const int centre = luma[size_t(y) * width + x];
            bool darker = true, brighter = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0)
                        continue;
                    const int neighbour = luma[size_t(y + dy) * width + x + dx];
                    darker = darker && centre < neighbour - threshold;
                    brighter = brighter && centre > neighbour + threshold;
                }
            counted.isolated += darker || brighter ? 1 : 0;
            counted.measured++;
        }
    return counted;
}

std::optional<Picture> isolated_shot(const std::string& ombrel, const std::string& data, int page,
                                    WaterPhase phase, const std::string& work)
{
    const std::string out = work + "/isolated.ppm";
    const std::string command = "'" + ombrel + "' shot --data '" + data + "' --page " + std::to_string(page) +
                                " --phase-a " + std::to_string(phase.a) + " --phase-b " + std::to_string(phase.b) +
                                " '" + out + "'";
    if (std::system(command.c_str()) != 0)
        return std::nullopt;
    return ppm_read(read_file(out));
}

bool isolated_bare(const std::string& data, const std::string& work, std::string* bare)
{
    Issue issue;
    char reason[256] = "";
    if (issue_load(data.c_str(), &issue, reason, sizeof reason) != ISSUE_READ) {
        std::fprintf(stderr, "isolated pixels: %s: %s\n", data.c_str(), reason);
        return false;
    }
    const std::string copy = work + "/data";
    std::filesystem::copy(data, copy,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    for (int32_t i = 0; i < issue.page_count; ++i)
        if (!jpeg_encode_file(copy + "/" + issue.pages[i].page, 640, 300, [](int, int) { return 0x808080u; })) {
            std::fprintf(stderr, "isolated pixels: cannot write %s\n", issue.pages[i].page);
            return false;
        }
    *bare = copy;
    return true;
}
