#include <algorithm>

#include "program_fixture.h"
#include "shell/mainwindow.h"

namespace {

// The main window's handlers with the client area of 472 x 446 pixels:
// margins 23 and 22, cells 21 x 20 for the default 20 x 20 lattice.
class MainWindow : public ProgramTest {
protected:
    static long presents()
    {
        const std::vector<std::string>& calls = nullPlatform().calls;
        return std::count(calls.begin(), calls.end(), "SwapBuffers");
    }

    void SetUp() override
    {
        ProgramTest::SetUp();
        programState.state.cells = createLattice(20, 20, 0);
        onMainWindowSize(472, 446);
    }
};

struct ClickCase {
    std::uint32_t x, y;
    std::int32_t storedI, storedJ;
    bool flips;
};

TEST_F(MainWindow, ClickFlipsTheCellWhoseSlotHoldsThePointer)
{
    const ClickCase cases[] = {
        {30, 423, 0, 0, true},            // pixel row 22 from the bottom: row 0
        {43, 423, 0, 0, true},            // the black line right of column 0 belongs to its slot
        {44, 423, 1, 0, true},
        {442, 24, 19, 19, true},          // top right cell
        {30, 0, 0, 21, false},            // above the grid
        {30, 445, 0, 214748363, false},   // bottom margin: (2^32 - 22) / 20
        {5, 423, 204522251, 0, false},    // left margin: (2^32 - 18) / 21
        {470, 423, 21, 0, false},         // the strip right of the grid
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        clearLattice(programState.state.cells, 20, 20);
        const long presentsBefore = presents();
        onMainWindowLeftPress(c.x, c.y);
        EXPECT_EQ(programState.state.lastCellI, c.storedI) << c.x << ", " << c.y;
        EXPECT_EQ(programState.state.lastCellJ, c.storedJ) << c.x << ", " << c.y;
        const bool flipped = c.flips && programState.state.cells[c.storedI][c.storedJ] == 1;
        EXPECT_EQ(flipped, c.flips) << c.x << ", " << c.y;
        EXPECT_EQ(stateRows().find('1') != std::string::npos, c.flips) << c.x << ", " << c.y;
        EXPECT_EQ(presents(), presentsBefore + 1);
    }
}

TEST_F(MainWindow, SecondClickFlipsBack)
{
    onMainWindowLeftPress(100, 200);
    onMainWindowLeftPress(100, 200);
    EXPECT_EQ(stateRows(), uniformRows(20, 20, '0'));
}

TEST_F(MainWindow, ClickOnCellsNarrowerThanAPixelFlipsTheCellUnderThePixel)
{
    // 426 x 402 pixels between the margins: pixel k of the area shows cell k x cells / area.
    struct Case {
        std::uint32_t width, height;
        ClickCase click;
    } cases[] = {
        {500, 20, {30, 423, 8, 0, true}},      // 7 x 500 / 426
        {500, 20, {448, 423, 498, 0, true}},   // the last pixel of the area: 425 x 500 / 426
        {500, 20, {449, 423, 3, 4, false}},    // beside the area: no cell
        {500, 20, {5, 423, 3, 4, false}},      // left margin
        {20, 500, {30, 423, 0, 0, true}},
        {20, 500, {30, 22, 0, 498, true}},     // pixel row 423 from the bottom: 401 x 500 / 402
        {20, 500, {30, 21, 3, 4, false}},      // above the area
        {131077, 16, {448, 30, 130769, 15, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " +
                     std::to_string(c.click.x) + ", " + std::to_string(c.click.y));
        ASSERT_TRUE(resizeLattice(programState.state.cells, programState.state.width, programState.state.height, c.width, c.height));
        programState.state.lastCellI = 3;
        programState.state.lastCellJ = 4;
        const long presentsBefore = presents();
        onMainWindowLeftPress(c.click.x, c.click.y);
        EXPECT_EQ(programState.state.lastCellI, c.click.storedI);
        EXPECT_EQ(programState.state.lastCellJ, c.click.storedJ);
        if (c.click.flips) {
            EXPECT_EQ(programState.state.cells[c.click.storedI][c.click.storedJ], 1);
        }
        EXPECT_EQ(std::count(programState.state.cells[0], programState.state.cells[0] + std::size_t{c.width} * c.height, 1),
                  c.click.flips ? 1 : 0);
        EXPECT_EQ(presents(), presentsBefore + 1);
        clearLattice(programState.state.cells, c.width, c.height);
    }
}

TEST_F(MainWindow, SizeAndPaintNeverDraw)
{
    onMainWindowSize(0, 0);
    EXPECT_EQ(programState.state.clientWidth, 0u);
    onMainWindowSize(472, 446);
    onMainWindowPaint(nullptr);
    EXPECT_EQ(nullPlatform().calls, (std::vector<std::string>{"SwapBuffers", "ValidateOther"}));
}

}  // namespace
