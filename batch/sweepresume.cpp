/*
 * Keeps a sweep's options in its folder and starts the sweep again from them. sweepOptionsText
 * writes a kind line and then one line per option value, leaving out --out, --threads and
 * --resume. resumeSweep has the leader read that file, shares the verdict and the text with the
 * other ranks, and checks that each option given again matches a kept line. It then rebuilds a
 * command line from the kept lines plus this call's folder and thread count, and hands the parsed
 * sweep to runSweep with resume set.
 */
#include "batch/sweepresume.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "batch/batchrunner.h"
#include "batch/mpifarm.h"
#include "batch/sweep.h"

namespace {

constexpr const char* kKindLine = "vellomar-batch sweep options 1";

// Options that the folder and the machine choose, not the study.
bool belongsToTheJob(const std::string& name) { return name == "--out" || name == "--threads" || name == "--resume"; }

// An option given with no value becomes its bare name. One given with several values becomes one
// name=value line per value, in the order given.
std::vector<std::string> optionLines(const std::vector<GivenOption>& given)
{
    std::vector<std::string> lines;
    for (const GivenOption& option : given)
        if (!belongsToTheJob(option.name)) {
            if (option.values.empty())
                lines.push_back(option.name);
            for (const std::string& value : option.values)
                lines.push_back(option.name + "=" + value);
        }
    return lines;
}

}  // namespace

const char* const kSweepOptionsFile = "sweep-options.txt";

std::string sweepOptionsText(const std::vector<GivenOption>& given)
{
    std::string text = std::string(kKindLine) + "\n";
    for (const std::string& line : optionLines(given))
        text += line + "\n";
    return text;
}

int resumeSweep(const SweepOptions& options, std::ostream& out, std::ostream& err, bool showProgress)
{
    // The leader reads the folder's options and hands them to the other ranks.
    const std::string path = (std::filesystem::path(options.folder) / kSweepOptionsFile).string();
    std::string text;
    if (isFarmLeader()) {
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The text must begin with the kind line and its newline, so an empty text, as from a missing
    // file, fails here. Ranks other than the leader read nothing, so their own check fails, and
    // they go by what shareLeaderVerdict returns.
    const bool kept = text.compare(0, std::string(kKindLine).size() + 1, std::string(kKindLine) + "\n") == 0;
    if (shareLeaderVerdict(kept ? kExitDone : kExitRefused) != kExitDone)
        return refuse(err, "cannot go on with the sweep in " + options.folder + ": " + path +
                               " is missing or is not the options of a sweep",
                      kExitRefused);
    shareLeaderText(text);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Drops the kind line, which the check above puts first, leaving only option lines. The check
    // that follows compares whole lines, so a value must be retyped exactly as kept: --p1=0.3 does
    // not match a kept --p1=0.30.
    lines.erase(lines.begin());
    // Options given again must say what the folder's say.
    for (const std::string& line : optionLines(options.given))
        if (std::find(lines.begin(), lines.end(), line) == lines.end())
            return refuse(err, line + " would change the sweep in " + options.folder + " (see " + path +
                                   "); only --out and --threads may be given with --resume",
                          kExitRefused);
    // Rebuilds a command line as if typed again: the kept options, then the folder and, when
    // asked, the thread count from this call. Those two are the only values that can differ from
    // the first run.
    std::vector<std::string> words{"vellomar-batch", "sweep"};
    words.insert(words.end(), lines.begin(), lines.end());
    words.push_back("--out=" + options.folder);
    if (options.threads)
        words.push_back("--threads=" + std::to_string(options.threads));
    // These pointers point into words, which stays alive through parseBatchOptions below.
    std::vector<const char*> argv;
    for (const std::string& word : words)
        argv.push_back(word.c_str());
    ParsedOptions parsed = parseBatchOptions(static_cast<int>(argv.size()), argv.data());
    if (parsed.status != ParseStatus::Sweep)
        return refuse(err, path + " does not hold a sweep's options: " + parsed.text, kExitRefused);
    // Set after parsing, since the kept lines never hold --resume; with it, runSweep takes up the
    // files already in the folder.
    parsed.sweep.resume = true;
    return runSweep(parsed.sweep, out, err, showProgress);
}
