#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "batch/sweepvalues.h"

// Pictures are drawn by gnuplot from a script written beside them, so a user
// can restyle them and draw them again with `gnuplot <script>` in that folder.

// Which of a sweep's pictures have something to show: the exit probability
// needs a run that reached a consensus, the consensus time (on a logarithmic
// scale) one that reached it after a step.
struct SweepPictures {
    bool exitProbability = true;
    bool consensusTime = true;
    // The active bonds over time, of a sweep that observes its runs.
    bool observables = false;
};

// The script that draws a sweep's exit_probability and consensus_time
// pictures (.png and .svg; those asked for) from summary.csv in its folder,
// a curve per size, and per site choice and edges when there are several; with the
// observables, also the picture of the active bonds against time per site
// from observables.csv, the same curves on logarithmic axes.
std::string sweepPlotScript(const std::vector<LatticeSize>& sizes,
                            const std::vector<SiteChoice>& sites = {SiteChoice::Original},
                            const std::vector<Boundary>& boundaries = {Boundary::Open},
                            const SweepPictures& pictures = SweepPictures());

// The script that draws the share of ones and of active bonds against time
// per site (steps / cellCount), on a logarithmic axis with logTime, from the
// CSV file of a run into the PNG picture (both named relative to the
// script's folder).
std::string seriesPlotScript(const std::string& csvName, const std::string& pngName, std::uint64_t cellCount,
                             bool logTime);

// How drawing went. Without gnuplot the pictures are only missing (the data
// is written); a gnuplot that fails may have left pictures unwritten or cut.
enum class PlotResult { Drawn, NoPlotter, Failed };

// Writes the sweep's script as plots.gp in the folder and runs gnuplot there,
// with a one-line reason when the pictures were not drawn. The pictures are
// drawn under their draft names and put in place only when gnuplot succeeds;
// otherwise no picture is left.
PlotResult drawSweepPlots(const std::string& folder, const std::vector<LatticeSize>& sizes,
                          const std::vector<SiteChoice>& sites, const std::vector<Boundary>& boundaries,
                          std::string& reason,
                          const SweepPictures& pictures = SweepPictures());

// Writes the script beside the picture (its name with .gp for .png) and runs
// gnuplot there, with a one-line reason when it was not drawn.
PlotResult drawSeriesPlot(const std::string& csvPath, const std::string& pngPath, std::uint64_t cellCount,
                          bool logTime, std::string& reason);

// The sweep's pictures (those asked for), and the name each is drawn under
// before it is put in place.
std::vector<std::string> sweepPictureNames(const SweepPictures& pictures = SweepPictures());
std::string sweepPictureDraftName(const std::string& pictureName);
// The names of the files drawSweepPlots writes in its folder: the script,
// the pictures and their drafts.
std::vector<std::string> sweepPlotFileNames();
// The script drawSeriesPlot writes beside the picture.
std::string seriesPlotScriptPath(const std::string& pngPath);
