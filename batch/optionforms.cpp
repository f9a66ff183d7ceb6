/*
 * Supplies a CLI11 validator for whole counts and a hint for mistyped long options.
 * closestOptionHint compares each unexpected "--" argument with every long name of the app, using
 * a case-blind edit distance.
 */
#include "batch/optionforms.h"

#include <algorithm>
#include <cctype>

#include "text/wholecount.h"

namespace {

// Levenshtein distance, ignoring case.
std::size_t editDistance(const std::string& a, const std::string& b)
{
    // Only one row of the distance table is kept. diagonal holds the previous row's value at j - 1
    // before it is overwritten. For example, "--Sed" against "--seed" is 1.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            const std::size_t next = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = row[j];
            row[j] = next;
        }
    }
    return row[b.size()];
}

}  // namespace

CLI::Validator wholeCountForm()
{
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::uint64_t value = 0;
            if (!parseWholeCount(text, value))
                return text + " is not a whole number of steps (write digits, or digits with a whole exponent "
                              "such as 5e7)";
            // The validator rewrites the text as plain digits, so "5e7" reaches the option as
            // "50000000". An empty return means the text is accepted.
            text = std::to_string(value);
            return std::string();
        },
        "", "whole count");
}

std::string closestOptionHint(const std::vector<std::string>& unexpected, const CLI::App& app)
{
    constexpr std::size_t kMostEdits = 2;
    for (const std::string& argument : unexpected) {
        if (argument.rfind("--", 0) != 0)
            continue;
        // Text from '=' on is dropped, so "--sede=3" is compared as "--sede".
        const std::string typed = argument.substr(0, argument.find('='));
        std::string best;
        // Starting beyond the limit keeps only names within two edits. The strict < keeps the
        // first of equally close names.
        std::size_t bestDistance = kMostEdits + 1;
        for (const CLI::Option* option : app.get_options()) {
            for (const std::string& name : option->get_lnames()) {
                const std::size_t distance = editDistance(typed, "--" + name);
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = "--" + name;
                }
            }
        }
        // Only the first unexpected argument with a close name gives a hint.
        if (!best.empty())
            return " (did you mean " + best + "?)";
    }
    return std::string();
}
