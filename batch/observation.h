#pragma once
// A sweep's observables over time (--observe): the times, what each run saw
// at them, and their means with 95 % intervals over the runs of a point.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "files/observedcolumns.h"
#include "model/observables.h"

// Reads --observe: times per site as a list ("1,2,5,10"), or "log:FROM:TO:N",
// N times from FROM to TO equally spaced in logarithm. Every time is 0 or
// more; a range needs FROM above 0, TO no smaller, and N of 2 or more; at most
// 10,000 times. Ascending, with repeats dropped. False, with a one-line
// reason, otherwise.
bool parseObserveTimes(const std::string& text, std::vector<double>& times, std::string& error);

// A time and the step it is taken at on a lattice.
struct ObserveStep {
    double time = 0;
    std::uint64_t step = 0;
};

// The steps of the times on a lattice of cellCount cells: round(time x
// cellCount), halves up, each step once (with the first time that gives it).
std::vector<ObserveStep> observeStepsOf(const std::vector<double>& times, std::uint64_t cellCount);

// What a run saw at one of those steps; nothing (seen false) once it had
// stopped at its most steps without a consensus. A run at consensus sees
// its final lattice from then on.
struct RunObservation {
    bool seen = false;
    ObservedCounts counts;
    ClusterCount clusters;
};

// "width,height,p1,belief,generator,sites,time,step,runs," and NAME_mean,NAME_ci
// for each observable, then ",boundary".
std::string observablesCsvHeader();

// The observations of one point's runs, added in run order, for its rows of
// observables.csv.
class PointObservations {
public:
    PointObservations(std::vector<ObserveStep> steps, std::uint32_t width, std::uint32_t height, Boundary boundary);
    void add(const std::vector<RunObservation>& run);
    // A row per step: the point's columns, then time, step, the runs that
    // saw it, and each observable's mean and the half-width of its 95 %
    // interval (1.959964 x standard deviation / sqrt(runs); empty for fewer
    // than 2 runs, both empty for none), then endColumns (",boundary").
    std::string rows(const std::string& pointColumns, const std::string& endColumns) const;

private:
    // Welford's running mean and sum of squared deviations.
    struct Running {
        std::uint64_t count = 0;
        std::array<double, kObservableCount> mean{};
        std::array<double, kObservableCount> squares{};
    };
    std::vector<ObserveStep> steps_;
    std::uint64_t cellCount_;
    std::uint64_t bondCount_;
    std::vector<Running> running_;
};
