/*
 * Runs a sweep on the batch runner's thread farm and builds pandas DataFrames of its runs and of
 * per-point summaries. sweepFrame fills a vector slot per run under runWatched, raises on Ctrl-C
 * or an unfinished run, then lays out one row per run. summaryFrame reads such a frame's columns
 * back, groups rows by point in first-seen order, tallies each group and lays out a summary row
 * per point. Table, shared by both, gathers columns by type and emits them in the header's order.
 */
#include "python/sweepframe.h"

#include <iterator>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "batch/interruption.h"
#include "batch/pointsummary.h"
#include "batch/sweep.h"
#include "batch/sweepvalues.h"
#include "batch/threadfarm.h"
#include "batch/workshare.h"
#include "python/interrupt.h"
#include "text/printable.h"

namespace py = pybind11;

namespace {

// The columns of a result file, named by its header: whole numbers, reals
// (NaN for an empty value) and texts, made into a DataFrame in its order.
class Table {
public:
    explicit Table(const std::string& header) : names_(splitAt(header, ',')) {}

    // operator[] creates an empty column on first use, so a name's type is set by the accessor
    // that first touches it.
    std::vector<std::int64_t>& whole(const std::string& name) { return wholes_[name]; }
    std::vector<double>& real(const std::string& name) { return reals_[name]; }
    std::vector<std::string>& text(const std::string& name) { return texts_[name]; }

    // The columns of a point: width, height, p1, belief, generator, sites, boundary.
    void addPoint(std::int64_t width, std::int64_t height, double p1, double belief, const std::string& generator,
                  const std::string& sites, const std::string& boundary)
    {
        // All seven point columns get one value per call, keeping their lengths equal to the row
        // count.
        text("boundary").push_back(boundary);
        whole("width").push_back(width);
        whole("height").push_back(height);
        real("p1").push_back(p1);
        real("belief").push_back(belief);
        text("generator").push_back(generator);
        text("sites").push_back(sites);
    }

    py::object frame() const
    {
        py::dict columns;
        for (const std::string& name : names_) {
            if (wholes_.count(name))
                columns[name.c_str()] = arrayOf(wholes_.at(name));
            else if (reals_.count(name))
                columns[name.c_str()] = arrayOf(reals_.at(name));
            else if (texts_.count(name))
                columns[name.c_str()] = py::cast(texts_.at(name));
            else
                columns[name.c_str()] = py::list();
        }
        return py::module_::import("pandas").attr("DataFrame")(columns);
    }

private:
    template <typename T>
    static py::object arrayOf(const std::vector<T>& values)
    {
        // The values are copied into a new NumPy array of int64 or float64, giving each column a
        // numeric dtype.
        return py::array_t<T>(py::ssize_t(values.size()), values.data());
    }

    std::vector<std::string> names_;
    std::map<std::string, std::vector<std::int64_t>> wholes_;
    std::map<std::string, std::vector<double>> reals_;
    std::map<std::string, std::vector<std::string>> texts_;
};

// A column of the runs as a list of Python values.
py::list columnOf(const py::object& runs, const char* name) { return runs[name].attr("tolist")(); }

}  // namespace

py::object sweepFrame(const SweepOptions& options)
{
    const SweepPlan plan = sweepPlanOf(options);
    const std::uint64_t count = plan.runCount();
    // One slot per run index, so threads write disjoint elements and need no lock.
    std::vector<SweepRun> runs(count);
    std::atomic<std::uint64_t> stepsDone{0};
    // Each run lands in its own place; the farm's ordered results are not needed.
    const RunWork work = [&](std::uint64_t k) {
        runs[k] = computeSweepRun(plan, k, stepsDone);
        return std::string();
    };
    const ResultSink ignore = [](std::uint64_t, const std::string&) {};
    // The farm runs on a worker thread while this thread, without the GIL, looks for signals.
    runWatched([&] {
        OrderedSink sink(ignore);
        runAlone(count, threadCount(options.threads, count), work, sink);
    });
    // The stop request also covers one noted by runWatched's looks, so a Ctrl-C during the farm
    // raises here before any row is built.
    raiseIfStopped(stopRequested());
    // A run left unfinished is reported as a MemoryError naming its seed and lattice size.
    for (const SweepRun& run : runs)
        if (!run.finished) {
            // The runs of one point have consecutive indices, e.g. with 100 replicas index 250
            // belongs to point 2.
            const SweepPoint& point = plan.points[run.index / plan.replicas];
            PyErr_SetString(PyExc_MemoryError, ("out of memory for the lattice of seed " + std::to_string(run.seed) +
                                                " at " + std::to_string(point.size.width) + " x " +
                                                std::to_string(point.size.height))
                                                   .c_str());
            throw py::error_already_set();
        }

    Table table(kRunsHeader);
    // std::map never moves its elements on insertion, so these references stay valid while
    // addPoint adds other columns.
    std::vector<std::int64_t>& seeds = table.whole("seed");
    std::vector<std::int64_t>& steps = table.whole("steps");
    std::vector<std::int64_t>& ones = table.whole("ones");
    std::vector<std::string>& consensus = table.text("consensus");
    for (const SweepRun& run : runs) {
        const SweepPoint& point = plan.points[run.index / plan.replicas];
        table.addPoint(point.size.width, point.size.height, point.p1.value, plan.belief.value,
                       generatorName(plan.generator), sitesName(point.sites), boundaryName(point.boundary));
        seeds.push_back(run.seed);
        steps.push_back(std::int64_t(run.outcome.steps));
        ones.push_back(std::int64_t(run.outcome.ones));
        consensus.push_back(consensusText(run.consensus));
    }
    return table.frame();
}

py::object summaryFrame(const py::object& runs)
{
    using Point = std::tuple<std::int64_t, std::int64_t, double, double, std::string, std::string, std::string>;
    // tolist gives plain Python values, which cast directly to the C++ types below.
    const py::list widths = columnOf(runs, "width"), heights = columnOf(runs, "height"),
                   p1s = columnOf(runs, "p1"), beliefs = columnOf(runs, "belief"),
                   generators = columnOf(runs, "generator"), siteChoices = columnOf(runs, "sites"),
                   steps = columnOf(runs, "steps"), consensus = columnOf(runs, "consensus");
    // Runs read back from a file written before the column came ran on open edges.
    const bool edgesGiven = runs.attr("__contains__")("boundary").cast<bool>();
    // A frame without a boundary column gets "open" for every row.
    const py::list edges = edgesGiven ? columnOf(runs, "boundary") : py::list();
    std::vector<Point> points;
    std::map<Point, std::size_t> pointIndex;
    std::vector<PointTally> tallies;
    for (std::size_t k = 0; k < widths.size(); ++k) {
        // A point is the seven values as one key; the map finds repeats, the vector keeps
        // first-seen order.
        const Point point{widths[k].cast<std::int64_t>(), heights[k].cast<std::int64_t>(), p1s[k].cast<double>(),
                          beliefs[k].cast<double>(), py::str(generators[k]), py::str(siteChoices[k]),
                          edgesGiven ? std::string(py::str(edges[k])) : std::string("open")};
        // emplace leaves an existing entry untouched, so at->second is the index given when the
        // point was first seen, and added is true only then.
        const auto [at, added] = pointIndex.emplace(point, points.size());
        if (added) {
            points.push_back(point);
            tallies.emplace_back();
        }
        // A column read back from runs.csv may hold numbers.
        const std::string text = py::str(consensus[k]);
        Consensus reached;
        // py::str turns a number such as 1 into "1", so numeric consensus values read from a file
        // parse like the text form.
        if (!consensusOfText(text, reached))
            throw py::value_error(printable("consensus " + text + " is not 1, 0, none or cycle"));
        tallies[at->second].add(reached, steps[k].cast<std::uint64_t>());
    }

    // summary.csv's header plus four extra columns, filled by addPoint and the counts below.
    Table table(std::string(kSummaryHeader) + ",generator,sites,cycles,boundary");
    const char* const countNames[] = {"runs", "ones", "zeros", "unfinished", "cycles"};
    const char* const valueNames[] = {"exit_probability", "ci_low",    "ci_high",   "steps_mean",
                                      "steps_median",     "steps_p10", "steps_p90", "time_per_site_mean"};
    for (std::size_t p = 0; p < points.size(); ++p) {
        const auto& [width, height, p1Value, beliefValue, generatorText, sitesText, boundaryText] = points[p];
        // The cell count, e.g. 64 x 32 gives 2048, is passed for the per-site statistics.
        const PointSummary summary = pointSummaryOf(tallies[p], std::uint64_t(width) * std::uint64_t(height));
        table.addPoint(width, height, p1Value, beliefValue, generatorText, sitesText, boundaryText);
        // cycles comes from the tally itself, not from the summary.
        const std::uint64_t counts[] = {summary.runs, summary.ones, summary.zeros, summary.unfinished,
                                        tallies[p].cycles};
        for (std::size_t c = 0; c < std::size(counts); ++c)
            table.whole(countNames[c]).push_back(std::int64_t(counts[c]));
        const double values[] = {summary.exitProbability, summary.interval.low, summary.interval.high,
                                 summary.steps.mean,      summary.steps.median, summary.steps.p10,
                                 summary.steps.p90,       summary.timePerSiteMean};
        // When summary.decided is false every statistic of the row is NaN rather than a number.
        const double empty = std::numeric_limits<double>::quiet_NaN();
        for (std::size_t v = 0; v < std::size(values); ++v)
            table.real(valueNames[v]).push_back(summary.decided ? values[v] : empty);
    }
    return table.frame();
}
