/*
 * Turns observed values into the CSV text the result files use: a header of six names, and rows
 * whose numbers are each written as the shortest decimal that reads back as the same double.
 * shortestText uses std::to_chars where the library has it, and otherwise rebuilds the same text
 * with printf-style formatting; observableColumns joins the fields with commas, in the order of
 * the names.
 */
#include "files/observedcolumns.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const std::array<const char*, kObservableCount> kObservableNames = {
    "ones_fraction", "active_bonds", "clusters", "largest_cluster", "persistence", "autocorrelation"};

std::string observableHeader()
{
    std::string header;
    for (const char* name : kObservableNames)
        header += (header.empty() ? "" : ",") + std::string(name);
    return header;
}

std::array<double, kObservableCount> observableList(const ObservedValues& values)
{
    return {values.onesFraction,   values.activeBonds, double(values.clusters), values.largestCluster,
            values.persistence, values.autocorrelation};
}

#ifndef _LIBCPP_VERSION
std::string shortestText(double value)
{
    char text[32];
    // With no format or precision, to_chars writes the shortest form that reads back as the value;
    // 32 characters hold any double.
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}
#else
// libc++ (the browser build's standard library) has no floating-point
// to_chars: the same text from the fewest significant digits that read back
// as the value, written fixed or with an exponent, whichever is shorter
// (fixed on a tie), as to_chars writes it. Finite values only, which is all
// the observables are.
std::string shortestText(double value)
{
    char text[40];
    int precision = 1;
    // Widens the mantissa until it reads back equal; if 16 digits never do, the loop ends at 17,
    // which always reads back.
    for (; precision < 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision - 1, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    std::snprintf(text, sizeof text, "%.*e", precision - 1, value);
    std::string mantissa(text, std::strchr(text, 'e'));
    const int exponent = std::atoi(std::strchr(text, 'e') + 1);
    const std::string sign = mantissa[0] == '-' ? "-" : "";
    std::string digits;
    for (const char c : mantissa)
        if (c >= '0' && c <= '9')
            digits += c;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int count = static_cast<int>(digits.size());
    std::string scientific = digits.substr(0, 1) + (count > 1 ? "." + digits.substr(1) : "");
    char exponentText[8];
    std::snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    scientific += exponentText;
    std::string fixed;
    // For digits "15": exponent 2 gives "150", exponent 0 gives "1.5", and exponent -3 gives
    // "0.0015", each shorter than its exponent form.
    if (exponent >= count - 1)
        fixed = digits + std::string(std::size_t(exponent - count + 1), '0');
    else if (exponent >= 0)
        fixed = digits.substr(0, std::size_t(exponent) + 1) + "." + digits.substr(std::size_t(exponent) + 1);
    else
        fixed = "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
    return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}
#endif

std::string observableColumns(const ObservedValues& values, bool withClusters)
{
    // Without clusters, this lone comma sits between the commas around it and leaves both cluster
    // columns empty.
    const std::string clusters =
        withClusters ? std::to_string(values.clusters) + "," + shortestText(values.largestCluster) : ",";
    return shortestText(values.onesFraction) + "," + shortestText(values.activeBonds) + "," + clusters + "," +
           shortestText(values.persistence) + "," + shortestText(values.autocorrelation);
}
