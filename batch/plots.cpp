/*
 * Builds gnuplot scripts for a sweep's pictures and for a single run's series, writes each one
 * beside its pictures and runs gnuplot on it in that folder. The sweep script draws every picture
 * under the name prefix held in its draft variable, which is empty when the script is run by hand.
 * drawSweepPlots sets draft to kDraftPrefix and renames the drafts into place only after gnuplot
 * exits with status 0. runGnuplot spawns gnuplot with its error stream caught in a pipe, so a
 * failure yields the last line gnuplot printed. sweepPictureNames, sweepPictureDraftName and
 * sweepPlotFileNames name the files a sweep folder can end up holding.
 */
#include "batch/plots.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "batch/batchoptions.h"
#include "files/pendingfile.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The look shared by every picture: a plain sans-serif face, no enhanced
// text, so names with underscores print as they are.
const char* const kTerminals =
    "png = \"pngcairo size 900,600 noenhanced font 'Liberation Sans,12'\"\n"
    "svg = \"svg size 900,600 dynamic noenhanced font 'Liberation Sans,12'\"\n"
    "set datafile separator comma\n"
    "set datafile columnheaders\n"
    "set grid\n";

// A gnuplot string literal: single quotes, a quote inside doubled.
std::string quoted(const std::string& text)
{
    // Example: it's becomes 'it''s'.
    std::string literal = "'";
    for (const char c : text)
        literal += c == '\'' ? std::string("''") : std::string(1, c);
    return literal + "'";
}

// The prefix of the names the runner draws a sweep's pictures under before
// it puts them in place; plots.gp run by hand draws straight to the pictures.
const char* const kDraftPrefix = ".drawing-";

// Draws the plot command into name.png and name.svg, each name after the
// script's `draft` prefix.
std::string drawBoth(const std::string& name, const std::string& plot)
{
    // Each picture is drawn twice: the plot command writes the PNG, then replot repeats it into
    // the SVG. unset output closes the file before the next picture. The terminals are the png and
    // svg strings from kTerminals, expanded as macros.
    return "set terminal @png\nset output draft.'" + name + ".png'\n" + plot +
           "set terminal @svg\nset output draft.'" + name + ".svg'\nreplot\nunset output\n";
}

// The last line gnuplot printed on its error stream.
std::string lastLine(std::string text)
{
    // Trailing line breaks are dropped first, so text that ends in a line break yields its last
    // line of text rather than an empty string.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const std::size_t start = text.find_last_of('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

// Runs `gnuplot arguments...` in the folder, its error stream caught for the reason.
PlotResult runGnuplot(const std::string& folder, std::vector<std::string> arguments, std::string& reason)
{
    int errors[2];
    // O_CLOEXEC keeps both ends out of gnuplot except the write end duplicated onto its error
    // stream, since a descriptor made by dup2 does not carry the flag.
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        reason = "cannot start gnuplot: " + std::string(std::strerror(errno));
        return PlotResult::Failed;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // gnuplot runs in the folder so the script and CSV names it reads are relative to it. Its
    // input and output go to /dev/null, so only the error stream is read.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    std::string program = "gnuplot";
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int started = posix_spawnp(&child, "gnuplot", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(errors[1]);
    if (started != 0) {
        ::close(errors[0]);
        // ENOENT from posix_spawnp means no gnuplot was found on the PATH, which is reported as
        // NoPlotter rather than as a failure.
        if (started == ENOENT) {
            reason = "gnuplot is not installed (Debian package gnuplot-nox)";
            return PlotResult::NoPlotter;
        }
        reason = "cannot start gnuplot: " + std::string(std::strerror(started));
        return PlotResult::Failed;
    }
    std::string printed;
    char buffer[4096];
    // Reads until the end of the stream and retries reads cut short by a signal. The pipe is
    // drained before waitpid, so gnuplot cannot block on a full pipe.
    for (ssize_t got; (got = ::read(errors[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            printed.append(buffer, std::size_t(got));
        else if (errno != EINTR)
            break;
    }
    ::close(errors[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A nonzero exit or a death by signal counts as failure, with the last line of gnuplot's
    // errors as the reason.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return PlotResult::Drawn;
    reason = "gnuplot failed: " + lastLine(printed);
    return PlotResult::Failed;
}

fs::path folderOf(const std::string& path)
{
    const fs::path parent = fs::path(path).parent_path();
    // A bare file name has an empty parent, which becomes . so the chdir has a folder to go to.
    return parent.empty() ? fs::path(".") : parent;
}

}  // namespace

std::string sweepPlotScript(const std::vector<LatticeSize>& sizes, const std::vector<SiteChoice>& sites,
                            const std::vector<Boundary>& boundaries, const SweepPictures& pictures)
{
    // A curve per size, and per site choice and edges when the sweep
    // compares several, in the order of the sweep's points.
    const bool bySites = sites.size() > 1;
    const bool byBoundary = boundaries.size() > 1;
    std::string widths;
    std::string heights;
    std::string siteNames;
    std::string boundaryNames;
    // Sizes vary slowest, then edges, then site choices, with one word per curve in each list.
    // Example: sizes 10 x 10 and 20 x 20 with two site choices A and B give widths 10 10 20 20 and
    // siteNames A B A B. sites[0] and boundaries[0] are read even when they are not compared, so
    // each list needs an entry. word() splits on blanks, so a name containing a space would not
    // read back as one word.
    for (const LatticeSize& size : sizes)
        for (std::size_t b = 0; b < (byBoundary ? boundaries.size() : 1); ++b)
            for (std::size_t s = 0; s < (bySites ? sites.size() : 1); ++s) {
                widths += (widths.empty() ? "" : " ") + std::to_string(size.width);
                heights += (heights.empty() ? "" : " ") + std::to_string(size.height);
                siteNames += (siteNames.empty() ? "" : " ") + std::string(sitesName(sites[s]));
                boundaryNames += (boundaryNames.empty() ? "" : " ") + std::string(boundaryName(boundaries[b]));
            }
    // The rows of one curve are picked by their width and height (and site
    // choice and edges); the others read as undefined and are left out.
    const std::string picked = "column('width') == word(widths, i) + 0 && column('height') == word(heights, i) + 0" +
                               std::string(bySites ? " && strcol('sites') eq word(siteNames, i)" : "") +
                               std::string(byBoundary ? " && strcol('boundary') eq word(boundaryNames, i)" : "");
    // Adding 0 turns the word into a number for the width and height tests. Rows of other curves
    // give NaN, which gnuplot leaves out of the plot.
    const std::string pick = "(" + picked + " ? column('p1') : NaN)";
    // The for loop draws one curve per word, so each curve and its title line up by the index i.
    const std::string curves = "for [i = 1:words(widths)] 'summary.csv' using " + pick;
    // Logarithmic axes leave out time 0 and no active bond at all.
    const std::string observedCurves =
        "for [i = 1:words(widths)] 'observables.csv' using (" + picked +
        " && column('step') > 0 ? column('step') / (column('width') * column('height')) : NaN)"
        ":(column('active_bonds_mean') > 0 ? column('active_bonds_mean') : NaN)";
    // Example: with several site choices, the first curve of the case above is titled 10 x 10, A
    // sites.
    const std::string title = " title sprintf('%s x %s" + std::string(bySites ? ", %s sites" : "") +
                              (byBoundary ? ", %s edges" : "") + "', word(widths, i), word(heights, i)" +
                              (bySites ? ", word(siteNames, i)" : "") + (byBoundary ? ", word(boundaryNames, i)" : "") +
                              ")";
    const std::string lists = "widths = '" + widths + "'\nheights = '" + heights + "'\n" +
                              (bySites ? "siteNames = '" + siteNames + "'\n" : "") +
                              (byBoundary ? "boundaryNames = '" + boundaryNames + "'\n" : "");
    // The draft guard lets the runner set draft through -e before the script runs, while a user
    // running plots.gp keeps it empty and draws to the final names.
    std::string script = std::string("# The pictures of a vellomar-batch sweep, drawn from summary.csv in this "
                                     "folder.\n# Restyle them here and draw them again with: gnuplot plots.gp\n") +
                         kTerminals + "if (!exists('draft')) draft = ''\n" + lists +
                         "set key top left box opaque title 'lattice W x H'\n"
                         "set offsets graph 0.03, graph 0.03\n"
                         "set xlabel 'P(S = 1), the share of opinion 1 at the start'\n";
    // The pictures are added in a fixed order because gnuplot settings carry over. The exit
    // probability is drawn before the logarithmic y axis is set, and the observables picture
    // changes the x label and key only after both others are drawn.
    if (pictures.exitProbability)
        script += "\nset title 'Exit probability: share of runs ending with every cell at 1 (95 % Wilson intervals)'\n"
                  "set ylabel 'exit probability'\n"
                  "set yrange [-0.02:1.02]\n" +
                  drawBoth("exit_probability", "plot " + curves +
                                                   ":'exit_probability':'ci_low':'ci_high' with yerrorlines lw 2 pt 7" +
                                                   title + "\n");
    else
        script += "\n# No exit probability to draw: no run reached a consensus.\n";
    // yrange is reset to automatic because the exit probability block may have fixed it to just
    // beyond 0 to 1.
    if (pictures.consensusTime)
        script += "\nset title 'Mean time to consensus per site (steps / (W x H))'\n"
                  "set ylabel 'mean consensus time per site'\n"
                  "set yrange [*:*]\n"
                  "set logscale y\n" +
                  drawBoth("consensus_time",
                           "plot " + curves + ":'time_per_site_mean' with linespoints lw 2 pt 7" + title + "\n");
    else
        script += "\n# No consensus time to draw: no run reached a consensus after a step.\n";
    if (pictures.observables)
        script += "\nset title 'Share of active bonds (bonds whose cells disagree), mean over the runs'\n"
                  "set xlabel 'time per site (steps / (W x H))'\n"
                  "set ylabel 'active bonds'\n"
                  "set logscale xy\n"
                  "set key bottom left box opaque title 'lattice W x H'\n" +
                  drawBoth("observables",
                           "plot " + observedCurves + " with linespoints lw 2 pt 7 ps 0.6" + title + "\n");
    return script;
}

std::string seriesPlotScript(const std::string& csvName, const std::string& pngName, std::uint64_t cellCount,
                             bool logTime)
{
    // Time per site is steps / (W x H); step 0 has no place on a logarithmic axis.
    const std::string time = logTime ? "(column('step') > 0 ? column('step') / cells : NaN)" : "(column('step') / cells)";
    // cells is written with .0 so gnuplot divides in floating point. For example, 10000 cells give
    // cells = 10000.0, and step 2500 plots at 0.25 rather than 0.
    return std::string("# The share of ones and of active bonds against time per site of a vellomar-batch run.\n"
                       "# Restyle it here and draw it again with gnuplot in this folder.\n") +
           kTerminals + "set terminal @png\nset output " + quoted(pngName) + "\ncells = " + std::to_string(cellCount) +
           ".0\n"
           "set key top right box opaque\n"
           "set title 'Share of cells holding opinion 1, and of bonds whose cells disagree'\n"
           "set xlabel 'time per site (steps / (W x H))'\n" +
           (logTime ? "set logscale x\n" : "") +
           "set ylabel 'share'\n"
           "set yrange [0:1]\n"
           "plot " +
           quoted(csvName) + " using " + time + ":'ones_fraction' with lines lw 2 title 'share of ones', \\\n     " +
           quoted(csvName) + " using " + time + ":'active_bonds' with lines lw 2 title 'active bonds'\nunset output\n";
}

PlotResult drawSweepPlots(const std::string& folder, const std::vector<LatticeSize>& sizes,
                          const std::vector<SiteChoice>& sites, const std::vector<Boundary>& boundaries,
                          std::string& reason, const SweepPictures& pictures)
{
    const std::string script = (fs::path(folder) / "plots.gp").string();
    if (!writeWholeFile(script, sweepPlotScript(sizes, sites, boundaries, pictures))) {
        reason = "cannot write " + script;
        return PlotResult::Failed;
    }
    // Drawn under other names first: a gnuplot that fails halfway leaves no
    // picture that could pass for this study's.
    PlotResult result = runGnuplot(folder, {"-e", std::string("draft = '") + kDraftPrefix + "'", "plots.gp"}, reason);
    // Every picture asked for is handled whatever gnuplot's result. A draft is renamed over its
    // final name only while result stays Drawn. Once gnuplot has failed or is missing, or a rename
    // has failed, that draft and every later one is removed instead; a missing draft only sets the
    // ignored error.
    for (const std::string& name : sweepPictureNames(pictures)) {
        const fs::path draft = fs::path(folder) / sweepPictureDraftName(name);
        std::error_code error;
        if (result == PlotResult::Drawn) {
            fs::rename(draft, fs::path(folder) / name, error);
            if (error) {
                reason = "cannot put " + (fs::path(folder) / name).string() + " in place";
                result = PlotResult::Failed;
            }
        }
        if (result != PlotResult::Drawn)
            fs::remove(draft, error);
    }
    return result;
}

PlotResult drawSeriesPlot(const std::string& csvPath, const std::string& pngPath, std::uint64_t cellCount,
                          bool logTime, std::string& reason)
{
    const fs::path folder = folderOf(pngPath);
    std::error_code ignored;
    // The CSV is named relative to the picture's folder, where gnuplot runs. Example: out/run.csv
    // and out/pics/run.png give ../run.csv. When no relative path comes back, the absolute one is
    // used.
    fs::path csvName = fs::relative(fs::absolute(csvPath), fs::absolute(folder), ignored);
    if (csvName.empty())
        csvName = fs::absolute(csvPath);
    const fs::path pngName = fs::path(pngPath).filename();
    const std::string script = seriesPlotScriptPath(pngPath);
    const fs::path scriptName = fs::path(script).filename();
    if (!writeWholeFile(script, seriesPlotScript(csvName.string(), pngName.string(), cellCount, logTime))) {
        reason = "cannot write " + script;
        return PlotResult::Failed;
    }
    // Only the script's file name is passed, since gnuplot starts in its folder.
    return runGnuplot(folder.string(), {scriptName.string()}, reason);
}

std::vector<std::string> sweepPictureNames(const SweepPictures& pictures)
{
    std::vector<std::string> names;
    if (pictures.exitProbability)
        names.insert(names.end(), {"exit_probability.png", "exit_probability.svg"});
    if (pictures.consensusTime)
        names.insert(names.end(), {"consensus_time.png", "consensus_time.svg"});
    if (pictures.observables)
        names.insert(names.end(), {"observables.png", "observables.svg"});
    return names;
}

std::string sweepPictureDraftName(const std::string& pictureName) { return kDraftPrefix + pictureName; }

std::vector<std::string> sweepPlotFileNames()
{
    std::vector<std::string> names{"plots.gp"};
    // exitProbability and consensusTime default to true, so with observables set all six pictures
    // are listed: 13 names counting the script.
    SweepPictures every;
    every.observables = true;
    for (const std::string& name : sweepPictureNames(every))
        names.insert(names.end(), {name, sweepPictureDraftName(name)});
    return names;
}

std::string seriesPlotScriptPath(const std::string& pngPath)
{
    fs::path scriptName = fs::path(pngPath).filename();
    // Example: out/run.png gives out/run.gp, and a name with no extension just gains .gp.
    scriptName.replace_extension(".gp");
    return (folderOf(pngPath) / scriptName).string();
}
