#pragma once
#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "batch/batchoptions.h"
#include "batch/observation.h"
#include "batch/pointsummary.h"
#include "batch/replicarun.h"
#include "batch/sweepvalues.h"

// A point of a sweep: a lattice size, a P(S = 1), a site choice and edges.
struct SweepPoint {
    LatticeSize size;
    ProbabilityValue p1;
    SiteChoice sites = SiteChoice::Original;
    Boundary boundary = Boundary::Open;
};

// What every run of a sweep needs. Run k is the run of point k / replicas
// from the seed seed + k % replicas.
struct SweepPlan {
    std::vector<SweepPoint> points;
    // The probability of persuasion, shown in the belief column as typed.
    ProbabilityValue belief{"1", 1.0};
    GeneratorChoice generator = GeneratorChoice::Pcg64;
    std::uint32_t replicas = 1;
    std::uint32_t seed = 1;
    std::uint64_t maxSteps = 0;
    // The times per site every run is sampled at (--observe); none when empty.
    std::vector<double> observeTimes;

    std::uint64_t runCount() const { return points.size() * std::uint64_t(replicas); }
};

// The points in the order given: every P(S = 1) for the first size, then for
// the next; with several site choices, every P(S = 1) of a size for the
// first choice, then for the next; with several edges, all that for the
// first edges of a size, then for the next.
SweepPlan sweepPlanOf(const SweepOptions& options);

struct SweepRun {
    std::uint64_t index = 0;
    std::uint32_t seed = 0;
    RunOutcome outcome;
    Consensus consensus = Consensus::None;
    // False when the run was stopped, or its lattice could not be had.
    bool finished = false;
    // At each of its point's observed steps, when the plan observes.
    std::vector<RunObservation> observations;
};

// The steps a point's runs are observed at.
std::vector<ObserveStep> sweepObserveSteps(const SweepPlan& plan, const SweepPoint& point);

// Computes run k alone, exactly as the single-run form with --until-consensus
// runs that seed with the plan's generator and the point's site choice and edges: a
// lattice filled at random, run until consensus or the most steps; with the
// observables at the point's observed steps when the plan observes. Needs
// nothing but the plan, so runs can be farmed out anywhere.
SweepRun computeSweepRun(const SweepPlan& plan, std::uint64_t k, std::atomic<std::uint64_t>& stepsDone);

extern const char* const kRunsHeader;

// The run's row of runs.csv:
// width,height,p1,belief,seed,steps,ones,consensus,generator,sites,boundary.
std::string sweepRunRow(const SweepPlan& plan, const SweepRun& run);

// A run as it travels from the rank that computed it to the leader
// (farmvalues.h); a run whose bytes end too soon is not finished.
class ValueWriter;
class ValueReader;
void putValue(ValueWriter& writer, const SweepRun& run);
void getValue(ValueReader& reader, SweepRun& run);

// The row of summary.csv of point p, from the tally of its runs.
std::string sweepSummaryRow(const SweepPlan& plan, std::uint64_t p, const PointTally& tally);

// Runs the sweep over its threads, and over the ranks of an MPI job (see
// mpifarm.h), into the folder: runs.csv as the runs finish, summary.csv at
// the end (or for the whole points when interrupted), and the pictures; only
// the leader writes. Returns the exit code.
int runSweep(const SweepOptions& options, std::ostream& out, std::ostream& err, bool showProgress);
