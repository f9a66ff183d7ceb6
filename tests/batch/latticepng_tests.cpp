#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <vector>

#include "../temp_folder.h"
#include "batch/latticepng.h"
#include "model/ownedlattice.h"

namespace {

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<png_byte> rgb;
};

// Decodes the file as RGB with the library that wrote it.
Picture decode(const std::string& path)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return picture;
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
                const png_byte* pixel = &picture.rgb[(std::size_t(y) * picture.width + x) * 3];
                const bool one = lattice.cells[x / scale][height - 1 - y / scale];
                const std::vector<int> expected = one ? std::vector<int>{255, 0, 0} : std::vector<int>{0, 0, 255};
                ASSERT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2]}), expected) << x << "," << y;
            }
        EXPECT_EQ(folder.listing(), "lattice.png;");
    }
}

TEST(LatticePng, RefusesAPictureTooLargeOrAPlaceItCannotBeWritten)
{
    OwnedLattice lattice(4, 4);
    TempFolder folder;
    std::string error;
    EXPECT_FALSE(writeLatticePng(folder.file("big.png"), lattice.cells, 4, 4, 300000, error));
    EXPECT_EQ(error, "a picture of 4 x 4 cells at scale 300000 is too large for " + folder.file("big.png"));
    EXPECT_FALSE(writeLatticePng(folder.file("none/a.png"), lattice.cells, 4, 4, 1, error));
    EXPECT_EQ(error, "cannot write " + folder.file("none/a.png"));
    EXPECT_EQ(folder.listing(), "");
    EXPECT_TRUE(latticePngSizeAllowed(16384, 16384, 1));
    EXPECT_FALSE(latticePngSizeAllowed(16384, 16385, 1));
    EXPECT_FALSE(latticePngSizeAllowed(4, 4, 0));
}

}  // namespace
