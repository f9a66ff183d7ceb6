#include <GL/gl.h>
#include <gmock/gmock.h>

#include <array>
#include <functional>
#include <map>

#include "display/latticeview.h"
#include "program_fixture.h"

namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// Frames drawn by the whole program at the 472 x 446 client area and read
// back from the offscreen context: margins 23 and 22, cells 21 x 20.
class Frame : public ProgramTest {
protected:
    // Runs the program, queues the clicks at the first empty poll, and keeps
    // the last presented frame.
    void showAfterClicks(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> clicks)
    {
        runProgram([&](long emptyPolls) {
            if (emptyPolls == 1)
                for (const auto& [x, y] : clicks)
                    queueLeftPress(x, y);
            return emptyPolls == 1;
        });
    }

    // Every pixel of the frame by colour, checking that each blue or red one
    // lies inside the inset rectangle of its cell.
    std::map<std::uint32_t, long> census(std::uint32_t insetRedColumn = ~0u)
    {
        std::map<std::uint32_t, long> counts;
        for (std::uint32_t y = 0; y < 446; ++y)
            for (std::uint32_t x = 0; x < 472; ++x) {
                const std::uint32_t colour = screenPixel(x, y);
                ++counts[colour];
                if (colour != kBlue && colour != kRed)
                    continue;
                const std::uint32_t i = (x - 23) / 21;
                const std::uint32_t j = (y - 22) / 20;
                const bool inset = x >= 23 && y >= 22 && i < 20 && j < 20 && x >= 24 + 21 * i &&
                                   x < 23 + 21 * (i + 1) - 1 && y >= 23 + 20 * j && y < 22 + 20 * (j + 1) - 1;
                EXPECT_TRUE(inset) << "colour at " << x << ", " << y;
                EXPECT_EQ(colour == kRed, i == insetRedColumn && j == 0) << x << ", " << y;
            }
        return counts;
    }

    // The white overlay pixels, as a picture of the bottom margin.
    std::vector<bool> overlay()
    {
        std::vector<bool> white;
        for (std::uint32_t y = 0; y < 22; ++y)
            for (std::uint32_t x = 0; x < 472; ++x)
                white.push_back(screenPixel(x, y) == kWhite);
        return white;
    }
};

TEST_F(Frame, DefaultLatticeIsABlueGridOnBlack)
{
    showAfterClicks({});
    std::map<std::uint32_t, long> counts = census();
    EXPECT_EQ(counts[kBlue], 400L * 19 * 18);
    EXPECT_EQ(counts[kRed], 0);
    // Cell (0, 0) covers exactly (24, 23) to (42, 40); cell (19, 19) ends at (441, 420).
    const std::array<std::array<std::uint32_t, 3>, 10> probes{{
        {24, 23, kBlue}, {42, 40, kBlue}, {23, 30, kBlack}, {43, 30, kBlack}, {44, 30, kBlack},
        {45, 30, kBlue}, {30, 22, kBlack}, {30, 41, kBlack}, {441, 420, kBlue}, {442, 420, kBlack}}};
    for (const auto& [x, y, colour] : probes)
        EXPECT_EQ(screenPixel(x, y), colour) << x << ", " << y;
    // The strips the grid leaves at the right and the top stay black.
    for (std::uint32_t y = 22; y < 446; ++y)
        for (std::uint32_t x = 443; x < 472; ++x)
            ASSERT_EQ(screenPixel(x, y), kBlack) << x << ", " << y;
    for (std::uint32_t y = 421; y < 446; ++y)
        ASSERT_EQ(screenPixel(200, y), kBlack) << y;
}

TEST_F(Frame, ClickedCellTurnsRedAndTheOverlayFollowsTheLastCell)
{
    showAfterClicks({});
    const std::vector<bool> before = overlay();
    resetProgram();
    showAfterClicks({{30 + 5 * 21, 423}});
    census(5);
    EXPECT_EQ(screenPixel(23 + 5 * 21 + 5, 30), kRed);
    const std::vector<bool> after = overlay();
    EXPECT_NE(before, after);

    // White text starts at the baseline origin (20, 5) and stays in the bottom margin.
    long whites = 0;
    std::uint32_t leftmost = 472;
    for (std::uint32_t y = 0; y < 446; ++y)
        for (std::uint32_t x = 0; x < 472; ++x)
            if (screenPixel(x, y) == kWhite) {
                ++whites;
                leftmost = std::min(leftmost, x);
                EXPECT_LT(y, 22u);
            }
    EXPECT_GT(whites, 40);
    EXPECT_GE(leftmost, 20u);
    EXPECT_LE(leftmost, 23u);
}

// Where a pixel of the 472 x 446 client area lies along one axis, worked out
// from the layout rules alone: the cell it shows, and whether it falls on the
// black line at the edge of its slot. Off the grid, no cell.
struct AxisPixel {
    bool onGrid;
    std::uint32_t cell;
    bool edge;
};

AxisPixel axisPixel(std::uint32_t pixel, std::uint32_t margin, std::uint32_t area, std::uint32_t cells,
                    bool fillWindow)
{
    if (pixel < margin)
        return {false, 0, false};
    const std::uint32_t offset = pixel - margin;
    const std::uint32_t slot = area / cells;
    if (slot == 0)
        return {offset < area, static_cast<std::uint32_t>(std::uint64_t{offset} * cells / area), false};
    if (fillWindow && slot < 4) {
        // Cell k of n covers the pixels from k * area / n to (k + 1) * area / n - 1.
        std::uint32_t cell = 0;
        while (cell + 1 < cells && std::uint64_t{cell + 1} * area / cells <= offset)
            ++cell;
        return {offset < area, cell, false};
    }
    const std::uint32_t inSlot = offset % slot;
    return {offset / slot < cells, offset / slot, slot >= 3 && (inSlot == 0 || inSlot == slot - 1)};
}

struct LatticeSize {
    std::uint32_t width, height;
};

std::string nameOf(LatticeSize size, bool fillWindow)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height) + (fillWindow ? ", filling" : "");
}

// Lattices filled at random on the whole program, each frame checked pixel by
// pixel: cells of 3 pixels and more inset by black lines, cells of 1 or 2
// pixels filling their slots, and cells narrower or lower than a pixel shown
// by the cell under each pixel of the area between the margins; with the
// "Wypelnij okno" box ticked, axes of cells below 4 pixels spread evenly over
// the whole area.
class RandomFrame : public Frame {
protected:
    // Runs the program through Random at the given size, with the box ticked
    // first when `fillWindow`, and keeps the lattice drawn; `atSecondPoll`
    // runs with the lattice shown, before the window closes.
    void showRandom(LatticeSize size, bool fillWindow = false, const std::function<void()>& atSecondPoll = [] {})
    {
        runProgram([&](long emptyPolls) {
            if (emptyPolls == 1) {
                queueRandom(size, fillWindow);
                return true;
            }
            if (emptyPolls == 2) {
                if (programState.state.width != size.width || programState.state.height != size.height) {
                    ADD_FAILURE() << "Random left the lattice at " << programState.state.width << " x " << programState.state.height;
                    return false;
                }
                cells.assign(programState.state.cells[0], programState.state.cells[0] + std::size_t{size.width} * size.height);
                atSecondPoll();
                return true;
            }
            return false;
        });
    }

    // The box ticked first when `fillWindow`, then the size and Random.
    static void queueRandom(LatticeSize size, bool fillWindow)
    {
        if (fillWindow)
            queueTick(IDC_FILL_WINDOW);
        queueTyping(IDC_WIDTH, std::to_string(size.width));
        queueTyping(IDC_HEIGHT, std::to_string(size.height));
        queueCommand(IDC_RANDOM);
    }

    std::uint32_t expectedColour(LatticeSize size, bool fillWindow, std::uint32_t x, std::uint32_t y) const
    {
        const AxisPixel across = axisPixel(x, 23, 426, size.width, fillWindow);
        const AxisPixel up = axisPixel(y, 22, 402, size.height, fillWindow);
        if (!across.onGrid || !up.onGrid || across.edge || up.edge)
            return kBlack;
        return cells[std::size_t{across.cell} * size.height + up.cell] ? kRed : kBlue;
    }

    // Checks every pixel of the presented frame; gives the share of the grid
    // area (426 x 402) that is red or blue.
    double checkEveryPixel(LatticeSize size, bool fillWindow)
    {
        std::map<std::uint32_t, long> counts;
        long wrong = 0;
        long colouredInArea = 0;
        for (std::uint32_t y = 0; y < 446; ++y)
            for (std::uint32_t x = 0; x < 472; ++x) {
                const std::uint32_t colour = screenPixel(x, y);
                ++counts[colour];
                const std::uint32_t expected = expectedColour(size, fillWindow, x, y);
                // The overlay's white text lies in the bottom margin.
                const bool overlay = y < 22 && expected == kBlack && colour == kWhite;
                if (colour != expected && !overlay && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << colour << " for "
                                  << expected;
                colouredInArea += x >= 23 && x < 449 && y >= 22 && y < 424 && (colour == kRed || colour == kBlue);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(counts[kRed], 1000);
        EXPECT_GT(counts[kBlue], 1000);
        return static_cast<double>(colouredInArea) / (426.0 * 402.0);
    }

    std::vector<std::uint8_t> cells;
};

TEST_F(RandomFrame, EveryPixelOfTheGridShowsItsCellAtEverySize)
{
    // Quads up to 1024 cells of 3 pixels and more; beyond, and for smaller
    // cells, a texture, which holds the lines between large cells itself.
    const LatticeSize sizes[] = {{20, 20},     {40, 25},     {33, 32},    {70, 70},  {213, 201},
                                 {426, 402},   {300, 20},    {20, 134},   {1000, 1000},
                                 {4096, 4096}, {131077, 1},  {2, 5000}};
    for (const LatticeSize size : sizes) {
        SCOPED_TRACE(nameOf(size, false));
        resetProgram();
        showRandom(size);
        checkEveryPixel(size, false);
    }
}

TEST_F(RandomFrame, TheFillingViewSpreadsSmallCellsOverTheWholeAreaAndKeepsLargeOnes)
{
    // Sides whose cells come out 3 pixels (109 to 134 across, 101 to 134 up),
    // 2 (142 to 213 across), 1 (214 to 426) and below a pixel, and mixes.
    struct Case {
        LatticeSize size;
        double leastColoured;  // the share of the grid area with the box ticked
    } cases[] = {
        {{109, 109}, 1.0},  {{128, 128}, 1.0},  {{144, 144}, 1.0},  {{145, 145}, 1.0},
        {{216, 216}, 1.0},  {{217, 217}, 1.0},  {{256, 256}, 1.0},  {{431, 431}, 1.0},
        {{432, 432}, 1.0},  {{20, 300}, 0.85},  {{300, 20}, 0.85},  {{100, 4096}, 0.45},
        {{20, 20}, 0.75},
    };
    for (const Case& c : cases) {
        for (const bool fillWindow : {false, true}) {
            SCOPED_TRACE(nameOf(c.size, fillWindow));
            resetProgram();
            showRandom(c.size, fillWindow);
            const double coloured = checkEveryPixel(c.size, fillWindow);
            EXPECT_GE(coloured, fillWindow ? c.leastColoured : 0.0);
        }
    }
}

TEST_F(RandomFrame, TheBoxRedrawsAtOnceAndUntickedBringsBackThePlainView)
{
    const LatticeSize size{256, 256};
    std::vector<std::uint8_t> ticked;
    std::vector<std::uint8_t> unticked;
    showRandom(size, false, [&] { queueTick(IDC_FILL_WINDOW); });
    ticked = nullPlatform().screen;
    EXPECT_TRUE(programState.state.fillWindow);
    checkEveryPixel(size, true);
    resetProgram();
    showRandom(size, true, [&] { queueTick(IDC_FILL_WINDOW); });
    EXPECT_FALSE(programState.state.fillWindow);
    checkEveryPixel(size, false);
    unticked = nullPlatform().screen;
    EXPECT_NE(ticked, unticked);
}

TEST_F(RandomFrame, FramesAfterStepsShowEveryCellAsTheyChange)
{
    // Each frame sends only the texels that changed since the last one.
    const std::pair<LatticeSize, bool> cases[] = {
        {{213, 201}, false}, {{1000, 1000}, false}, {{128, 128}, true}, {{60, 60}, false}};
    for (const auto& [size, fillWindow] : cases) {
        SCOPED_TRACE(nameOf(size, fillWindow));
        resetProgram();
        runProgram([&, size = size, fillWindow = fillWindow](long emptyPolls) {
            nullPlatform().counter += 10000;
            if (emptyPolls == 1) {
                queueRandom(size, fillWindow);
                queueTyping(IDC_STEPS_PER_FRAME, "300");
                queueCommand(IDC_START);
            }
            if (emptyPolls == 40)
                queueCommand(IDC_STOP);
            if (emptyPolls == 41) {
                EXPECT_GE(programState.state.stepCount, 3000u);
                cells.assign(programState.state.cells[0], programState.state.cells[0] + std::size_t{size.width} * size.height);
                checkEveryPixel(size, fillWindow);
            }
            return emptyPolls < 41;
        });
    }
}

TEST_F(RandomFrame, ClickFlipsTheCellDrawnUnderThePointerAtEverySize)
{
    struct Case {
        LatticeSize size;
        bool fillWindow;
        std::uint32_t x, y;  // from the lower left corner
    } cases[] = {
        {{20, 20}, false, 30, 30},       {{213, 201}, false, 24, 23},     {{213, 201}, false, 448, 423},
        {{426, 402}, false, 23, 22},     {{426, 402}, false, 448, 423},   {{1000, 1000}, false, 23, 22},
        {{1000, 1000}, false, 300, 200}, {{1000, 1000}, false, 448, 423}, {{4096, 4096}, false, 137, 311},
        {{131077, 1}, false, 447, 30},   {{128, 128}, true, 23, 22},      {{128, 128}, true, 448, 423},
        {{128, 128}, true, 236, 230},    {{256, 256}, true, 448, 423},    {{217, 217}, true, 301, 99},
        {{20, 300}, true, 440, 423},     {{20, 300}, true, 100, 22},      {{4096, 4096}, true, 137, 311},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(nameOf(c.size, c.fillWindow) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        resetProgram();
        std::uint32_t before = 0;
        showRandom(c.size, c.fillWindow, [&] {
            before = screenPixel(c.x, c.y);
            queueLeftPress(c.x, 445 - c.y);
        });
        EXPECT_EQ(before, expectedColour(c.size, c.fillWindow, c.x, c.y));
        ASSERT_TRUE(before == kRed || before == kBlue);
        EXPECT_EQ(screenPixel(c.x, c.y), before == kRed ? kBlue : kRed);
        // Only the cell under the pointer changed.
        const AxisPixel across = axisPixel(c.x, 23, 426, c.size.width, c.fillWindow);
        const AxisPixel up = axisPixel(c.y, 22, 402, c.size.height, c.fillWindow);
        EXPECT_EQ(programState.state.lastCellI, static_cast<std::int32_t>(across.cell));
        EXPECT_EQ(programState.state.lastCellJ, static_cast<std::int32_t>(up.cell));
    }
}

TEST_F(Frame, AResizedWindowIsDrawnWholeWhereItsClicksLand)
{
    // A window manager that ignores the fixed size makes the client area
    // 300 x 200: margins 15 and 10, cells 13 x 9. The click is on cell (4, 2).
    runProgram([&](long emptyPolls) {
        if (emptyPolls == 1) {
            queueMessage({NullMessage::Kind::Size, 300, 200});
            queueLeftPress(15 + 4 * 13 + 6, 200 - 1 - 10 - 2 * 9 - 4);
        }
        return emptyPolls == 1;
    });
    std::map<std::uint32_t, long> counts;
    for (std::uint32_t y = 0; y < 446; ++y)
        for (std::uint32_t x = 0; x < 472; ++x) {
            const std::uint32_t colour = screenPixel(x, y);
            if (colour != kBlue && colour != kRed)
                continue;
            ++counts[colour];
            const std::uint32_t i = (x - 15) / 13;
            const std::uint32_t j = (y - 10) / 9;
            const bool inset = x >= 15 && y >= 10 && i < 20 && j < 20 && x >= 16 + 13 * i &&
                               x < 15 + 13 * (i + 1) - 1 && y >= 11 + 9 * j && y < 10 + 9 * (j + 1) - 1;
            ASSERT_TRUE(inset) << "colour at " << x << ", " << y;
            EXPECT_EQ(colour == kRed, i == 4 && j == 2) << x << ", " << y;
        }
    EXPECT_EQ(counts[kRed], 11 * 7);
    EXPECT_EQ(counts[kBlue], 399 * 11 * 7);
}

// The raster font in a live context: the main window's creation handler
// makes and activates the offscreen context.
class RasterFont : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        onMainWindowCreate(nullptr);
    }
    void TearDown() override
    {
        onMainWindowDestroy();
        ProgramTest::TearDown();
    }

    static long whitePixelsOf(std::uint32_t base, const char* text, int x)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);
        drawRasterText(base, text, x, 5, 472, 446);
        std::vector<GLubyte> pixels(472 * 446 * 4);
        glReadPixels(0, 0, 472, 446, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        long whites = 0;
        for (std::size_t k = 0; k < pixels.size(); k += 4)
            whites += pixels[k] == 255 && pixels[k + 1] == 255 && pixels[k + 2] == 255;
        return whites;
    }
};

TEST_F(RasterFont, AsksForTheBoldFaceWithTheCharacterSetOfItsName)
{
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"Arial", kAnsiCharset}, {"symbol", kSymbolCharset}, {"Symbol", kSymbolCharset},
        {"SYMBOL", kSymbolCharset}, {"symbols", kAnsiCharset}, {"sym", kAnsiCharset}};
    for (const auto& [face, charSet] : cases) {
        SCOPED_TRACE(face);
        createRasterFont(face, 14, programState.deviceContext);
        const FontRequest& request = nullPlatform().fontRequests.back();
        EXPECT_EQ(request.charSet, charSet) << face;
        EXPECT_EQ(request.height, 14);
        EXPECT_EQ(request.weight, 700);
        EXPECT_EQ(request.outputPrecision, 4u);
        EXPECT_EQ(request.quality, 4u);
        EXPECT_STREQ(request.faceName, face);
    }
}

TEST_F(RasterFont, BuildsOneListPerCharacterFrom32To127)
{
    const std::uint32_t base = createRasterFont("Arial", 14, programState.deviceContext);
    ASSERT_NE(base, 0u);
    EXPECT_TRUE(glIsList(base) && glIsList(base + 95));
    EXPECT_FALSE(glIsList(base + 96));
    deleteRasterFont(base);
    EXPECT_FALSE(glIsList(base));
}

TEST_F(RasterFont, DrawingRestoresMatricesAndListBaseAndLeavesModelViewCurrent)
{
    const std::uint32_t base = createRasterFont("Arial", 14, programState.deviceContext);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3);
    glMatrixMode(GL_PROJECTION);
    glScalef(2, 2, 2);
    glListBase(7);
    GLfloat modelView[16];
    GLfloat projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);

    const auto matrixMode = [] {
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        return mode;
    };
    drawRasterText(0, "text", 20, 5, 472, 446);
    drawRasterText(base, nullptr, 20, 5, 472, 446);
    EXPECT_EQ(matrixMode(), GL_PROJECTION);

    for (const char* text : {"i: 5, j: 0", ""}) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        glMatrixMode(GL_PROJECTION);
        drawRasterText(base, text, 20, 5, 472, 446);
        EXPECT_EQ(matrixMode(), GL_MODELVIEW) << text;
        GLfloat after[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        EXPECT_TRUE(std::equal(after, after + 16, modelView)) << text;
        glGetFloatv(GL_PROJECTION_MATRIX, after);
        EXPECT_TRUE(std::equal(after, after + 16, projection)) << text;
        GLint listBase = 0;
        glGetIntegerv(GL_LIST_BASE, &listBase);
        EXPECT_EQ(listBase, 7) << text;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RasterFont, DrawsOnlyCharactersOfTheFontAndOnlyFromAValidPosition)
{
    const std::uint32_t base = createRasterFont("Arial", 14, programState.deviceContext);
    const long plain = whitePixelsOf(base, "ab", 20);
    EXPECT_GT(plain, 10);
    EXPECT_EQ(whitePixelsOf(base, "a\x01\x80\xff" "b", 20), plain);
    EXPECT_EQ(whitePixelsOf(base, "ab", -5), 0);
    EXPECT_EQ(whitePixelsOf(0, "ab", 20), 0);
}

TEST_F(RasterFont, DeletingNoFontOrWithoutAContextLeavesTheListsAlone)
{
    const std::uint32_t base = createRasterFont("Arial", 14, programState.deviceContext);
    ASSERT_TRUE(glIsList(base));
    deleteRasterFont(0);
    EXPECT_TRUE(glIsList(base) && glIsList(base + 95)) << "0 stands for no font";

    // With no context current the deletion reaches no context.
    platformMakeCurrent(programState.deviceContext, nullptr);
    deleteRasterFont(base);
    platformMakeCurrent(programState.deviceContext, programState.glContext);
    EXPECT_TRUE(glIsList(base) && glIsList(base + 95));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(RasterFontDeathTest, MissingFontFailsTheCheck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    resetProgram();
    nullPlatform().refuseFont = true;
    EXPECT_DEATH(createRasterFont("Arial", 14, nullptr),
                 ::testing::AllOf(::testing::ContainsRegex("fontmanager\\.cpp:[0-9]+"),
                                  ::testing::HasSubstr("hFont && \"SPRasterFont - font initialization error!\"")));
}

TEST(GridGeometryTest, PlacesTheCellsBetweenTheMargins)
{
    struct Case {
        std::uint32_t clientWidth, clientHeight, columns, rows;
        bool fillWindow;
        GridGeometry expected;
    } cases[] = {
        {472, 446, 20, 20, false, {23, 22, 21, 20, 426, 402}},
        {472, 446, 427, 1, false, {23, 22, 0, 402, 426, 402}},
        {0, 0, 20, 20, false, {0, 0, 0, 0, 0, 0}},
        {19, 19, 1, 1, false, {0, 0, 19, 19, 19, 19}},
        // Filling: only axes of cells below 4 pixels are spread.
        {472, 446, 20, 20, true, {23, 22, 21, 20, 426, 402}},
        {472, 446, 106, 100, true, {23, 22, 4, 4, 426, 402}},
        {472, 446, 107, 101, true, {23, 22, 3, 3, 426, 402, true, true}},
        {472, 446, 300, 20, true, {23, 22, 1, 20, 426, 402, true, false}},
        {472, 446, 427, 1, true, {23, 22, 0, 402, 426, 402, true, false}},
        {0, 0, 20, 20, true, {0, 0, 0, 0, 0, 0, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clientWidth) + " x " + std::to_string(c.clientHeight) + ", " +
                     std::to_string(c.columns) + " x " + std::to_string(c.rows) + (c.fillWindow ? ", filling" : ""));
        const GridGeometry grid = computeGridGeometry(c.clientWidth, c.clientHeight, c.columns, c.rows, c.fillWindow);
        EXPECT_EQ(grid.marginX, c.expected.marginX);
        EXPECT_EQ(grid.marginY, c.expected.marginY);
        EXPECT_EQ(grid.cellWidth, c.expected.cellWidth);
        EXPECT_EQ(grid.cellHeight, c.expected.cellHeight);
        EXPECT_EQ(grid.areaWidth, c.expected.areaWidth);
        EXPECT_EQ(grid.areaHeight, c.expected.areaHeight);
        EXPECT_EQ(grid.evenAcross, c.expected.evenAcross);
        EXPECT_EQ(grid.evenUp, c.expected.evenUp);
    }
}

TEST(GridGeometryTest, EvenCellsDifferByAtMostAPixelAndCoverTheArea)
{
    for (const std::uint32_t area : {426u, 402u, 7u})
        for (std::uint32_t cells = 1; cells <= area; ++cells) {
            std::vector<std::uint32_t> widths(cells);
            for (std::uint32_t offset = 0; offset < area; ++offset) {
                std::uint32_t cell = cells;
                ASSERT_TRUE(cellAlongAxis(offset, area / cells, area, cells, true, cell));
                ASSERT_LT(cell, cells);
                ++widths[cell];
            }
            std::uint32_t unused = 0;
            EXPECT_FALSE(cellAlongAxis(area, area / cells, area, cells, true, unused));
            const auto [least, most] = std::minmax_element(widths.begin(), widths.end());
            EXPECT_GE(*least, area / cells) << area << ", " << cells;
            EXPECT_LE(*most, *least + 1) << area << ", " << cells;
        }
}

}  // namespace
