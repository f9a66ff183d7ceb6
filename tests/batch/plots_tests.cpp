/*
 * Tests the drawing of sweep and single-run plots with gnuplot. writeSummary makes a summary CSV
 * of two lattice sizes from made-up tallies. drawSweepPlots turns the folder's CSV files into a
 * script plots.gp and PNG and SVG pictures, and reports a PlotResult with a one-line reason when
 * not everything was drawn. The tests check the folder listing, the PNG size and the curve labels
 * in the SVG, and check that the script on disk equals what sweepPlotScript returns for the same
 * arguments. PathSetting swaps PATH so a test can hide gnuplot, and drawSeriesPlot is tried with
 * its CSV and picture in different folders.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../temp_folder.h"
#include "batch/observation.h"
#include "batch/plots.h"
#include "batch/pointsummary.h"

namespace {

// The size of the PNG picture at path, 0 x 0 when it does not read as one.
std::pair<std::uint32_t, std::uint32_t> pngSize(const std::string& path)
{
    png_image image;
    // The simplified libpng interface needs the structure zeroed and its version set before a read
    // begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {0, 0};
    // Only the header is needed for the size, so the read state is released here; width and height
    // were filled in when the read began.
    png_image_free(&image);
    return {image.width, image.height};
}

// A summary of two sizes over three probabilities; with site choices, the
// columns generator and sites end each row and each point comes once a
// choice; with edges, the choices are the boundary column's after them.
void writeSummary(const TempFolder& folder, const std::vector<std::string>& siteChoices = {}, bool edges = false)
{
    // With edges, the choice goes in the boundary column after a generator, a site choice and a
    // cycles count of 0, so "periodic" ends a row with ",original,original,0,periodic". Without
    // edges, the choice is the sites column, as in ",original,uniform".
    const std::string choiceHeader = edges ? ",generator,sites,cycles,boundary" : ",generator,sites";
    const std::string choiceStart = edges ? ",original,original,0," : ",original,";
    // The extra column names are added only when there are choices, so a plain summary has exactly
    // the columns of kSummaryHeader.
    std::string text = std::string(kSummaryHeader) + (siteChoices.empty() ? "" : choiceHeader) + "\n";
    for (const char* size : {"20,20", "50,30"})
        for (const char* p1 : {"0.3", "0.5", "0.7"})
            for (std::size_t c = 0; c < std::max<std::size_t>(siteChoices.size(), 1); ++c) {
                PointTally tally;
                // p1[2] is the digit after "0.", so "0.3" gives 3 runs of 10 ending at ones. Each
                // later choice adds one more, so at 0.5 the second choice has 6 ones and the
                // curves do not lie on top of each other.
                const int ones = p1[2] - '0' + static_cast<int>(c);
                for (int k = 0; k < 10; ++k)
                    tally.add(k < ones ? Consensus::Ones : Consensus::Zeros, 1000 * (k + 1) * (size[0] - '0'));
                // The point key is width, height, P(S = 1) and a belief of 1. The per-site values
                // are divided by 400 cells for both sizes.
                text += summaryRow(std::string(size) + "," + p1 + ",1", tally, 400) +
                        (siteChoices.empty() ? "" : choiceStart + siteChoices[c]) + "\n";
            }
    writeBytes(folder.file("summary.csv"), text);
}

// Sets PATH for the life of the object.
class PathSetting {
public:
    // getenv gives null when PATH is unset, so an empty string is kept instead. The copy is taken
    // before setenv replaces the variable.
    explicit PathSetting(const std::string& path) : saved_(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        ::setenv("PATH", path.c_str(), 1);
    }
    // Puts the saved search path back, so later tests find gnuplot again.
    ~PathSetting() { ::setenv("PATH", saved_.c_str(), 1); }

private:
    std::string saved_;
};

TEST(SweepPlots, DrawsBothPicturesInBothFormatsWithACurvePerSize)
{
    TempFolder folder;
    writeSummary(folder);
    std::string reason;
    // Two sizes with one site choice and one kind of edges give one curve per size.
    ASSERT_EQ(drawSweepPlots(folder.path().string(), {{20, 20}, {50, 30}}, {SiteChoice::Original}, {Boundary::Open}, reason),
              PlotResult::Drawn)
        << reason;
    // The listing names every entry in sorted order with ';' after each. Besides both pictures in
    // both formats, only the script and the input are there.
    EXPECT_EQ(folder.listing(),
              "consensus_time.png;consensus_time.svg;exit_probability.png;exit_probability.svg;plots.gp;summary.csv;");
    for (const char* picture : {"exit_probability", "consensus_time"}) {
        SCOPED_TRACE(picture);
        // Both pictures come out 900 x 600 pixels.
        EXPECT_EQ(pngSize(folder.file(std::string(picture) + ".png")), std::make_pair(900u, 600u));
        const std::string svg = readBytes(folder.file(std::string(picture) + ".svg"));
        EXPECT_NE(svg.find("20 x 20"), std::string::npos);
        EXPECT_NE(svg.find("50 x 30"), std::string::npos);
        // The axis label for the initial share of ones must appear in each picture.
        EXPECT_NE(svg.find("P(S = 1)"), std::string::npos);
    }
    // The script on disk is exactly the text sweepPlotScript builds from the same sizes, so the
    // two cannot drift apart.
    EXPECT_EQ(readBytes(folder.file("plots.gp")), sweepPlotScript({{20, 20}, {50, 30}}));
    EXPECT_NE(readBytes(folder.file("consensus_time.svg")).find("mean consensus time per site"), std::string::npos);

    // As the user draws them again, straight to the pictures' own names.
    const std::string drawn = readBytes(folder.file("exit_probability.svg"));
    // One file of each picture is removed, so gnuplot has to write both formats again.
    for (const char* picture : {"exit_probability.svg", "consensus_time.png"})
        std::filesystem::remove(folder.file(picture));
    // The kept script is run from inside the folder. This works only because it names its input
    // and its outputs relative to that folder.
    ASSERT_EQ(std::system(("cd '" + folder.path().string() + "' && gnuplot plots.gp").c_str()), 0);
    EXPECT_EQ(folder.listing(),
              "consensus_time.png;consensus_time.svg;exit_probability.png;exit_probability.svg;plots.gp;summary.csv;");
    // The redrawn SVG matches the first one byte for byte, so drawing again by hand gives the same
    // picture.
    EXPECT_EQ(readBytes(folder.file("exit_probability.svg")), drawn);
}

TEST(SweepPlots, DrawACurvePerSizeAndSiteChoiceWhenASweepComparesThem)
{
    TempFolder folder;
    // With two site choices, each point has one summary row per choice, ending in the generator
    // and sites columns.
    writeSummary(folder, {"original", "uniform"});
    std::string reason;
    const std::vector<SiteChoice> sites{SiteChoice::Original, SiteChoice::Uniform};
    ASSERT_EQ(drawSweepPlots(folder.path().string(), {{20, 20}, {50, 30}}, sites, {Boundary::Open}, reason), PlotResult::Drawn)
        << reason;
    EXPECT_EQ(readBytes(folder.file("plots.gp")), sweepPlotScript({{20, 20}, {50, 30}}, sites));
    for (const char* picture : {"exit_probability", "consensus_time"}) {
        SCOPED_TRACE(picture);
        const std::string svg = readBytes(folder.file(std::string(picture) + ".svg"));
        // Each label joins the size with the choice, which gives 2 sizes x 2 site choices = 4
        // curves in each picture.
        for (const char* curve : {"20 x 20, original sites", "20 x 20, uniform sites", "50 x 30, original sites",
                                  "50 x 30, uniform sites"})
            EXPECT_NE(svg.find(curve), std::string::npos) << curve;
    }
}

TEST(SweepPlots, DrawACurvePerSizeAndEdgesWhenASweepComparesThem)
{
    TempFolder folder;
    // Passing true puts the choices in the boundary column instead of the sites column.
    writeSummary(folder, {"open", "periodic"}, true);
    std::string reason;
    const std::vector<Boundary> edges{Boundary::Open, Boundary::Periodic};
    ASSERT_EQ(drawSweepPlots(folder.path().string(), {{20, 20}, {50, 30}}, {SiteChoice::Original}, edges, reason),
              PlotResult::Drawn)
        << reason;
    // The edges given to drawSweepPlots must also reach the script, after the single site choice.
    EXPECT_EQ(readBytes(folder.file("plots.gp")), sweepPlotScript({{20, 20}, {50, 30}}, {SiteChoice::Original}, edges));
    for (const char* picture : {"exit_probability", "consensus_time"}) {
        SCOPED_TRACE(picture);
        const std::string svg = readBytes(folder.file(std::string(picture) + ".svg"));
        for (const char* curve : {"20 x 20, open edges", "20 x 20, periodic edges", "50 x 30, open edges",
                                  "50 x 30, periodic edges"})
            EXPECT_NE(svg.find(curve), std::string::npos) << curve;
    }
}

TEST(SweepPlots, DrawTheActiveBondsAgainstTimeOnLogarithmicAxesWhenObserved)
{
    TempFolder folder;
    writeSummary(folder, {"original", "uniform"});
    // Rows at time 0 and with no active bond, which logarithmic axes leave out.
    std::string observables = observablesCsvHeader() + "\n";
    // Each size and site choice gets five times. The step column is the time times 400 cells, so
    // 0.5 is step 200 and 32 is step 12800.
    for (const char* size : {"20,20", "50,30"})
        for (const char* sites : {"original", "uniform"})
            for (const char* at : {"0,0", "0.5,200", "2,800", "8,3200", "32,12800"}) {
                // The active bonds fall as 0.4 / (1 + t) and are 0 from t = 8 on. t = 2 gives
                // 0.133333 as to_string prints it, and t = 0 gives 0.4, a row the time axis drops.
                const double bonds = std::atof(at) > 4 ? 0 : 0.4 / (1 + std::atof(at));
                // After the size come P(S = 1) 0.5, belief 1, the generator and the site choice,
                // then the time and step. Then come a count of 10 runs and a mean and half-width
                // for each observable, the active bonds being the second pair.
                observables += std::string(size) + ",0.5,1,original," + sites + "," + at + ",10," +
                               "0.5,0.01," + std::to_string(bonds) + ",0.01,3,1,0.5,0.1,0.5,0.1,0.2,0.1\n";
            }
    writeBytes(folder.file("observables.csv"), observables);
    std::string reason;
    const std::vector<SiteChoice> sites{SiteChoice::Original, SiteChoice::Uniform};
    // Setting observables asks for a third picture, drawn from observables.csv.
    SweepPictures observing;
    observing.observables = true;
    ASSERT_EQ(drawSweepPlots(folder.path().string(), {{20, 20}, {50, 30}}, sites, {Boundary::Open}, reason, observing), PlotResult::Drawn)
        << reason;
    EXPECT_EQ(readBytes(folder.file("plots.gp")), sweepPlotScript({{20, 20}, {50, 30}}, sites, {Boundary::Open}, observing));
    // The observables picture has the same 900 x 600 size as the other two.
    EXPECT_EQ(pngSize(folder.file("observables.png")), std::make_pair(900u, 600u));
    const std::string svg = readBytes(folder.file("observables.svg"));
    for (const char* text : {"20 x 20, original sites", "50 x 30, uniform sites", "active bonds", "time per site"})
        EXPECT_NE(svg.find(text), std::string::npos) << text;
}

TEST(SweepPlots, WithoutGnuplotSaysWhyInOneLine)
{
    TempFolder folder;
    writeSummary(folder);
    TempFolder emptyPath;
    // PATH is only an empty folder, so no gnuplot can be found. The old value comes back when path
    // goes out of scope at the end of the test.
    PathSetting path(emptyPath.path().string());
    std::string reason;
    EXPECT_EQ(drawSweepPlots(folder.path().string(), {{20, 20}}, {SiteChoice::Original}, {Boundary::Open}, reason),
              PlotResult::NoPlotter);
    EXPECT_EQ(reason, "gnuplot is not installed (Debian package gnuplot-nox)");
    // The script is still written, so it can be run by hand once gnuplot is present; no picture is
    // made.
    EXPECT_EQ(folder.listing(), "plots.gp;summary.csv;");
}

TEST(SweepPlots, AFailingGnuplotGivesItsLastMessage)
{
    TempFolder folder;
    std::string reason;
    // No summary.csv is written here, so gnuplot is found but fails when it reads its data.
    EXPECT_EQ(drawSweepPlots(folder.path().string(), {{20, 20}}, {SiteChoice::Original}, {Boundary::Open}, reason), PlotResult::Failed);
    EXPECT_EQ(reason.rfind("gnuplot failed: ", 0), 0u) << reason;
    // The reason carries gnuplot's own message, which names the script and the line.
    EXPECT_NE(reason.find("\"plots.gp\" line"), std::string::npos) << reason;
    // Even though gnuplot may print several lines, the reason stays a single line.
    EXPECT_EQ(reason.find('\n'), std::string::npos);
}

TEST(SeriesPlot, DrawsTheShareOfOnesAndActiveBondsFromACsvInAnotherFolderOnEitherTimeAxis)
{
    for (const bool logTime : {false, true}) {
        SCOPED_TRACE(logTime ? "logarithmic time" : "linear time");
        TempFolder folder;
        std::filesystem::create_directory(folder.file("data"));
        std::filesystem::create_directory(folder.file("pictures"));
        // The apostrophe in the file name tests the quoting of the data path in the script.
        writeBytes(folder.file("data/it's.csv"),
                   "step,ones_fraction,active_bonds,clusters,largest_cluster,persistence,autocorrelation\n"
                   "0,0.5,0.5,120,0.1,1,1\n100,0.75,0.25,10,0.7,0.5,0.4\n200,1,0,1,1,0.5,0.2\n");
        std::string reason;
        ASSERT_EQ(drawSeriesPlot(folder.file("data/it's.csv"), folder.file("pictures/share.png"), 400, logTime, reason),
                  PlotResult::Drawn)
            << reason;
        EXPECT_EQ(pngSize(folder.file("pictures/share.png")), std::make_pair(900u, 600u));
        // The script refers to the CSV relative to the picture's folder, names the picture without
        // a folder, and is given the 400 cells.
        const std::string script = seriesPlotScript("../data/it's.csv", "share.png", 400, logTime);
        EXPECT_EQ(readBytes(folder.file("pictures/share.gp")), script);
        // Inside a gnuplot single-quoted string an apostrophe is doubled.
        EXPECT_NE(script.find("'../data/it''s.csv'"), std::string::npos);
        EXPECT_NE(script.find("'active_bonds'"), std::string::npos);
        // Only the logarithmic variant sets a logarithmic x axis.
        EXPECT_EQ(script.find("set logscale x") != std::string::npos, logTime);
    }
}

}  // namespace
