/*
 * Tests the single-run command line end to end through runCommand and, where a signal must be
 * sent, BatchProcess. The final picture and the time-lapse pictures are decoded with libpng and
 * compared cell by cell with the lattice saved in a .spn file. Both helpers turn their input into
 * rows of 'R' and 'B', so the two can be compared directly. Other tests cover the CSV sampling
 * steps, the plot and its script, step counts in exponent form, and what an interrupted run prints
 * and leaves on disk.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "../temp_folder.h"
#include "batch_process.h"

namespace {

// A picture decoded as RGB, or the lattice of a ".spn" file, as rows of
// 'R' (red), 'B' (blue) or '1' / '0', the top row first.
std::vector<std::string> pictureRows(const std::string& path, std::uint32_t scale)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // A file that cannot be read gives no rows, so the comparison with the expected lattice fails
    // instead of reading garbage.
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    // Asking for RGB makes every pixel three bytes whatever the file stores, which the indexing
    // below relies on.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return {};
    std::vector<std::string> rows;
    // Stepping by scale reads the top-left pixel of each cell. A 9 x 6 lattice drawn at scale 3 is
    // 27 x 18 pixels and gives 6 rows of 9.
    for (std::uint32_t y = 0; y < image.height; y += scale) {
        std::string row;
        for (std::uint32_t x = 0; x < image.width; x += scale) {
            const png_byte* pixel = &rgb[(std::size_t(y) * image.width + x) * 3];
            // Any colour other than pure red or pure blue becomes '?', which no lattice row
            // contains, so it always fails the comparison.
            row += pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 0   ? 'R'
                   : pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 255 ? 'B'
                                                                       : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> latticeRowsAsColours(const std::string& spnPath)
{
    std::istringstream in(readBytes(spnPath));
    std::string line;
    // The first line is dropped; the lattice rows follow it.
    std::getline(in, line);
    std::vector<std::string> rows;
    while (std::getline(in, line)) {
        std::string row;
        // Anything but the digits is skipped, so separators between cells do not matter. 1 maps to
        // red and 0 to blue, as the pictures draw them.
        for (const char c : line)
            if (c == '0' || c == '1')
                row += c == '1' ? 'R' : 'B';
        rows.push_back(row);
    }
    return rows;
}

TEST(BatchPictures, FinalLatticePngShowsTheFinalLatticeAtItsScale)
{
    TempFolder folder;
    // The run uses the default seed and saves a 9 x 6 lattice both as a .spn file and as a PNG
    // with 3 x 3 pixels per cell.
    const CommandResult result = runCommand({"--width", "9", "--height", "6", "--steps", "500", "--output",
                                             folder.file("final.spn"), "--png", folder.file("final.png"),
                                             "--png-scale", "3"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> expected = latticeRowsAsColours(folder.file("final.spn"));
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_EQ(pictureRows(folder.file("final.png"), 3), expected);
    // Read pixel by pixel, the picture has 6 x 3 = 18 rows.
    EXPECT_EQ(pictureRows(folder.file("final.png"), 1).size(), 18u);
    // Only the two requested files remain, with no temporary file beside them.
    EXPECT_EQ(folder.listing(), "final.png;final.spn;");
}

TEST(BatchPictures, TimeLapseHasAPictureEveryKStepsAndAtTheEndBesideTheCsv)
{
    TempFolder folder;
    // Pictures every 100 of 250 steps fall at 0, 100 and 200, plus one at the end, 250. The CSV is
    // sampled every 30 steps.
    const CommandResult result =
        runCommand({"--width", "12", "--height", "7", "--steps", "250", "--png-every", "100", "--png-dir",
                    folder.file("lapse"), "--csv", folder.file("run.csv"), "--every", "30"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(TempFolder::listingOf(folder.file("lapse")), "step_000.png;step_100.png;step_200.png;step_250.png;");
    std::vector<std::string> csvSteps;
    for (const std::string& line : linesOf(readBytes(folder.file("run.csv"))))
        csvSteps.push_back(line.substr(0, line.find(',')));
    // The CSV rows fall at multiples of 30 and also at the final step 250, which is not one.
    EXPECT_EQ(csvSteps, (std::vector<std::string>{"step", "0", "30", "60", "90", "120", "150", "180", "210", "240",
                                                  "250"}));
    // Each frame must equal the final lattice of a separate run of that many steps with the same
    // default seed, so taking a picture does not change the run.
    for (const char* step : {"0", "100", "200", "250"}) {
        SCOPED_TRACE(step);
        const std::string spn = folder.file(std::string("at") + step + ".spn");
        ASSERT_EQ(runCommand({"--width", "12", "--height", "7", "--steps", step, "--output", spn}).exitCode, 0);
        // Frame names are padded to the digits of the last step. Only "0" is one character long,
        // so it becomes "000".
        const std::string name = std::string("lapse/step_") + (step[1] ? "" : "00") + step + ".png";
        EXPECT_EQ(pictureRows(folder.file(name), 1), latticeRowsAsColours(spn));
    }
}

TEST(BatchPictures, OutputsGoIntoTheFolderTheTimeLapseMakes)
{
    TempFolder folder;
    // "new/lapse" does not exist before the run. The time-lapse creates it, and the CSV, the .spn
    // file and the final picture are then written into it.
    const std::string lapse = folder.file("new/lapse");
    const CommandResult result = runCommand({"--steps", "20", "--png-every", "10", "--png-dir", lapse, "--csv",
                                             lapse + "/run.csv", "--output", lapse + "/final.spn", "--png",
                                             lapse + "/final.png"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // With 20 steps, the frame names are padded to two digits.
    EXPECT_EQ(TempFolder::listingOf(lapse), "final.png;final.spn;run.csv;step_00.png;step_10.png;step_20.png;");
}

TEST(BatchPictures, PlotOfACsvRunIsDrawnWithItsScriptBesideOnEitherTimeAxis)
{
    for (const bool logTime : {false, true}) {
        SCOPED_TRACE(logTime ? "--plot-log" : "linear time");
        TempFolder folder;
        // 2e4 steps are sampled every 100, and the plot is written beside the CSV with its script
        // share.gp.
        std::vector<std::string> args{"--width",  "20", "--steps", "2e4", "--csv", folder.file("run.csv"), "--every",
                                      "100", "--plot", folder.file("share.png")};
        if (logTime)
            args.push_back("--plot-log");
        const CommandResult result = runCommand(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // A plot drawn without trouble prints nothing to stderr.
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(folder.listing(), "run.csv;share.gp;share.png;");
        // The plot picture is 600 pixels high.
        EXPECT_EQ(pictureRows(folder.file("share.png"), 1).size(), 600u);
        const std::string script = readBytes(folder.file("share.gp"));
        // Time per site on the 20 x 20 lattice.
        EXPECT_NE(script.find("cells = 400.0"), std::string::npos) << script;
        EXPECT_NE(script.find("'run.csv' using "), std::string::npos) << script;
        EXPECT_NE(script.find(":'ones_fraction'"), std::string::npos) << script;
        EXPECT_NE(script.find(":'active_bonds'"), std::string::npos) << script;
        EXPECT_EQ(script.find("set logscale x") != std::string::npos, logTime);
    }
    // --plot-log without --plot is a usage error with exit code 2.
    const CommandResult alone = runCommand({"--width", "20", "--steps", "10", "--plot-log"});
    EXPECT_EQ(alone.exitCode, 2);
    EXPECT_NE(alone.err.find("--plot-log requires --plot"), std::string::npos) << alone.err;
}

TEST(BatchInput, TakesStepCountsInExponentForm)
{
    const CommandResult steps = runCommand({"--width", "5", "--steps", "1e6"});
    ASSERT_EQ(steps.exitCode, 0) << steps.err;
    // The comparison keeps the text up to the second-to-last comma, which cuts off the ones and
    // consensus fields. What remains is the header and seed 1 with exactly 1000000 steps.
    EXPECT_EQ(steps.out.substr(0, steps.out.find_last_of(',', steps.out.rfind(',') - 1)),
              "seed,steps,ones,consensus\n1,1000000");
    const CommandResult maxSteps = runCommand({"--width", "5", "--until-consensus", "--max-steps", "5E7"});
    EXPECT_EQ(maxSteps.exitCode, 0) << maxSteps.err;
    // 5E7, with a capital E, must give the same run as the number written in digits.
    EXPECT_EQ(maxSteps.out, runCommand({"--width", "5", "--until-consensus", "--max-steps", "50000000"}).out);
}

TEST(BatchInterrupt, ReplicasKeepTheLinesPrintedInSeedOrder)
{
    // The expected exit code is 128 plus the signal number: 130 for SIGINT and 143 for SIGTERM.
    for (const auto& [signal, exitCode] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        SCOPED_TRACE(signal);
        TempFolder folder;
        // 1000 long replicas on two threads cannot all finish before the signal arrives.
        BatchProcess batch({"--width", "60", "--height", "60", "--steps", "4e6", "--replicas", "1000", "--threads",
                            "2"},
                           folder.file("stdout"), folder.file("stderr"));
        ASSERT_TRUE(batch.started());
        // The test waits for the header and two run lines before interrupting.
        ASSERT_TRUE(waitForLines(folder.file("stdout"), 3, std::chrono::seconds(30)));
        batch.signal(signal);
        ASSERT_TRUE(batch.waitForEnd(std::chrono::seconds(20)));
        ASSERT_TRUE(WIFEXITED(batch.status()));
        EXPECT_EQ(WEXITSTATUS(batch.status()), exitCode);
        const std::string out = readBytes(folder.file("stdout"));
        EXPECT_EQ(out.back(), '\n');
        const std::vector<std::string> lines = linesOf(out);
        // There are at least the three lines waited for, and fewer than the header plus all 1000
        // runs.
        ASSERT_GE(lines.size(), 3u);
        ASSERT_LT(lines.size(), 1001u);
        EXPECT_EQ(lines[0], "seed,steps,ones,consensus");
        // Replica k uses seed k, and the printed lines are an unbroken prefix: line k equals the
        // row of a single run with seed k, even though two threads ran them.
        for (std::size_t k = 1; k < lines.size(); ++k) {
            const CommandResult single =
                runCommand({"--width", "60", "--height", "60", "--steps", "4e6", "--seed", std::to_string(k)});
            EXPECT_EQ(lines[k], linesOf(single.out).at(1));
        }
        // A single stderr line tells how many of the 1000 rows were printed.
        EXPECT_EQ(linesOf(readBytes(folder.file("stderr"))),
                  std::vector<std::string>{"vellomar-batch: interrupted; printed the first " +
                                           std::to_string(lines.size() - 1) + " of 1000 runs"});
    }
}

// The time-lapse's pictures put in place before the stop stay, and are told.
TEST(BatchInterrupt, ASingleRunLeavesNoFileAndNoTemporaryFile)
{
    for (const bool timeLapse : {false, true}) {
        SCOPED_TRACE(timeLapse ? "with a time-lapse" : "without a time-lapse");
        TempFolder folder;
        const std::string output = folder.file("output");
        std::filesystem::create_directory(output);
        // At 1e13 steps the run does not end before the signal, and its CSV, .spn and PNG would
        // only be complete at the end.
        std::vector<std::string> args{"--width", "100", "--height", "100", "--steps", "1e13", "--csv",
                                      output + "/long.csv", "--every", "1000", "--output", output + "/final.spn",
                                      "--png", output + "/final.png"};
        if (timeLapse)
            args.insert(args.end(), {"--png-dir", output + "/lapse", "--png-every", "1e6"});
        BatchProcess batch(args, folder.file("stdout"), folder.file("stderr"));
        ASSERT_TRUE(batch.started());
        // The CSV's pending file shows that the run has begun.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The test polls every 5 ms, for up to 20 s, for the first entry in the output folder.
        while (TempFolder::listingOf(output).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_NE(TempFolder::listingOf(output), "");
        // The extra wait lets the run get under way before it is interrupted.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        batch.signal(SIGINT);
        ASSERT_TRUE(batch.waitForEnd(std::chrono::seconds(20)));
        ASSERT_TRUE(WIFEXITED(batch.status()));
        EXPECT_EQ(WEXITSTATUS(batch.status()), 130);
        // Nothing is printed on stdout, because the run never finished.
        EXPECT_EQ(readBytes(folder.file("stdout")), "");
        if (!timeLapse) {
            // Without a time-lapse, even the pending CSV file is gone after the stop.
            EXPECT_EQ(TempFolder::listingOf(output), "");
            EXPECT_EQ(readBytes(folder.file("stderr")), "vellomar-batch: interrupted; no file written\n");
            continue;
        }
        EXPECT_EQ(TempFolder::listingOf(output), "lapse;");
        const std::string frames = TempFolder::listingOf(output + "/lapse");
        // Each entry in a listing ends with ';', so this counts the files in the frame folder.
        const auto count = std::count(frames.begin(), frames.end(), ';');
        EXPECT_GT(count, 0);
        std::size_t named = 0;
        // Every entry must be named step_..., so no temporary or half-written picture under
        // another name remains.
        for (std::size_t at = 0; (at = frames.find("step_", at)) != std::string::npos; ++at)
            ++named;
        EXPECT_EQ(named, std::size_t(count)) << "a picture in part: " << frames;
        EXPECT_EQ(readBytes(folder.file("stderr")), "vellomar-batch: interrupted; kept the " + std::to_string(count) +
                                                        " time-lapse pictures in " + output +
                                                        "/lapse, no other file written\n");
    }
}

}  // namespace
