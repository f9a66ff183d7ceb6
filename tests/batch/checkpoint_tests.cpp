/*
 * Checks that a run or a sweep can stop at any moment and still reach the same end. The first
 * tests work on the checkpoint bytes directly. Every field must survive encodeCheckpoint and
 * decodeCheckpoint. A damaged or foreign file must be refused with one line, leaving the target
 * untouched. Generators and LatticeObservables must go on from their saved state. The rest drive
 * the command through runCommand and BatchProcess: a run or sweep killed and resumed must write,
 * byte for byte, the files and standard output of a run never stopped, and a resume that would
 * change the run is refused without touching any file.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../temp_folder.h"
#include "batch/checkpoint.h"
#include "batch_process.h"
#include "model/engine.h"
#include "model/observables.h"
#include "model/ownedlattice.h"

namespace {

// Every field gets a value of its own, so a decoder that swaps, drops or leaves a field at its
// default fails expectSame. The step's eight bytes all differ, so byte order shows. The generator
// is advanced one draw, so its state is not that of a fresh seed.
RunCheckpoint sampleCheckpoint()
{
    RunCheckpoint checkpoint;
    checkpoint.options = {{"--width", {"3"}}, {"--until-consensus", {}}, {"--csv", {"a b.csv"}}};
    checkpoint.step = 0x0102030405060708u;
    Pcg64Generator generator(7);
    generator.draw64();
    checkpoint.generator = generatorBytes(generator);
    checkpoint.width = 3;
    checkpoint.height = 2;
    checkpoint.cells = {1, 0, 0, 1, 1, 1};
    checkpoint.observables = {9, 8, 7};
    checkpoint.csvBytes = 12345;
    checkpoint.frames = 4;
    checkpoint.cycleMark = CycleMark{{0x29}, generatorBytes(Pcg64Generator(3))};
    return checkpoint;
}

// Compares field by field, the cycle mark's cells and generator included, so a failure names the
// field that did not come back.
void expectSame(const RunCheckpoint& a, const RunCheckpoint& b)
{
    EXPECT_EQ(a.options, b.options);
    EXPECT_EQ(a.step, b.step);
    EXPECT_EQ(a.generator, b.generator);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.cells, b.cells);
    EXPECT_EQ(a.observables, b.observables);
    EXPECT_EQ(a.csvBytes, b.csvBytes);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.cycleMark.cells, b.cycleMark.cells);
    EXPECT_EQ(a.cycleMark.generator, b.cycleMark.generator);
}

// The step 0x0102030405060708 must appear in the bytes as 08 07 06 05 04 03 02 01, lowest byte
// first, and the version must sit in bytes 8 to 11.
TEST(CheckpointFile, ReadsBackWhatItWroteWithItsNumbersLowestByteFirst)
{
    const RunCheckpoint written = sampleCheckpoint();
    const std::string bytes = encodeCheckpoint(written);
    RunCheckpoint read;
    std::string error;
    ASSERT_TRUE(decodeCheckpoint(bytes, "c", read, error)) << error;
    expectSame(read, written);
    // The version after the 8-byte tag, as another build reads it.
    EXPECT_EQ(bytes.substr(8, 4), std::string("\x01\x00\x00\x00", 4));
    EXPECT_NE(bytes.find(std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8)), std::string::npos);
}

// Every prefix and every one-byte change must be refused: no cut or altered byte may decode as a
// checkpoint.
TEST(CheckpointFile, RefusesEveryCutEveryChangedByteAndForeignFilesWithOneLine)
{
    const std::string bytes = encodeCheckpoint(sampleCheckpoint());
    std::vector<std::pair<std::string, std::string>> damaged;  // bytes, what the reason says
    for (std::size_t size = 0; size < bytes.size(); ++size)
        damaged.push_back({bytes.substr(0, size), size < 8 ? "not a checkpoint" : "c is "});
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::string changed = bytes;
        // Flipping bit 0x10 changes each byte in turn: in the tag it reads as a foreign file, in
        // bytes 8 to 11 as an unknown format, and past them as damage.
        changed[at] = static_cast<char>(changed[at] ^ 0x10);
        damaged.push_back({changed, at < 8 ? "not a checkpoint" : at < 12 ? "format" : "cut short or damaged"});
    }
    // One byte too many is also damage, so the decoder must account for the whole string.
    damaged.push_back({bytes + "x", "cut short or damaged"});
    damaged.push_back({"\x89PNG\r\n\x1a\n", "not a checkpoint"});
    damaged.push_back({"W = 3, H = 2\n", "not a checkpoint"});
    // Each refusal must be a single line, and read must keep its step of 5, so decodeCheckpoint
    // writes into its target only once the whole file has passed.
    for (const auto& [text, reason] : damaged) {
        RunCheckpoint read = sampleCheckpoint();
        read.step = 5;
        std::string error;
        EXPECT_FALSE(decodeCheckpoint(text, "c", read, error)) << text.size();
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_EQ(read.step, 5u) << "a refused file changes nothing";
    }
}

// Restores into a generator seeded otherwise, so the 1000 matching draws can only come from the
// restored bytes.
template <class Generator>
void expectGeneratorGoesOn(std::uint32_t seed)
{
    Generator generator(seed);
    for (int k = 0; k < 1000; ++k)
        generator.draw15();
    Generator restored(seed + 1);
    ASSERT_TRUE(setGenerator(restored, generatorBytes(generator)));
    for (int k = 0; k < 1000; ++k)
        ASSERT_EQ(restored.draw15(), generator.draw15());
    // Bytes of the other generator's state are refused, changing nothing.
    Generator untouched(seed);
    const std::vector<std::uint8_t> before = generatorBytes(untouched);
    // The length is chosen from this generator's own: a 4-byte state is offered 32 bytes and any
    // other 4, so the bytes are always of the wrong size for it.
    EXPECT_FALSE(setGenerator(untouched, std::vector<std::uint8_t>(before.size() == 4 ? 32 : 4, 0)));
    EXPECT_EQ(generatorBytes(untouched), before);
}

TEST(CheckpointFile, GeneratorsGoOnFromTheirSavedState)
{
    expectGeneratorGoesOn<OriginalGenerator>(11);
    expectGeneratorGoesOn<Pcg64Generator>(11);
}

// The observables restored on a copy taken after 2000 steps, then stepped 3000 more with an
// identical generator, must end in the same saved state and values as those that never stopped.
TEST(CheckpointFile, ObservablesGoOnFromTheirSavedStateAsIfNeverStopped)
{
    OwnedLattice lattice(17, 13);
    Pcg64Generator generator(3);
    randomFill(lattice.cells, 17, 13, 0.5f, generator);
    LatticeObservables observed(lattice.cells, 17, 13);
    const StepEngine engine(lattice.cells, 17, 13, 1.0f, SiteChoice::Original);
    engine.run(2000, generator, observed);

    OwnedLattice copy(17, 13);
    std::memcpy(copy.cells[0], lattice.cells[0], lattice.cellCount());
    LatticeObservables restored(copy.cells, 17, 13);
    ASSERT_TRUE(restored.restoreState(observed.savedState()));
    // A state of the wrong shape is refused; the test goes on with the state restored just before.
    EXPECT_FALSE(restored.restoreState({1, 2, 3}));
    Pcg64Generator same = generator;
    engine.run(3000, generator, observed);
    StepEngine(copy.cells, 17, 13, 1.0f, SiteChoice::Original).run(3000, same, restored);
    EXPECT_EQ(restored.savedState(), observed.savedState());
    const ObservedValues a = observedValues(observed);
    const ObservedValues b = observedValues(restored);
    EXPECT_EQ(a.persistence, b.persistence);
    EXPECT_EQ(a.autocorrelation, b.autocorrelation);
    EXPECT_EQ(a.clusters, b.clusters);
}

// A single run with every file a run writes, its checkpoints in the folder.
std::vector<std::string> longRun(const TempFolder& folder, const std::string& name)
{
    return {"--width",    "120",  "--height", "90", "--steps", "2e7", "--seed", "5", "--csv",
            folder.file(name + ".csv"), "--every", "50000", "--output", folder.file(name + ".spn"),
            "--png", folder.file(name + ".png"), "--png-dir", folder.file(name + "-lapse"), "--png-every",
            "3e6", "--checkpoint", folder.file(name + ".ckpt"), "--checkpoint-every", "1e6"};
}

// Waits until the process has ended or the file has at least `lines` lines; bounded.
void waitForProgress(BatchProcess& process, const std::string& path, std::size_t lines)
{
    // Polls every 2 ms and gives up after 60 s, so a run that stalls or ends early cannot hang the
    // test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (process.running() && linesOf(readBytes(path)).size() < lines &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TEST(CheckpointRun, OptionsThatCannotKeepASingleRunAreRefused)
{
    TempFolder folder;
    const std::string checkpoint = folder.file("run.ckpt");
    // Each row must exit with code 2 and the quoted reason, and leave the folder empty: the
    // refusal comes before any file is made. A folder given as the checkpoint path cannot be
    // written.
    const std::vector<std::pair<std::vector<std::string>, const char*>> cases{
        {{"--steps", "10", "--replicas", "2", "--checkpoint", checkpoint}, "--checkpoint keeps a single run"},
        {{"--steps", "10", "--checkpoint-every", "5"}, "--checkpoint-every requires --checkpoint"},
        {{"--steps", "10", "--checkpoint", checkpoint, "--checkpoint-every", "1.5e3"}, "--checkpoint-every"},
        {{"--steps", "10", "--checkpoint", folder.path().string()}, "cannot write"},
    };
    for (const auto& [args, reason] : cases) {
        const CommandResult result = runCommand(args);
        EXPECT_EQ(result.exitCode, 2) << reason;
        EXPECT_NE(result.err.find(reason), std::string::npos) << result.err;
        EXPECT_EQ(folder.listing(), "");
    }
}

TEST(CheckpointRun, KilledAtRandomMomentsAndResumedEndsWithTheSameFilesAndOutput)
{
    TempFolder folder;
    std::vector<std::string> reference = longRun(folder, "ref");
    // Drops the checkpoint options, so the reference never stops and gives the files every resumed
    // run must match.
    reference.resize(reference.size() - 4);
    const CommandResult whole = runCommand(reference);
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    const std::size_t lines = linesOf(readBytes(folder.file("ref.csv"))).size();

    const std::string checkpoint = folder.file("run.ckpt");
    const std::string part = folder.file("run.csv.part");
    std::mt19937 random(2026);
    // Each signal stops the run at a random line of its CSV; the last
    // resume runs to the end.
    const int signals[] = {SIGKILL, SIGKILL, SIGTERM, SIGKILL, SIGINT, SIGKILL};
    std::size_t at = 0;
    int stops = 0;
    for (const int signal : signals) {
        // The first process starts the run afresh; once a checkpoint exists, each later one
        // resumes it.
        const bool fresh = !std::filesystem::exists(checkpoint);
        BatchProcess process(fresh ? longRun(folder, "run") : std::vector<std::string>{"--resume", checkpoint},
                             folder.file("out"), folder.file("err"));
        ASSERT_TRUE(process.started());
        // Each stop is drawn between one line and an eighth of the CSV past the last, so stops
        // move forward through the run.
        at = std::uniform_int_distribution<std::size_t>(at + 1, at + lines / 8)(random);
        // The CSV grows under its .part name while the run goes on; its line count is the progress
        // waited for.
        waitForProgress(process, part, at);
        process.signal(signal);
        ASSERT_TRUE(process.waitForEnd(std::chrono::seconds(60)));
        // A run that finished before its signal came leaves the loop, and the stops so far are
        // judged.
        if (WIFEXITED(process.status()) && WEXITSTATUS(process.status()) == 0)
            break;
        ++stops;
        // SIGKILL cannot be caught. SIGTERM and SIGINT must end with 128 plus the signal, and must
        // tell on standard error how to resume.
        if (signal != SIGKILL) {
            EXPECT_EQ(WEXITSTATUS(process.status()), 128 + signal);
            EXPECT_NE(readBytes(folder.file("err")).find("--resume " + checkpoint), std::string::npos);
        }
    }
    EXPECT_GE(stops, 3) << "the run ended before most of its stops";
    const CommandResult resumed = runCommand({"--resume", checkpoint});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    // Standard output must match too, as if the run had never stopped.
    EXPECT_EQ(resumed.out, whole.out);
    for (const char* suffix : {".csv", ".spn", ".png"})
        EXPECT_EQ(readBytes(folder.file(std::string("run") + suffix)), readBytes(folder.file(std::string("ref") + suffix)))
            << suffix;
    // The pictures; a kill while one was written may have left its
    // temporary file ("~" and digits) beside them.
    const auto pictures = [](const std::string& lapse) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(lapse))
            if (entry.path().filename().string().compare(0, 5, "step_") == 0)
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // An empty reference folder would make the comparison below pass without testing anything.
    ASSERT_FALSE(pictures(folder.file("ref-lapse")).empty());
    EXPECT_EQ(pictures(folder.file("run-lapse")), pictures(folder.file("ref-lapse")));
    // Compares each reference picture by its bytes; files only in run-lapse are already ruled out
    // by the name lists above.
    for (const auto& entry : std::filesystem::directory_iterator(folder.file("ref-lapse")))
        EXPECT_EQ(readBytes(folder.file("run-lapse/" + entry.path().filename().string())),
                  readBytes(entry.path().string()));
    // A finished run must leave no .part file behind.
    EXPECT_FALSE(std::filesystem::exists(part));
}

// Seed 1 on 40 x 40 at this belief comes back after its second period of
// 2^30 steps to the lattice of its first, and ends there in a cycle. Its
// checkpoint after one and a half periods holds the mark of the first
// period's end, so the resumed run ends in the same cycle at the same step,
// not a period later.
TEST(CheckpointRun, AResumedRunEndsInItsCycleAtTheSameStep)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "billions of steps, too slow under the sanitizers: the plain build runs it";
#endif
    TempFolder folder;
    const std::string checkpoint = folder.file("run.ckpt");
    // A checkpoint every 1.5 times 2^30 steps writes one only at 1610612736. The next would fall
    // at 3 times 2^30, past the cycle's end at 2^31, so the file holds the one state taken between
    // the first period's end and the cycle.
    const std::uint64_t kept = (std::uint64_t(3) << 30) / 2;
    const CommandResult whole =
        runCommand({"--width", "40", "--height", "40", "--seed", "1", "--belief", "0.00001", "--generator", "original",
                    "--until-consensus", "--max-steps", "1e10", "--checkpoint", checkpoint, "--checkpoint-every",
                    std::to_string(kept)});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    // The run must end at step 2147483648, that is 2^31, and report a cycle; otherwise the resumed
    // run below would prove nothing.
    ASSERT_NE(whole.out.find(std::to_string(std::uint64_t(1) << 31) + ","), std::string::npos) << whole.out;
    ASSERT_NE(whole.out.find(",cycle"), std::string::npos) << whole.out;
    RunCheckpoint read;
    std::string error;
    ASSERT_TRUE(readCheckpoint(checkpoint, read, error)) << error;
    ASSERT_EQ(read.step, kept);
    const CommandResult resumed = runCommand({"--resume", checkpoint});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    EXPECT_EQ(resumed.out, whole.out);
}

TEST(CheckpointRun, ResumeRefusesWhatWouldChangeTheRunOrItsDamagedStateWithOneLineChangingNothing)
{
    TempFolder folder;
    const std::string checkpoint = folder.file("run.ckpt");
    const std::vector<std::string> start{"--width", "40", "--height", "30", "--steps", "1e9", "--seed", "4",
                                         "--csv", folder.file("run.csv"), "--every", "1000",
                                         "--checkpoint", checkpoint, "--checkpoint-every", "5000"};
    {
        BatchProcess process(start, folder.file("out"), folder.file("err"));
        waitForLines(folder.file("run.csv.part"), 30, std::chrono::seconds(60));
        process.signal(SIGINT);
        ASSERT_TRUE(process.waitForEnd(std::chrono::seconds(60)));
    }
    ASSERT_TRUE(std::filesystem::exists(checkpoint));
    const std::string kept = readBytes(checkpoint);
    const std::string part = readBytes(folder.file("run.csv.part"));
    struct Case {
        std::vector<std::string> args;
        const char* reason;
        std::string checkpointBytes;
    };
    const std::string elsewhere = folder.file("other.csv");
    // Changing the seed, the steps, the belief or the CSV path would change the run. The last rows
    // give the checkpoint cut short by 9 bytes, with one bit changed at byte 40, or as a lattice
    // text.
    const std::vector<Case> cases{
        {{"--seed", "5"}, "--seed 5 would change the run", kept},
        {{"--steps", "2e9"}, "(it has --steps ", kept},
        {{"--belief", "0.5"}, "it has no --belief", kept},
        {{"--csv", elsewhere}, "would change the run", kept},
        {{}, "cut short or damaged", kept.substr(0, kept.size() - 9)},
        {{}, "cut short or damaged", kept.substr(0, 40) + char(kept[40] ^ 1) + kept.substr(41)},
        {{}, "not a checkpoint", "W = 40, H = 30\n"},
    };
    for (const Case& row : cases) {
        // Each row writes its checkpoint bytes afresh, since a row must find the file as the last
        // one left it.
        writeBytes(checkpoint, row.checkpointBytes);
        const std::string listing = folder.listing();
        std::vector<std::string> args{"--resume", checkpoint};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const CommandResult result = runCommand(args);
        EXPECT_EQ(result.exitCode, 2) << row.reason;
        EXPECT_NE(result.err.find(row.reason), std::string::npos) << result.err;
        EXPECT_EQ(linesOf(result.err).size(), 1u) << result.err;
        // A refused resume must change nothing: no file made or removed, and neither the
        // checkpoint nor the CSV part altered.
        EXPECT_EQ(folder.listing(), listing);
        EXPECT_EQ(readBytes(checkpoint), row.checkpointBytes);
        EXPECT_EQ(readBytes(folder.file("run.csv.part")), part);
    }
    // Options of the run repeated as they were, and those of the final
    // files, are taken, and kept in the next checkpoint.
    writeBytes(checkpoint, kept);
    // The seed given as it was and a new --output are both accepted.
    BatchProcess process({"--resume", checkpoint, "--seed", "4", "--output", folder.file("end.spn")},
                         folder.file("out"), folder.file("err"));
    waitForLines(folder.file("run.csv.part"), 60, std::chrono::seconds(60));
    process.signal(SIGINT);
    ASSERT_TRUE(process.waitForEnd(std::chrono::seconds(60)));
    EXPECT_EQ(WEXITSTATUS(process.status()), 128 + SIGINT) << readBytes(folder.file("err"));
    RunCheckpoint next;
    std::string error;
    ASSERT_TRUE(readCheckpoint(checkpoint, next, error)) << error;
    // The resumed run must have gone on past 60 lines, and its next checkpoint must carry the
    // options given at the resume.
    EXPECT_GE(linesOf(readBytes(folder.file("run.csv.part"))).size(), 60u);
    const std::vector<GivenOption> expected{{"--output", {folder.file("end.spn")}}, {"--seed", {"4"}}};
    for (const GivenOption& option : expected)
        EXPECT_NE(std::find(next.options.begin(), next.options.end(), option), next.options.end()) << option.name;
}

// The files of a finished sweep that must come out the same.
const char* const kSweepFiles[] = {"runs.csv", "summary.csv", "observables.csv", "plots.gp", "sweep-options.txt"};

// Each study's uninterrupted sweep is the reference. A second sweep in another folder is killed
// three times at random rows, resumed each time, then resumed to its end.
TEST(SweepResume, KilledAtRandomRowsAndResumedEndsWithTheSameFolder)
{
    const std::vector<std::vector<std::string>> studies{
        {"--sizes", "20,30", "--p1", "0.3:0.7:0.1", "--replicas", "30", "--max-steps", "1e7", "--threads", "2"},
        {"--sizes", "24", "--p1", "0.4,0.5,0.6", "--replicas", "50", "--max-steps", "1e7", "--observe",
         "log:0.1:100:5", "--threads", "2"},
    };
    std::mt19937 random(26);
    for (const std::vector<std::string>& study : studies) {
        TempFolder folder;
        std::vector<std::string> whole{"sweep", "--out", folder.file("ref")};
        whole.insert(whole.end(), study.begin(), study.end());
        const CommandResult reference = runCommand(whole);
        ASSERT_EQ(reference.exitCode, 0) << reference.err;
        const std::size_t rows = linesOf(readBytes(folder.file("ref/runs.csv"))).size();
        std::vector<std::string> started{"sweep", "--out", folder.file("cut")};
        started.insert(started.end(), study.begin(), study.end());
        const std::vector<std::string> resumed{"sweep", "--resume", "--out", folder.file("cut")};
        std::size_t at = 1;
        int kills = 0;
        for (int k = 0; k < 3; ++k) {
            BatchProcess process(k == 0 ? started : resumed, folder.file("out"), folder.file("err"));
            ASSERT_TRUE(process.started());
            // The rows of runs.csv are the progress: each kill comes between one row and a quarter
            // of the rows past the last.
            at = std::uniform_int_distribution<std::size_t>(at + 1, at + rows / 4)(random);
            waitForProgress(process, folder.file("cut/runs.csv"), at);
            process.signal(SIGKILL);
            ASSERT_TRUE(process.waitForEnd(std::chrono::seconds(60)));
            kills += WIFSIGNALED(process.status());
        }
        EXPECT_GE(kills, 2) << "the sweep ended before most of its kills";
        const CommandResult result = runCommand(resumed);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        std::string expected = reference.out;
        // Standard output names the output folder, so the reference's folder is replaced by the
        // resumed one before comparing.
        for (std::size_t at = 0; (at = expected.find(folder.file("ref"), at)) != std::string::npos;)
            expected.replace(at, folder.file("ref").size(), folder.file("cut"));
        EXPECT_EQ(result.out, expected);
        for (const char* name : kSweepFiles)
            EXPECT_EQ(readBytes(folder.file(std::string("cut/") + name)), readBytes(folder.file(std::string("ref/") + name)))
                << name;
        // The listings must match too, so a resumed sweep leaves no extra file behind.
        EXPECT_EQ(TempFolder::listingOf(folder.file("cut")), TempFolder::listingOf(folder.file("ref")));
    }
}

TEST(SweepResume, RefusesOtherOptionsAndRowsOfAnotherSweepWithOneLineChangingNothing)
{
    TempFolder folder;
    const std::string out = folder.file("out");
    const CommandResult first = runCommand({"sweep", "--sizes", "12", "--p1", "0.4,0.6", "--replicas", "6",
                                            "--max-steps", "1e6", "--out", out});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // An interrupted sweep: its last row cut in the middle.
    const std::string rows = readBytes(out + "/runs.csv");
    // Cutting the last 7 bytes leaves a row half written, as a kill in the middle of a row would.
    const std::string cut = rows.substr(0, rows.size() - 7);
    struct Case {
        std::vector<std::string> given;
        const char* reason;
        std::string runs;
    };
    std::string otherRow = cut;
    // Changes one character in the row that begins 12,12,0.4,1,2, so that row no longer matches
    // any this sweep would write.
    otherRow.replace(otherRow.find("\n12,12,0.4,1,2,") + 14, 1, "3");
    const std::vector<Case> cases{
        {{"--sizes", "13"}, "--sizes=13 would change the sweep", cut},
        {{"--replicas", "7"}, "--replicas=7 would change the sweep", cut},
        {{}, "row 3 is not a row of this sweep", otherRow},
        {{}, "not the runs.csv of a sweep", "seed,steps\n"},
    };
    for (const Case& row : cases) {
        // Each row puts its runs.csv in place, then checks that a refused resume leaves the folder
        // and that file as they were.
        writeBytes(out + "/runs.csv", row.runs);
        const std::string listing = TempFolder::listingOf(out);
        std::vector<std::string> args{"sweep", "--resume", "--out", out};
        args.insert(args.end(), row.given.begin(), row.given.end());
        const CommandResult result = runCommand(args);
        EXPECT_EQ(result.exitCode, 2) << row.reason;
        EXPECT_NE(result.err.find(row.reason), std::string::npos) << result.err;
        EXPECT_EQ(linesOf(result.err).size(), 1u) << result.err;
        EXPECT_EQ(TempFolder::listingOf(out), listing);
        EXPECT_EQ(readBytes(out + "/runs.csv"), row.runs);
    }
    // The same options given again are taken, and the cut row is run again.
    writeBytes(out + "/runs.csv", cut);
    // The same sizes and a different thread count are taken. The resume must run the cut row again
    // and end with the rows of the finished sweep.
    const CommandResult again = runCommand({"sweep", "--resume", "--out", out, "--sizes", "12", "--threads", "1"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(readBytes(out + "/runs.csv"), rows);
    // Stopped as it began: runs.csv with a part of its header, or none.
    for (const std::string& begun : {std::string("width,hei"), std::string()}) {
        std::filesystem::remove(out + "/runs.csv");
        if (!begun.empty())
            writeBytes(out + "/runs.csv", begun);
        const CommandResult fresh = runCommand({"sweep", "--resume", "--out", out});
        EXPECT_EQ(fresh.exitCode, 0) << fresh.err;
        EXPECT_EQ(readBytes(out + "/runs.csv"), rows);
    }
    // Without sweep-options.txt the resume has nothing to compare the sweep against, and must
    // refuse with exit code 2.
    std::filesystem::remove(out + "/sweep-options.txt");
    const CommandResult missing = runCommand({"sweep", "--resume", "--out", out});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("sweep-options.txt is missing"), std::string::npos) << missing.err;
}

}  // namespace
