#include "python/sweepframe.h"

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

// Columns by name, in the order of a result file's header.
class Columns {
public:
    explicit Columns(const char* header) : names_(splitAt(header, ',')) {}

    void set(const std::string& name, py::object values) { values_[name] = std::move(values); }
    py::object frame() const
    {
        py::dict columns;
        for (const std::string& name : names_)
            columns[name.c_str()] = values_.at(name);
        return py::module_::import("pandas").attr("DataFrame")(columns);
    }

private:
    std::vector<std::string> names_;
    std::map<std::string, py::object> values_;
};

template <typename T>
py::object arrayOf(const std::vector<T>& values)
{
    return py::array_t<T>(py::ssize_t(values.size()), values.data());
}

py::object textsOf(const std::vector<std::string>& texts) { return py::cast(texts); }

// A column of the runs as a list of Python values.
py::list columnOf(const py::object& runs, const char* name)
{
    return runs[name].attr("tolist")();
}

}  // namespace

py::object sweepFrame(const SweepOptions& options)
{
    const SweepPlan plan = sweepPlanOf(options);
    const std::uint64_t count = plan.runCount();
    std::vector<SweepRun> runs(count);
    std::atomic<std::uint64_t> stepsDone{0};
    // Each run lands in its own place; the farm's ordered results are not needed.
    const RunWork work = [&](std::uint64_t k) {
        runs[k] = computeSweepRun(plan, k, stepsDone);
        return std::string();
    };
    const ResultSink ignore = [](std::uint64_t, const std::string&) {};
    runWatched([&] {
        OrderedSink sink(ignore);
        runAlone(count, threadCount(options.threads, count), work, sink);
    });
    raiseIfStopped(stopRequested());
    for (const SweepRun& run : runs)
        if (!run.finished) {
            const SweepPoint& point = plan.points[run.index / plan.replicas];
            PyErr_SetString(PyExc_MemoryError, ("out of memory for the lattice of seed " + std::to_string(run.seed) +
                                                " at " + std::to_string(point.size.width) + " x " +
                                                std::to_string(point.size.height))
                                                   .c_str());
            throw py::error_already_set();
        }

    std::vector<std::int64_t> widths, heights, seeds, steps, ones;
    std::vector<double> p1, belief;
    std::vector<std::string> consensus, generator, sites;
    for (const SweepRun& run : runs) {
        const SweepPoint& point = plan.points[run.index / plan.replicas];
        widths.push_back(point.size.width);
        heights.push_back(point.size.height);
        p1.push_back(point.p1.value);
        belief.push_back(plan.belief.value);
        seeds.push_back(run.seed);
        steps.push_back(std::int64_t(run.outcome.steps));
        ones.push_back(std::int64_t(run.outcome.ones));
        consensus.push_back(consensusText(run.consensus));
        generator.push_back(generatorName(plan.generator));
        sites.push_back(sitesName(point.sites));
    }
    Columns columns(kRunsHeader);
    columns.set("width", arrayOf(widths));
    columns.set("height", arrayOf(heights));
    columns.set("p1", arrayOf(p1));
    columns.set("belief", arrayOf(belief));
    columns.set("seed", arrayOf(seeds));
    columns.set("steps", arrayOf(steps));
    columns.set("ones", arrayOf(ones));
    columns.set("consensus", textsOf(consensus));
    columns.set("generator", textsOf(generator));
    columns.set("sites", textsOf(sites));
    return columns.frame();
}

py::object summaryFrame(const py::object& runs)
{
    using Point = std::tuple<std::int64_t, std::int64_t, double, double, std::string, std::string>;
    const py::list width = columnOf(runs, "width"), height = columnOf(runs, "height"), p1 = columnOf(runs, "p1"),
                   belief = columnOf(runs, "belief"), generator = columnOf(runs, "generator"),
                   sites = columnOf(runs, "sites"), steps = columnOf(runs, "steps"),
                   consensus = columnOf(runs, "consensus");
    std::vector<Point> points;
    std::map<Point, std::size_t> pointIndex;
    std::vector<PointTally> tallies;
    for (std::size_t k = 0; k < width.size(); ++k) {
        const Point point{width[k].cast<std::int64_t>(), height[k].cast<std::int64_t>(), p1[k].cast<double>(),
                          belief[k].cast<double>(), py::str(generator[k]), py::str(sites[k])};
        const auto [at, added] = pointIndex.emplace(point, points.size());
        if (added) {
            points.push_back(point);
            tallies.emplace_back();
        }
        // A column read back from runs.csv may hold numbers.
        const std::string text = py::str(consensus[k]);
        Consensus reached;
        if (!consensusOfText(text, reached))
            throw py::value_error(printable("consensus " + text + " is not 1, 0, none or cycle"));
        tallies[at->second].add(reached, steps[k].cast<std::uint64_t>());
    }

    Columns columns((std::string(kSummaryHeader) + ",generator,sites,cycles").c_str());
    std::vector<std::int64_t> widths, heights, runCounts, onesCounts, zerosCounts, unfinished, cycles;
    std::vector<double> p1s, beliefs;
    std::vector<std::vector<double>> values(8);
    std::vector<std::string> generators, siteChoices;
    const double missing = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t p = 0; p < points.size(); ++p) {
        const auto& [w, h, p1Value, beliefValue, generatorName, sitesName] = points[p];
        const PointSummary summary = pointSummaryOf(tallies[p], std::uint64_t(w) * std::uint64_t(h));
        widths.push_back(w);
        heights.push_back(h);
        p1s.push_back(p1Value);
        beliefs.push_back(beliefValue);
        runCounts.push_back(std::int64_t(summary.runs));
        onesCounts.push_back(std::int64_t(summary.ones));
        zerosCounts.push_back(std::int64_t(summary.zeros));
        unfinished.push_back(std::int64_t(summary.unfinished));
        const double row[] = {summary.exitProbability, summary.interval.low, summary.interval.high,
                              summary.steps.mean,      summary.steps.median, summary.steps.p10,
                              summary.steps.p90,       summary.timePerSiteMean};
        for (std::size_t v = 0; v < values.size(); ++v)
            values[v].push_back(summary.decided ? row[v] : missing);
        generators.push_back(generatorName);
        siteChoices.push_back(sitesName);
        cycles.push_back(std::int64_t(tallies[p].cycles));
    }
    columns.set("width", arrayOf(widths));
    columns.set("height", arrayOf(heights));
    columns.set("p1", arrayOf(p1s));
    columns.set("belief", arrayOf(beliefs));
    columns.set("runs", arrayOf(runCounts));
    columns.set("ones", arrayOf(onesCounts));
    columns.set("zeros", arrayOf(zerosCounts));
    columns.set("unfinished", arrayOf(unfinished));
    const char* const valueNames[] = {"exit_probability", "ci_low",    "ci_high",   "steps_mean",
                                      "steps_median",     "steps_p10", "steps_p90", "time_per_site_mean"};
    for (std::size_t v = 0; v < values.size(); ++v)
        columns.set(valueNames[v], arrayOf(values[v]));
    columns.set("generator", textsOf(generators));
    columns.set("sites", textsOf(siteChoices));
    columns.set("cycles", arrayOf(cycles));
    return columns.frame();
}
