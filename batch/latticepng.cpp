/*
 * Draws a lattice as a PNG through libpng's simplified write API. Both public writers wrap their
 * cells in a lambda giving 0 or 1 for cell (i, j) and pass it to the writePicture template.
 * writePicture checks the size, sums each block of cells into an index of a blue-to-red colour
 * map, repeats that index for each pixel of a scaled cell and writes the buffer into a
 * PendingFile. Only writeLatticePng opens that file and commits it.
 */
#include "batch/latticepng.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace {

constexpr std::uint64_t kMostSide = 1000000;
constexpr std::uint64_t kMostPixels = std::uint64_t(1) << 28;

// The picture's pixels along a side of `length` cells.
std::uint64_t pixelsAlong(std::uint32_t length, PngScale scale)
{
    // Blocks rounded up, times the pixels each takes: 10 cells in blocks of 3 give 4 pixels at 1
    // pixel a block, and 10 cells at 2 pixels a cell give 20.
    return (std::uint64_t(length) + scale.cells - 1) / scale.cells * scale.pixels;
}

// Draws the lattice whose cell (i, j) cellAt gives (0 or 1) and writes it.
// One byte a pixel, an index into a colour map from blue to red: of two
// colours when each pixel shows one cell, of 256 when it shows a block.
template <typename CellAt>
bool writePicture(PendingFile& file, const std::string& path, std::uint32_t width, std::uint32_t height,
                  PngScale scale, const CellAt& cellAt, std::string& error)
{
    // Comes first: it refuses a zero scale, which would divide by zero in pixelsAlong, and bounds
    // columns and rows so the 32-bit casts hold and the buffer stays within 2^28 bytes.
    if (!latticePngSizeAllowed(width, height, scale)) {
        error = "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " cells at scale " +
                scale.text() + " is too large for " + path;
        return false;
    }
    const std::uint32_t block = scale.cells;
    const std::uint32_t copies = scale.pixels;
    const std::uint32_t columns = static_cast<std::uint32_t>(pixelsAlong(width, scale));
    const std::uint32_t rows = static_cast<std::uint32_t>(pixelsAlong(height, scale));
    const std::uint32_t lastColour = block == 1 ? 1 : 255;
    std::vector<png_byte> pixels(std::size_t(columns) * rows);
    std::vector<std::uint64_t> ones((width + block - 1) / block);
    // Blocks of rows from the top down, as the picture's lines go.
    for (std::uint32_t line = 0; line * copies < rows; ++line) {
        const std::uint32_t top = height - line * block;
        const std::uint32_t bottom = top > block ? top - block : 0;
        std::fill(ones.begin(), ones.end(), 0);
        for (std::uint32_t j = bottom; j < top; ++j)
            for (std::uint32_t i = 0; i < width; ++i)
                ones[i / block] += cellAt(i, j);
        png_byte* out = pixels.data() + std::size_t(line) * copies * columns;
        for (std::uint32_t b = 0; b < ones.size(); ++b) {
            // Blocks at the right-hand side and in the last block row count only the cells they
            // hold.
            const std::uint64_t cells = std::uint64_t(std::min(block, width - b * block)) * (top - bottom);
            // The share of ones times lastColour, rounded half up: 1 one in 4 cells gives (510 +
            // 4) / 8 = 64; single cells give 0 or 1.
            const png_byte colour = static_cast<png_byte>((ones[b] * lastColour * 2 + cells) / (cells * 2));
            std::memset(out + std::size_t(b) * copies, colour, copies);
        }
        // Only the block row's first pixel line is drawn; the other copies - 1 lines repeat it.
        for (std::uint32_t copy = 1; copy < copies; ++copy)
            std::memcpy(out + std::size_t(copy) * columns, out, columns);
    }
    std::vector<png_byte> colours;
    for (std::uint32_t c = 0; c <= lastColour; ++c) {
        // Entry c runs from blue (0, 0, 255) at 0 to red (255, 0, 0) at lastColour.
        const png_byte red = static_cast<png_byte>(c * 255 / lastColour);
        colours.insert(colours.end(), {red, 0, static_cast<png_byte>(255 - red)});
    }

    png_image image;
    // The simplified API takes a zeroed structure with its version set.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = columns;
    image.height = rows;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = lastColour + 1;

    // A row stride of 0 tells libpng the rows are packed, columns bytes each.
    if (file.isOpen() && png_image_write_to_stdio(&image, file.stream(), 0, pixels.data(), 0, colours.data()))
        return true;
    error = "cannot write " + path;
    if (PNG_IMAGE_FAILED(image))
        error += std::string(": ") + image.message;
    png_image_free(&image);
    return false;
}

}  // namespace

std::string PngScale::text() const { return cells > 1 ? "1/" + std::to_string(cells) : std::to_string(pixels); }

bool latticePngSizeAllowed(std::uint32_t width, std::uint32_t height, PngScale scale)
{
    // A zero would divide by zero in pixelsAlong; the && order multiplies columns by rows only
    // when each is at most 1,000,000, so the product fits in 64 bits.
    if (scale.pixels == 0 || scale.cells == 0)
        return false;
    const std::uint64_t columns = pixelsAlong(width, scale);
    const std::uint64_t rows = pixelsAlong(height, scale);
    return columns <= kMostSide && rows <= kMostSide && columns * rows <= kMostPixels;
}

bool writeLatticePng(const std::string& path, Lattice cells, std::uint32_t width, std::uint32_t height,
                     PngScale scale, std::string& error)
{
    PendingFile file(path);
    if (!writeLatticePngTo(file, path, cells, width, height, scale, error))
        return false;
    // Only a whole picture reaches commit; a failed write returns before it.
    if (file.commit())
        return true;
    error = "cannot write " + path;
    return false;
}

bool writeLatticePngTo(PendingFile& file, const std::string& path, Lattice cells, std::uint32_t width,
                       std::uint32_t height, PngScale scale, std::string& error)
{
    const auto cellAt = [cells](std::uint32_t i, std::uint32_t j) { return cells[i][j] ? 1u : 0u; };
    return writePicture(file, path, width, height, scale, cellAt, error);
}

bool writeLatticePngTo(PendingFile& file, const std::string& path, const BitLattice& bits, PngScale scale,
                       std::string& error)
{
    const auto cellAt = [&bits](std::uint32_t i, std::uint32_t j) { return bits.cell(i, j) ? 1u : 0u; };
    return writePicture(file, path, bits.width(), bits.height(), scale, cellAt, error);
}
