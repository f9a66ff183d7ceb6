/*
 * Writes lattices as PNG pictures, decodes them again with libpng's simplified API and compares
 * every pixel. A whole-number scale draws each cell as a scale by scale square, red for one and
 * blue for zero, with row 0 at the bottom of the picture. PngScale(1, n) shrinks the picture
 * instead, averaging blocks of cells; this works both from the cell array and from a BitLattice.
 * Failed writes must leave nothing in the folder, and latticePngSizeAllowed sets the size limits.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <vector>

#include "../temp_folder.h"
#include "batch/latticepng.h"
#include "model/ownedlattice.h"

namespace {

// An empty rgb with zero sizes means the file could not be decoded.
struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<png_byte> rgb;
};

// Decodes the file as RGB with the library that wrote it.
Picture decode(const std::string& path)
{
    // The simplified API needs a zeroed struct with its version set before it begins reading.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return picture;
    // Asks for 8-bit RGB whatever the stored format, so each pixel takes 3 bytes and
    // PNG_IMAGE_SIZE is computed for that format; a row stride of 0 means rows packed one after
    // another.
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        picture.rgb.clear();
        return picture;
    }
    picture.width = image.width;
    picture.height = image.height;
    return picture;
}

TEST(LatticePng, EveryPixelHasItsCellsColourWithRowZeroAtTheBottom)
{
    const std::uint32_t width = 7;
    const std::uint32_t height = 5;
    OwnedLattice lattice(width, height);
    for (std::uint32_t i = 0; i < width; ++i)
        for (std::uint32_t j = 0; j < height; ++j)
            lattice.cells[i][j] = (i * 3 + j * j) % 4 == 1 || (i == 0 && j == 0);
    TempFolder folder;
    for (const std::uint32_t scale : {1u, 3u}) {
        SCOPED_TRACE(scale);
        const std::string path = folder.file("lattice.png");
        std::string error;
        ASSERT_TRUE(writeLatticePng(path, lattice.cells, width, height, scale, error)) << error;
        const Picture picture = decode(path);
        ASSERT_EQ(picture.width, width * scale);
        ASSERT_EQ(picture.height, height * scale);
        for (std::uint32_t y = 0; y < picture.height; ++y)
            for (std::uint32_t x = 0; x < picture.width; ++x) {
                // Decoded rows run from the top, so y maps to cell row height - 1 - y / scale;
                // with height 5 and scale 3, y = 0 is row 4 and y = 14 is row 0.
                const png_byte* pixel = &picture.rgb[(std::size_t(y) * picture.width + x) * 3];
                const bool one = lattice.cells[x / scale][height - 1 - y / scale];
                const std::vector<int> expected = one ? std::vector<int>{255, 0, 0} : std::vector<int>{0, 0, 255};
                ASSERT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2]}), expected) << x << "," << y;
            }
        // Writing the same path twice leaves just that one file and no leftovers beside it.
        EXPECT_EQ(folder.listing(), "lattice.png;");
    }
}

// Each pixel of a shrunk picture is its block's share s of ones as
// (255 s, 0, 255 (1 - s)), rounded; the blocks run from the top left, those
// at the right-hand and bottom sides smaller. The same from bits.
TEST(LatticePng, AShrunkPictureAveragesEachBlockOfCellsFromBlueToRed)
{
    // Rows from the top (j = 2) down.
    const char* const rows[] = {"11011", "10000", "01110"};
    const std::uint32_t width = 5;
    const std::uint32_t height = 3;
    OwnedLattice lattice(width, height);
    for (std::uint32_t j = 0; j < height; ++j)
        for (std::uint32_t i = 0; i < width; ++i)
            lattice.cells[i][j] = rows[height - 1 - j][i] == '1';
    // The same cells in bit-packed form must give identical pixels.
    BitLattice bits(width, height);
    bits.load(lattice.cells);
    struct Case {
        std::uint32_t cells;
        std::uint32_t columns;
        std::vector<int> reds;  // the pixels' red, row by row from the top; blue is 255 - red
    };
    // Red is 255 times the share, rounded: 3/4 gives 191.25, so 191; 1/2 gives 127.5, so 128; 5/9
    // gives 141.67, so 142. A 5 x 3 lattice at 1/2 has 3 columns and 2 rows of blocks.
    const Case cases[] = {
        // Blocks of 2 x 2, 2 x 2, 1 x 2 over 2 x 1, 2 x 1, 1 x 1: shares 3/4, 1/4, 1/2; 1/2, 1, 0.
        {2, 3, {191, 64, 128, 128, 255, 0}},
        // Blocks of 3 x 3 and 2 x 3: shares 5/9 and 3/6.
        {3, 2, {142, 128}},
    };
    TempFolder folder;
    for (const Case& c : cases)
        for (const bool fromBits : {false, true}) {
            SCOPED_TRACE("1/" + std::to_string(c.cells) + (fromBits ? " from bits" : ""));
            const std::string path = folder.file("shrunk.png");
            std::string error;
            PendingFile file(path);
            ASSERT_TRUE(fromBits ? writeLatticePngTo(file, path, bits, PngScale(1, c.cells), error)
                                 : writeLatticePngTo(file, path, lattice.cells, width, height, PngScale(1, c.cells),
                                                     error))
                << error;
            // The picture is decoded only after the pending file has been committed.
            ASSERT_TRUE(file.commit());
            const Picture picture = decode(path);
            ASSERT_EQ(picture.width, c.columns);
            ASSERT_EQ(picture.height * picture.width, c.reds.size());
            for (std::size_t k = 0; k < c.reds.size(); ++k) {
                const png_byte* pixel = &picture.rgb[k * 3];
                EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2]}),
                          (std::vector<int>{c.reds[k], 0, 255 - c.reds[k]}))
                    << "pixel " << k;
            }
        }
}

TEST(LatticePng, RefusesAPictureTooLargeOrAPlaceItCannotBeWritten)
{
    OwnedLattice lattice(4, 4);
    TempFolder folder;
    std::string error;
    // At scale 300000, 4 cells give 1200000 pixels a side, so the write is refused with a message
    // naming the path.
    EXPECT_FALSE(writeLatticePng(folder.file("big.png"), lattice.cells, 4, 4, 300000, error));
    EXPECT_EQ(error, "a picture of 4 x 4 cells at scale 300000 is too large for " + folder.file("big.png"));
    // The folder "none" does not exist, so the file cannot be opened.
    EXPECT_FALSE(writeLatticePng(folder.file("none/a.png"), lattice.cells, 4, 4, 1, error));
    EXPECT_EQ(error, "cannot write " + folder.file("none/a.png"));
    EXPECT_EQ(folder.listing(), "");
    // 16384 x 16384 at scale 1 passes, one more row does not, and a scale of 0 is refused.
    EXPECT_TRUE(latticePngSizeAllowed(16384, 16384, 1));
    EXPECT_FALSE(latticePngSizeAllowed(16384, 16385, 1));
    EXPECT_FALSE(latticePngSizeAllowed(4, 4, 0));
    // 65536 x 65536 only shrunk: at 1/4 a picture of 2^28 pixels.
    EXPECT_FALSE(latticePngSizeAllowed(65536, 65536, PngScale(1, 3)));
    EXPECT_TRUE(latticePngSizeAllowed(65536, 65536, PngScale(1, 4)));
}

}  // namespace
