/*
 * Parses observation times, maps them to lattice steps, and averages each step's observables over
 * a point's runs into CSV rows. parseObserveTimes yields sorted, distinct times and observeStepsOf
 * turns them into steps for a lattice size. A PointObservations is built from those steps, takes
 * each run through add, and writes one row per step through rows, matching observablesCsvHeader.
 */
#include "batch/observation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "batch/numbertext.h"
#include "batch/statistics.h"
#include "batch/sweepvalues.h"
#include "text/wholecount.h"

namespace {

// More times than this is a typing mistake, not a study.
constexpr std::size_t kMostTimes = 10000;

bool readNumber(const std::string& text, double& value)
{
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars must use the whole text, and an empty text or an infinite or NaN value is
    // refused: "1e3" passes, while "1x" and "inf" do not.
    return !text.empty() && code == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool readTime(const std::string& text, double& value, std::string& error)
{
    if (!readNumber(text, value)) {
        error = "\"" + text + "\" is not a time such as 0.5 or 100";
        return false;
    }
    if (value < 0) {
        error = "the time " + text + " is below 0";
        return false;
    }
    return true;
}

bool parseLogRange(const std::string& text, std::vector<double>& times, std::string& error)
{
    // The caller has already checked the "log:" prefix, which substr(4) drops.
    const std::vector<std::string> parts = splitAt(text.substr(4), ':');
    double from = 0;
    double to = 0;
    std::uint64_t count = 0;
    if (parts.size() != 3 || !readNumber(parts[0], from) || !readNumber(parts[1], to) ||
        !parseWholeCount(parts[2], count)) {
        error = "a logarithmic range is log:FROM:TO:N, such as log:0.1:10000:25";
        return false;
    }
    // FROM must be above 0 because the spacing takes the logarithm of TO / FROM.
    if (!(from > 0) || to < from) {
        error = "the range " + text + " needs FROM above 0 and TO no smaller";
        return false;
    }
    if (count < 2) {
        error = "the range " + text + " needs N of 2 or more";
        return false;
    }
    if (count > kMostTimes) {
        error = "the range " + text + " has more than " + std::to_string(kMostTimes) + " times";
        return false;
    }
    // Times are FROM x exp(ratio x k / (N - 1)), and the last is set to TO exactly so that
    // rounding in exp cannot move it. For example, log:1:100:3 gives 1, 10 and 100.
    const double ratio = std::log(to / from);
    for (std::uint64_t k = 0; k < count; ++k)
        times.push_back(k + 1 == count ? to : from * std::exp(ratio * double(k) / double(count - 1)));
    return true;
}

}  // namespace

bool parseObserveTimes(const std::string& text, std::vector<double>& times, std::string& error)
{
    std::vector<double> read;
    if (text.rfind("log:", 0) == 0) {
        if (!parseLogRange(text, read, error))
            return false;
    } else {
        if (text.empty()) {
            error = "the list of times is empty";
            return false;
        }
        // Each comma-separated piece must be a time on its own, so an empty piece fails in
        // readNumber.
        for (const std::string& part : splitAt(text, ',')) {
            double time = 0;
            if (!readTime(part, time, error))
                return false;
            read.push_back(time);
        }
        // The limit is checked on the times as typed, before repeats are dropped.
        if (read.size() > kMostTimes) {
            error = "more than " + std::to_string(kMostTimes) + " times";
            return false;
        }
    }
    // times is replaced only here, so on any failure the caller's vector is left as it was.
    std::sort(read.begin(), read.end());
    read.erase(std::unique(read.begin(), read.end()), read.end());
    times = std::move(read);
    return true;
}

std::vector<ObserveStep> observeStepsOf(const std::vector<double>& times, std::uint64_t cellCount)
{
    std::vector<ObserveStep> steps;
    for (const double time : times) {
        // Rounding is floor(x + 0.5). On 100 cells, time 0.5 is step 50 and 0.004 is step 0.
        // Because times are sorted, times that round to one step keep the smallest.
        const std::uint64_t step = static_cast<std::uint64_t>(std::floor(time * double(cellCount) + 0.5));
        if (steps.empty() || steps.back().step != step)
            steps.push_back({time, step});
    }
    return steps;
}

std::string observablesCsvHeader()
{
    std::string header = "width,height,p1,belief,generator,sites,time,step,runs";
    for (const char* name : kObservableNames)
        header += std::string(",") + name + "_mean," + name + "_ci";
    return header + ",boundary";
}

PointObservations::PointObservations(std::vector<ObserveStep> steps, std::uint32_t width, std::uint32_t height,
                                     Boundary boundary)
    : steps_(std::move(steps)),
      cellCount_(std::uint64_t(width) * height),
      bondCount_(latticeBondCount(width, height, boundary)),
      running_(steps_.size())
{
}

void PointObservations::add(const std::vector<RunObservation>& run)
{
    // A run with fewer observations than steps adds only to the steps it has, and unseen steps add
    // nothing. The count per step can therefore differ.
    for (std::size_t t = 0; t < running_.size() && t < run.size(); ++t) {
        if (!run[t].seen)
            continue;
        Running& at = running_[t];
        ++at.count;
        const auto values = observableList(observedValues(run[t].counts, run[t].clusters, cellCount_, bondCount_));
        for (std::size_t k = 0; k < kObservableCount; ++k) {
            // Welford update: the mean moves by delta / count, and squares grows by delta times
            // the deviation from the new mean. For values 2 then 4, this gives mean 2 and squares
            // 0, then mean 3 and squares 2.
            const double delta = values[k] - at.mean[k];
            at.mean[k] += delta / double(at.count);
            at.squares[k] += delta * (values[k] - at.mean[k]);
        }
    }
}

std::string PointObservations::rows(const std::string& pointColumns, const std::string& endColumns) const
{
    std::string text;
    for (std::size_t t = 0; t < steps_.size(); ++t) {
        const Running& at = running_[t];
        text += pointColumns + "," + significantText(steps_[t].time) + "," + std::to_string(steps_[t].step) + "," +
                std::to_string(at.count);
        for (std::size_t k = 0; k < kObservableCount; ++k) {
            text += ",";
            if (at.count > 0)
                text += significantText(at.mean[k]);
            text += ",";
            // Half-width is z x sqrt(squares / (n - 1) / n), which needs two runs. For values 2
            // and 4, the square root is 1, so the half-width is z itself.
            if (at.count > 1)
                text += significantText(kWilsonZ95 * std::sqrt(at.squares[k] / double(at.count - 1) / double(at.count)));
        }
        text += endColumns + "\n";
    }
    return text;
}
