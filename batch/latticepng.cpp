#include "batch/latticepng.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace {

constexpr std::uint64_t kMostSide = 1000000;
constexpr std::uint64_t kMostPixels = std::uint64_t(1) << 28;

}  // namespace

bool latticePngSizeAllowed(std::uint32_t width, std::uint32_t height, std::uint32_t scale)
{
    const std::uint64_t columns = std::uint64_t(width) * scale;
    const std::uint64_t rows = std::uint64_t(height) * scale;
    return scale > 0 && columns <= kMostSide && rows <= kMostSide && columns * rows <= kMostPixels;
}

bool writeLatticePng(const std::string& path, Lattice cells, std::uint32_t width, std::uint32_t height,
                     std::uint32_t scale, std::string& error)
{
    PendingFile file(path);
    if (!writeLatticePngTo(file, path, cells, width, height, scale, error))
        return false;
    if (file.commit())
        return true;
    error = "cannot write " + path;
    return false;
}

bool writeLatticePngTo(PendingFile& file, const std::string& path, Lattice cells, std::uint32_t width,
                       std::uint32_t height, std::uint32_t scale, std::string& error)
{
    if (!latticePngSizeAllowed(width, height, scale)) {
        error = "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " cells at scale " +
                std::to_string(scale) + " is too large for " + path;
        return false;
    }
    const std::uint32_t columns = width * scale;
    const std::uint32_t rows = height * scale;
    // One byte a pixel, an index into a colour map of blue (0) and red (1).
    std::vector<png_byte> pixels(std::size_t(columns) * rows);
    for (std::uint32_t j = 0; j < height; ++j) {
        png_byte* line = pixels.data() + std::size_t(height - 1 - j) * scale * columns;
        for (std::uint32_t i = 0; i < width; ++i)
            std::memset(line + std::size_t(i) * scale, cells[i][j] ? 1 : 0, scale);
        for (std::uint32_t copy = 1; copy < scale; ++copy)
            std::memcpy(line + std::size_t(copy) * columns, line, columns);
    }
    const png_byte colours[] = {0, 0, 255, 255, 0, 0};

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = columns;
    image.height = rows;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 2;

    if (file.isOpen() && png_image_write_to_stdio(&image, file.stream(), 0, pixels.data(), 0, colours))
        return true;
    error = "cannot write " + path;
    if (PNG_IMAGE_FAILED(image))
        error += std::string(": ") + image.message;
    png_image_free(&image);
    return false;
}
