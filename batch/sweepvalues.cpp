/*
 * Turns the text of a sweep's --p1, --sizes, --sites and --boundary options into lists of values,
 * with a one-line reason when the text is refused. Every list is split by splitAt and read into a
 * local vector that replaces the caller's only on success, so a refused text leaves the output as
 * it was. Probabilities keep the text they were typed as beside their double. Ranges are stepped
 * in whole integer units at the finest decimal of their three parts. Sizes are checked against the
 * batch lattice bounds before they are narrowed.
 */
#include "batch/sweepvalues.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "batch/latticecheck.h"
#include "batch/numbertext.h"
#include "model/lattice.h"

namespace {

// More values than this is a typing mistake, not a study.
constexpr std::int64_t kMostValues = 10000;

// The upper bound compares the number's units with 1 scaled to the same decimals. So 1.05 gives
// 105 against 100 and is refused, while 1.000 gives 1000 against 1000 and passes.
bool readProbability(const std::string& text, DecimalText& number, std::string& error)
{
    if (!parseDecimal(text, number)) {
        error = "\"" + text + "\" is not a decimal number such as 0.35";
        return false;
    }
    if (number.units > unitsAt(DecimalText{1, 0}, number.decimals)) {
        error = text + " is not a probability between 0 and 1";
        return false;
    }
    return true;
}

// Pairs the typed text with the double it reads as. The text has already passed readProbability,
// and the value stays 0 if from_chars fails.
ProbabilityValue valueOf(const std::string& text)
{
    ProbabilityValue value{text, 0};
    std::from_chars(text.data(), text.data() + text.size(), value.value);
    return value;
}

bool parseRange(const std::string& text, std::vector<ProbabilityValue>& values, std::string& error)
{
    const std::vector<std::string> parts = splitAt(text, ':');
    if (parts.size() != 3) {
        error = "a range is from:to:step, such as 0.30:0.70:0.05";
        return false;
    }
    DecimalText from, to, step;
    if (!readProbability(parts[0], from, error) || !readProbability(parts[1], to, error) ||
        !readProbability(parts[2], step, error))
        return false;
    // All three parts are scaled to the most decimals among them, so 0.3:0.7:0.05 steps from 30 to
    // 70 by 5 at two decimals, with no floating-point steps added up.
    const int decimals = std::max({from.decimals, to.decimals, step.decimals});
    const std::int64_t first = unitsAt(from, decimals);
    const std::int64_t last = unitsAt(to, decimals);
    const std::int64_t stride = unitsAt(step, decimals);
    if (stride == 0 || last < first) {
        error = "the range " + text + " needs a step above 0 and from no larger than to";
        return false;
    }
    // A step that leaves a remainder is refused, naming the last value it would reach. For
    // 0.3:0.7:0.15 the remainder is 40 % 15 = 10, so the end is 70 - 10 = 60 units.
    if ((last - first) % stride != 0) {
        const std::int64_t end = last - (last - first) % stride;
        error = "the step " + parts[2] + " does not divide the range " + parts[0] + " to " + parts[1] +
                " (it would end at " + decimalToText(DecimalText{end, decimals}, decimals) + ")";
        return false;
    }
    // Counts the values before building any: 0:1:0.00001 would give 100000 / 1 + 1 = 100001 values
    // and is refused.
    if ((last - first) / stride + 1 > kMostValues) {
        error = "the range " + text + " has more than " + std::to_string(kMostValues) + " values";
        return false;
    }
    // Each value is printed at the shared decimals, so every text of one range has the same number
    // of decimals. Because the step divides the range, the last value equals to exactly.
    for (std::int64_t units = first; units <= last; units += stride)
        values.push_back(valueOf(decimalToText(DecimalText{units, decimals}, decimals)));
    return true;
}

}  // namespace

// Every separator ends a part, so an empty text gives one empty part and a trailing separator
// gives an empty last part. The callers refuse such empty parts when they read them.
std::vector<std::string> splitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

bool parseProbabilityList(const std::string& text, std::vector<ProbabilityValue>& values, std::string& error)
{
    std::vector<ProbabilityValue> read;
    // Any colon selects the range form, and commas are then not separators.
    if (text.find(':') != std::string::npos) {
        if (!parseRange(text, read, error))
            return false;
    } else {
        for (const std::string& part : splitAt(text, ',')) {
            DecimalText number;
            if (!readProbability(part, number, error))
                return false;
            // Each value keeps its own typed text, and duplicates stay, so "0.5,0.5" gives two
            // points.
            read.push_back(valueOf(part));
        }
        if (std::int64_t(read.size()) > kMostValues) {
            error = "more than " + std::to_string(kMostValues) + " values";
            return false;
        }
    }
    values = std::move(read);
    return true;
}

bool parseSizeList(const std::string& text, std::vector<LatticeSize>& sizes, std::string& error)
{
    std::vector<LatticeSize> read;
    for (const std::string& part : splitAt(text, ',')) {
        // Only the first x or X splits the part, and without one the single side serves both, so
        // 50 is 50x50. In 3x4x5 the height text is 4x5, which fails to read.
        const std::size_t cross = part.find_first_of("xX");
        const std::string widthText = part.substr(0, cross);
        const std::string heightText = cross == std::string::npos ? widthText : part.substr(cross + 1);
        std::uint64_t width = 0;
        std::uint64_t height = 0;
        // Digits beyond 64 bits read as the largest number, outside the bounds all the same.
        const auto readSide = [](const std::string& side, std::uint64_t& value) {
            // from_chars takes no sign, and the end check refuses trailing characters, so "-3" and
            // "20 " are both refused.
            const auto [end, code] = std::from_chars(side.data(), side.data() + side.size(), value);
            if (code == std::errc::result_out_of_range)
                value = std::numeric_limits<std::uint64_t>::max();
            return !side.empty() && (code == std::errc() || code == std::errc::result_out_of_range) &&
                   end == side.data() + side.size();
        };
        if (!readSide(widthText, width) || !readSide(heightText, height)) {
            error = "\"" + part + "\" is not a size such as 50 or 30x20";
            return false;
        }
        // Clamps to the largest int64, so a huge side handed to latticeSizeFault as a signed value
        // stays positive and still fails the bounds.
        const auto side = [](std::uint64_t value) {
            return std::int64_t(std::min<std::uint64_t>(value, std::numeric_limits<std::int64_t>::max()));
        };
        const std::string fault = latticeSizeFault(side(width), side(height), kMaxBatchCells);
        if (!fault.empty()) {
            error = "the size " + part + " is outside the lattice bounds (1 to " + std::to_string(kMaxLatticeSide) +
                    " a side, at most " + std::to_string(kMaxBatchCells) + " cells): " + fault;
            return false;
        }
        // Narrowed to 32 bits only after latticeSizeFault found no fault.
        read.push_back({std::uint32_t(width), std::uint32_t(height)});
    }
    if (std::int64_t(read.size()) > kMostValues) {
        error = "more than " + std::to_string(kMostValues) + " sizes";
        return false;
    }
    sizes = std::move(read);
    return true;
}

namespace {

// Reads a comma-separated list of the two choices named `firstName` and
// `secondName`; false, with a one-line reason, otherwise.
template <typename Choice>
bool parseChoiceList(const std::string& text, const std::string& firstName, Choice first,
                     const std::string& secondName, Choice second, std::vector<Choice>& choices, std::string& error)
{
    // Names must match exactly, case included. Duplicates are kept, and an empty text gives one
    // empty part, which is refused.
    std::vector<Choice> read;
    for (const std::string& part : splitAt(text, ',')) {
        if (part != firstName && part != secondName) {
            error = "\"" + part + "\" is neither " + firstName + " nor " + secondName;
            return false;
        }
        read.push_back(part == firstName ? first : second);
    }
    choices = std::move(read);
    return true;
}

}  // namespace

bool parseSiteList(const std::string& text, std::vector<SiteChoice>& sites, std::string& error)
{
    return parseChoiceList(text, "original", SiteChoice::Original, "uniform", SiteChoice::Uniform, sites, error);
}

bool parseBoundaryList(const std::string& text, std::vector<Boundary>& boundaries, std::string& error)
{
    return parseChoiceList(text, "open", Boundary::Open, "periodic", Boundary::Periodic, boundaries, error);
}
