/*
 * Draws boxes and routes into an image of palette indices and writes it as a PNG without any image
 * or compression library. The picture is sized from the largest coordinates, boxes are painted
 * first and routes over them, and the rows are then packed into a zlib stream and wrapped in
 * chunks. The helpers build on each other: chunk() frames and checksums whatever bytes it gets,
 * while stored() supplies the pixel data in the form the format demands.
 */
#include "routepicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace routingbench {

namespace {

// Palette: 0 white, 1 box fill, 2 box outline, then route colours.
const std::uint8_t Palette[][3] = {
    {255, 255, 255}, {225, 228, 232}, {90, 96, 104}, {200, 30, 30},  {20, 110, 200}, {10, 150, 60},
    {160, 60, 180},  {230, 120, 0},   {0, 150, 160}, {120, 80, 30},  {220, 40, 140}, {60, 60, 60},
};
// Palette entries 3 to 11; it has to change together with the table, or an index could run past
// its end.
constexpr int RouteColours = 9;

// Bitwise CRC-32. The subtraction gives a mask of all ones when the low bit is set and zero
// otherwise. The closing inversion is left to the caller.
std::uint32_t crc(const std::uint8_t* data, std::size_t size, std::uint32_t c = 0xFFFFFFFFu)
{
    for (std::size_t i = 0; i < size; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c;
}

// Highest byte first, as PNG wants it: 258 becomes 0, 0, 1, 2.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void chunk(std::ofstream& file, const char* type, const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> out;
    put32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The checksum covers type and data but not the four length bytes, hence the offset; the
    // length in turn counts the data alone.
    put32(out, crc(out.data() + 4, out.size() - 4) ^ 0xFFFFFFFFu);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

// A zlib stream of stored (uncompressed) blocks: no compression library needed.
std::vector<std::uint8_t> stored(const std::vector<std::uint8_t>& raw)
{
    // The two header bytes, read as one big-endian number, must be a multiple of 31: 0x7801 is
    // 30721 = 31 * 991.
    std::vector<std::uint8_t> out = {0x78, 0x01};
    std::size_t at = 0;
    do {
        // A block's length field has 16 bits, so 70000 bytes are split into 65535 and 4465.
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        // 1 marks the last block. The loop tests at its end, so even empty input gets one final
        // block.
        out.push_back(at + n == raw.size() ? 1 : 0);
        // The length goes low byte first, followed by its complement.
        out.push_back(static_cast<std::uint8_t>(n & 0xFF));
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        out.push_back(static_cast<std::uint8_t>(~n & 0xFF));
        out.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xFF));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    // Adler-32 over the uncompressed bytes: 1, 2 gives a = 4 and b = 6, stored as 0x00060004, high
    // byte first unlike the block lengths.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    put32(out, (b << 16) | a);
    return out;
}

} // namespace

bool writePicture(const std::string& path, const std::vector<BoxArea>& boxes,
                  const std::vector<std::vector<RoutePoint>>& routes, int scale)
{
    // Starting from 0 pins the origin to the top left corner; anything at negative coordinates is
    // clipped.
    double right = 0, bottom = 0;
    for (const BoxArea& b : boxes) {
        right = std::max(right, b.x + b.w);
        bottom = std::max(bottom, b.y + b.h);
    }
    for (const auto& route : routes)
        for (const RoutePoint& p : route) {
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
    // Leaves 20 units free at the right and bottom: a right edge at 300 with scale 2 gives 640
    // pixels.
    const int width = static_cast<int>(std::ceil((right + 20) * scale));
    const int height = static_cast<int>(std::ceil((bottom + 20) * scale));
    // Multiplied as doubles, since the product could overflow an int before it is compared. A
    // scale of 0 or less is refused here too.
    if (width <= 0 || height <= 0 || static_cast<double>(width) * height > 1.0e8)
        return false;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    const auto set = [&](long x, long y, std::uint8_t colour) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = colour;
    };
    // Boxes and routes share this rounding, so equal coordinates fall on the same pixel.
    const auto px = [scale](double v) { return std::lround(v * scale); };
    for (const BoxArea& b : boxes) {
        const long x0 = px(b.x), y0 = px(b.y), x1 = px(b.x + b.w), y1 = px(b.y + b.h);
        for (long y = y0; y <= y1; ++y)
            for (long x = x0; x <= x1; ++x)
                set(x, y, (x == x0 || x == x1 || y == y0 || y == y1) ? 2 : 1);
    }
    for (std::size_t r = 0; r < routes.size(); ++r) {
        // Colours repeat after nine routes: route 10 gets 3 + 1 = 4.
        const std::uint8_t colour = static_cast<std::uint8_t>(3 + r % RouteColours);
        const auto& route = routes[r];
        for (std::size_t i = 1; i < route.size(); ++i) {
            const long x0 = px(route[i - 1].x), y0 = px(route[i - 1].y), x1 = px(route[i].x), y1 = px(route[i].y);
            // One step per pixel of the longer axis leaves no gaps in slanted lines; a segment of
            // no length still sets one pixel.
            const long steps = std::max(std::labs(x1 - x0), std::labs(y1 - y0));
            for (long s = 0; s <= steps; ++s) {
                const double t = steps ? static_cast<double>(s) / static_cast<double>(steps) : 0.0;
                set(std::lround(static_cast<double>(x0) + t * static_cast<double>(x1 - x0)),
                    std::lround(static_cast<double>(y0) + t * static_cast<double>(y1 - y0)), colour);
            }
        }
    }
    std::vector<std::uint8_t> raw;
    raw.reserve(pixels.size() + static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // PNG expects a filter byte ahead of every row, which is why the reserve adds one byte per
        // row.
        raw.push_back(0); // no filter
        const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y) * width;
        raw.insert(raw.end(), row, row + width);
    }
    // Opened only after the size check, so a refused picture leaves an existing file untouched.
    std::ofstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    file.write(reinterpret_cast<const char*>(signature), 8);
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 3, 0, 0, 0}); // 8-bit palette indices
    chunk(file, "IHDR", header);
    std::vector<std::uint8_t> palette;
    for (const auto& c : Palette)
        palette.insert(palette.end(), c, c + 3);
    // The palette must come before the pixel data that refers to it.
    chunk(file, "PLTE", palette);
    chunk(file, "IDAT", stored(raw));
    chunk(file, "IEND", {});
    // A stream error sticks, so this one test covers failures noticed in any earlier write.
    return static_cast<bool>(file);
}

} // namespace routingbench
