#pragma once
#include <cstdint>

#include "model/observedseries.h"

// The plot "Przebieg": the share of ones (red) and the density of active
// bonds (blue) of a series against the time per site, steps / (W x H), on a
// time axis that grows with the run (linear from 0, or logarithmic over
// whole decades) and a value axis from 0 to 1, with tick labels, a legend
// line and two buttons drawn with the raster font.

// Where the parts lie, in pixels from the lower left corner of the client
// area: the plot area's first and last columns and rows, and the buttons.
struct PlotLayout {
    int left;
    int right;
    int bottom;
    int top;
    struct Box {
        int left, bottom, right, top;
        bool holds(int x, int y) const { return x >= left && x <= right && y >= bottom && y <= top; }
    };
    Box logButton;
    Box saveButton;
};
PlotLayout computePlotLayout(std::uint32_t clientWidth, std::uint32_t clientHeight);

// What a frame of the plot shows.
struct PlotScene {
    const ObservedSeries* series;
    bool logTime;
    std::uint32_t clientWidth;
    std::uint32_t clientHeight;
    std::uint32_t fontBase;
};

// The time axis of a series: its ends (on a logarithmic axis, the exponents
// of its first and last decade), in time per site.
struct TimeAxis {
    bool log;
    double first;
    double last;
    // The x of time t, from the plot area's first column (0) to its last (span).
    double xAt(double t, double span) const;
};
TimeAxis timeAxisOf(const ObservedSeries& series, bool logTime);

// The whole frame into the current context's back buffer. Each column of
// the plot area shows a curve's least and greatest value among the samples
// that fall into it, joined to its neighbours, as one line, so a frame
// costs about the same from a thousand samples up.
void drawPlot(const PlotScene& scene);
// The same with every sample a vertex of the curves; the benchmark's baseline.
void drawPlotEverySample(const PlotScene& scene);
