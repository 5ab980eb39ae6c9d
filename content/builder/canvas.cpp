// Grey page canvas; see canvas.h.
#include "canvas.h"

#include <algorithm>
#include <cmath>

void canvas_init(Canvas& canvas, int width, int height, float tone)
{
    canvas.width = width;
    canvas.height = height;
    canvas.base.assign(static_cast<size_t>(width) * height, tone);
    canvas.ink.assign(canvas.base.size(), 0.0f);
    canvas.cover.assign(canvas.base.size(), 0.0f);
    canvas.ink_bottom = 0;
    canvas_mark(canvas);
}

void canvas_mark(Canvas& canvas)
{
    canvas.mark_top = canvas.height;
    canvas.mark_bottom = 0;
}

void canvas_plot(Canvas& canvas, int x, int y, float tone, float alpha)
{
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height || alpha <= 0.0f)
        return;
    alpha = std::min(alpha, 1.0f);
    size_t i = static_cast<size_t>(y) * canvas.width + x;
    canvas.ink[i] = canvas.ink[i] * (1.0f - alpha) + tone * alpha;
    canvas.cover[i] = canvas.cover[i] * (1.0f - alpha) + alpha;
    canvas.ink_bottom = std::max(canvas.ink_bottom, y + 1);
    canvas.mark_top = std::min(canvas.mark_top, y);
    canvas.mark_bottom = std::max(canvas.mark_bottom, y + 1);
}

void canvas_tone(Canvas& canvas, int x0, int y0, int x1, int y1, float tone, float soft)
{
    int margin = static_cast<int>(std::ceil(soft));
    for (int y = std::max(0, y0 - margin); y < std::min(canvas.height, y1 + margin); y++) {
        for (int x = std::max(0, x0 - margin); x < std::min(canvas.width, x1 + margin); x++) {
            // distance outside the rectangle, 0 inside
            double dx = std::max({0.0, double(x0 - x), double(x - (x1 - 1))});
            double dy = std::max({0.0, double(y0 - y), double(y - (y1 - 1))});
            double outside = std::sqrt(dx * dx + dy * dy);
            double weight = soft > 0 ? std::clamp(1.0 - outside / soft, 0.0, 1.0) : (outside > 0 ? 0.0 : 1.0);
            weight = weight * weight * (3 - 2 * weight);
            size_t i = static_cast<size_t>(y) * canvas.width + x;
            canvas.base[i] = static_cast<float>(canvas.base[i] + (tone - canvas.base[i]) * weight);
        }
    }
}

void canvas_line(Canvas& canvas, double x0, double y0, double x1, double y1, double width, float tone)
{
    double half = width / 2;
    int left = static_cast<int>(std::floor(std::min(x0, x1) - half - 1));
    int right = static_cast<int>(std::ceil(std::max(x0, x1) + half + 1));
    int top = static_cast<int>(std::floor(std::min(y0, y1) - half - 1));
    int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + half + 1));
    double dx = x1 - x0;
    double dy = y1 - y0;
    double length2 = dx * dx + dy * dy;
    for (int y = top; y <= bottom; y++) {
        for (int x = left; x <= right; x++) {
            double px = x + 0.5 - x0;
            double py = y + 0.5 - y0;
            double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
            double ex = px - t * dx;
            double ey = py - t * dy;
            double distance = std::sqrt(ex * ex + ey * ey);
            canvas_plot(canvas, x, y, tone, static_cast<float>(std::clamp(half + 0.5 - distance, 0.0, 1.0)));
        }
    }
}

void canvas_fill(Canvas& canvas, int x0, int y0, int x1, int y1, float tone)
{
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            canvas_plot(canvas, x, y, tone, 1.0f);
}

void canvas_disc(Canvas& canvas, double cx, double cy, double radius, float tone)
{
    for (int y = static_cast<int>(cy - radius - 1); y <= static_cast<int>(cy + radius + 1); y++) {
        for (int x = static_cast<int>(cx - radius - 1); x <= static_cast<int>(cx + radius + 1); x++) {
            double distance = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            canvas_plot(canvas, x, y, tone, static_cast<float>(std::clamp(radius + 0.5 - distance, 0.0, 1.0)));
        }
    }
}

std::vector<uint8_t> canvas_finish(const Canvas& canvas, int rows, float halo_tone, float halo_radius)
{
    int width = canvas.width;
    int reach = static_cast<int>(std::ceil(halo_radius));
    int side = 2 * reach + 1;
    std::vector<float> falloff(static_cast<size_t>(side) * side);
    for (int oy = -reach; oy <= reach; oy++)
        for (int ox = -reach; ox <= reach; ox++)
            falloff[(oy + reach) * side + ox + reach] =
                std::clamp(halo_radius + 0.5f - std::hypot(float(ox), float(oy)), 0.0f, 1.0f);
    std::vector<uint8_t> grey(static_cast<size_t>(width) * rows);
    for (int y = 0; y < rows; y++) {
        for (int x = 0; x < width; x++) {
            float halo = 0.0f;
            for (int oy = -reach; oy <= reach; oy++) {
                for (int ox = -reach; ox <= reach; ox++) {
                    int nx = x + ox;
                    int ny = y + oy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= canvas.height)
                        continue;
                    float weight = falloff[(oy + reach) * side + ox + reach];
                    halo = std::max(halo, canvas.cover[static_cast<size_t>(ny) * width + nx] * weight);
                }
            }
            size_t i = static_cast<size_t>(y) * width + x;
            float value = canvas.base[i] + (halo_tone - canvas.base[i]) * halo;
            value = value * (1.0f - canvas.cover[i]) + canvas.ink[i];
            grey[i] = static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
        }
    }
    return grey;
}
