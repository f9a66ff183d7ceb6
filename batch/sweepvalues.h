#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "model/persuasion.h"
#include "model/sitechoice.h"

// The parts of a list between its separators ("a,,b" is "a", "", "b").
std::vector<std::string> splitAt(const std::string& text, char separator);

// A value of P(S = 1) for a sweep: the text it is printed as, and the value
// that text reads as, so a row can be re-run with --p1 <text> alone.
struct ProbabilityValue {
    std::string text;
    double value = 0;
};

// Reads --p1 of a sweep: a comma-separated list of probabilities ("0.3,0.5"),
// each kept as typed, or an inclusive range "from:to:step" whose values are
// computed in whole units of the finest decimal typed, so there is no drift
// ("0.30:0.70:0.05" is 0.30, 0.35, ..., 0.70: nine values with two decimals).
// Every value lies in 0 to 1, and a step must divide the range. False, with a
// one-line reason, otherwise.
bool parseProbabilityList(const std::string& text, std::vector<ProbabilityValue>& values, std::string& error);

struct LatticeSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Reads --sizes of a sweep: a comma-separated list of square sides ("20,50")
// or width x height pairs ("30x20"), each within the lattice bounds. False,
// with a one-line reason, otherwise.
bool parseSizeList(const std::string& text, std::vector<LatticeSize>& sizes, std::string& error);

// Reads --sites of a sweep: a comma-separated list of site choices
// ("original,uniform"). False, with a one-line reason, otherwise.
bool parseSiteList(const std::string& text, std::vector<SiteChoice>& sites, std::string& error);

// Reads --boundary of a sweep: a comma-separated list of edges
// ("open,periodic"). False, with a one-line reason, otherwise.
bool parseBoundaryList(const std::string& text, std::vector<Boundary>& boundaries, std::string& error);
