/*
 * Drives the program's Zapisz and Otworz commands end to end. The test answers the file choosers
 * itself, and nullPlatform() records each chooser call, message box and redraw. Each test picks a
 * chooser answer and lets press run the program: the buttons are queued at the first empty poll,
 * and the picture and redraw count are captured at the next. The test then checks the written
 * bytes, the dialog fields, the lattice cells and any message box. The failure cases also check
 * that a failed command leaves the lattice and size fields as they were and leaves no stray file
 * in the temporary folder.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "program_fixture.h"
#include "temp_folder.h"

namespace {

// Zapisz and Otworz in a running program, with the choosers answered here.
class FileCommands : public ProgramTest {
protected:
    // Runs the program, presses the buttons at the first empty poll and
    // records what the windows show afterwards.
    void press(std::initializer_list<unsigned> buttons)
    {
        // The callback gets the number of empty polls so far. Returning true keeps the program
        // polling and false ends it, so every queued button is handled before the second empty
        // poll captures the results.
        runProgram([&](long emptyPolls) {
            if (emptyPolls == 1) {
                setUpLattice();
                // Presents are counted from just before the buttons, so presentsAfter minus
                // presentsBefore is the number of redraws the commands caused.
                presentsBefore = nullPlatform().presentCount;
                for (unsigned button : buttons)
                    queueCommand(button);
                return true;
            }
            rows = stateRows();
            presentsAfter = nullPlatform().presentCount;
            return false;
        });
    }

    // Runs after the program is up and before the buttons are queued, so a test can set cells
    // first; left as the no-op, the lattice keeps its start state.
    std::function<void()> setUpLattice = [] {};
    std::string rows;
    int presentsBefore = 0;
    int presentsAfter = 0;
    // Tests call listing() on this folder afterwards to prove that a command left no file behind.
    TempFolder folder;
};

TEST_F(FileCommands, SaveWritesTheChosenFileAndShowsItsName)
{
    const std::string path = folder.file("saved.spn");
    answerChoosers(path);
    // The test expects cell [0][19] as the first number of the first written row, and every other
    // cell as zero.
    setUpLattice = [] { programState.state.cells[0][19] = 1; };
    press({IDC_SAVE});
    const std::string expectedFirstRow = "1 " + std::string("0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ");
    // Worked size: the header "W = 20, H = 20\r\n" is 16 bytes, and each row is 20 digit-and-space
    // pairs plus CRLF, 42 bytes. So 58 bytes are the header and one row, and the whole file is 16
    // + 20 × 42 = 856.
    EXPECT_EQ(readBytes(path).substr(0, 58), "W = 20, H = 20\r\n" + expectedFirstRow + "\r\n");
    EXPECT_EQ(readBytes(path).size(), 856u);
    EXPECT_EQ(field(IDC_FILE_NAME), path);
    // A successful Zapisz causes no redraw.
    EXPECT_EQ(presentsAfter, presentsBefore);
    ASSERT_EQ(nullPlatform().chooserCalls.size(), 1u);
    const NullChooserCall& call = nullPlatform().chooserCalls[0];
    EXPECT_TRUE(call.save);
    EXPECT_EQ(call.flags, kChooserOverwritePrompt);
    EXPECT_EQ(call.owner, programState.dialogHandle);
    EXPECT_EQ(call.initialName, "*.spn");
    // The filter holds embedded NULs, so its length of 24 is given explicitly; built from the bare
    // pointer, the string would end at the first NUL.
    EXPECT_EQ(call.filter, std::string("SPN Files (*.SPN)\0*.spn\0", 24));
    EXPECT_EQ(call.defaultExtension, "spn");
    EXPECT_EQ(call.maxFile, 260u);
    EXPECT_TRUE(nullPlatform().messageBoxes.empty());
}

TEST_F(FileCommands, EveryChooserStartsFromTheFilePattern)
{
    answerChoosers(folder.file("a.spn"));
    // Two saves set the file-name field to a.spn, yet every chooser still starts from the pattern.
    // The third call is Otworz's chooser, which uses different flags from Zapisz.
    press({IDC_SAVE, IDC_SAVE, IDC_OPEN});
    ASSERT_EQ(nullPlatform().chooserCalls.size(), 3u);
    for (const NullChooserCall& call : nullPlatform().chooserCalls)
        EXPECT_EQ(call.initialName, "*.spn");
    EXPECT_EQ(nullPlatform().chooserCalls[2].flags, kChooserHideReadOnly | kChooserCreatePrompt);
}

TEST_F(FileCommands, OpenReadsTheFileIntoThePictureAndTheSizeFields)
{
    const std::string path = folder.file("small.spn");
    // Three columns by two rows, each number followed by a space and each row ended by CRLF, the
    // layout Zapisz writes.
    writeBytes(path, "W = 3, H = 2\r\n1 0 0 \r\n0 1 1 \r\n");
    answerChoosers(path);
    // The run is on when Otworz is pressed; the test later checks that it stays on.
    setUpLattice = [] { programState.state.running = true; programState.state.stepInterval = 1e9f; };
    press({IDC_OPEN});
    // stateRows joins rows with '/', so "100/011" is the file's two rows in their written order.
    EXPECT_EQ(rows, "100/011");
    EXPECT_EQ(field(IDC_WIDTH), "3");
    EXPECT_EQ(field(IDC_HEIGHT), "2");
    EXPECT_EQ(field(IDC_FILE_NAME), path);
    // The width field shows 3, but enteredWidth keeps its start value 20: Otworz fills the fields
    // and leaves this value alone.
    EXPECT_EQ(programState.state.enteredWidth, 20);
    EXPECT_TRUE(programState.state.running);
    EXPECT_EQ(presentsAfter, presentsBefore + 1);
}

TEST_F(FileCommands, CancelledChoosersChangeNothing)
{
    // An empty answer makes the chooser report a cancel.
    answerChoosers("");
    setUpLattice = [] { programState.state.cells[2][3] = 1; };
    press({IDC_SAVE});
    EXPECT_EQ(field(IDC_FILE_NAME), "*.spn");
    EXPECT_EQ(presentsAfter, presentsBefore);

    // The Otworz half starts from a fresh program, so Zapisz's state can't mask its result.
    resetProgram();
    answerChoosers("");
    press({IDC_OPEN});
    EXPECT_EQ(field(IDC_FILE_NAME), "*.spn");
    EXPECT_EQ(field(IDC_WIDTH), "20");
    // Worked offset: stateRows has 21 characters per row (20 cells and a separator) and lists row
    // 19 first. So cell [2][3] sits at (19 - 3) × 21 + 2 = 338, and a first '1' there means no
    // other cell was filled.
    EXPECT_EQ(rows.find('1'), std::size_t((19 - 3) * 21 + 2));
    // A cancelled Otworz still redraws once, unlike the cancelled Zapisz above.
    EXPECT_EQ(presentsAfter, presentsBefore + 1);
    // An empty listing shows that the cancelled Zapisz created no file.
    EXPECT_EQ(folder.listing(), "");
    EXPECT_TRUE(nullPlatform().messageBoxes.empty());
}

TEST_F(FileCommands, FailuresAreReportedWithThePathAsCaption)
{
    // The header asks for 5000 by 5000 and is followed by only three cells; the case expects a
    // size error.
    writeBytes(folder.file("huge.spn"), "W = 5000, H = 5000\r\n1 1 1");
    writeBytes(folder.file("keep.spn"), "old");
    // A directory with a data-file name, used as the target of a save onto a directory.
    std::filesystem::create_directory(folder.file("folder.spn"));
    struct Case {
        unsigned button;
        std::string path;
        const char* text;
        // A missing file is the only failure reported without an icon; every other case uses the
        // error icon.
        MessageIcon icon;
    } cases[] = {
        {IDC_OPEN, folder.file("absent.spn"), "Blad otwarcia pliku", MessageIcon::None},
        {IDC_OPEN, folder.file("huge.spn"), "Nieprawidlowy rozmiar sieci", MessageIcon::Error},
        {IDC_SAVE, folder.file("absent/x.spn"), "Blad zapisu pliku", MessageIcon::Error},
        {IDC_SAVE, folder.file("keep.spn/x.spn"), "Blad zapisu pliku", MessageIcon::Error},
        {IDC_SAVE, folder.file("folder.spn"), "Blad zapisu pliku", MessageIcon::Error},
        {IDC_SAVE, "/dev/full", "Blad zapisu pliku", MessageIcon::Error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + ", command " + std::to_string(c.button));
        // Each case starts from a fresh program, so a message box or field left by an earlier case
        // can't be counted.
        resetProgram();
        answerChoosers(c.path);
        setUpLattice = [] { programState.state.cells[2][3] = 1; };
        press({c.button});
        ASSERT_EQ(nullPlatform().messageBoxes.size(), 1u) << c.path;
        const NullMessageBox& box = nullPlatform().messageBoxes[0];
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, c.path);
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_EQ(box.owner, programState.dialogHandle);
        // The file-name field takes the chosen path even when the command then fails.
        EXPECT_EQ(field(IDC_FILE_NAME), c.path);
        EXPECT_EQ(rows.find('1'), std::size_t((19 - 3) * 21 + 2)) << c.path;
        EXPECT_EQ(field(IDC_WIDTH), "20");
    }
    // Writing under keep.spn as if it were a folder must leave its bytes untouched.
    EXPECT_EQ(readBytes(folder.file("keep.spn")), "old");
    // The folder still holds only the three entries made above, so no failed Zapisz left a file.
    EXPECT_EQ(folder.listing(), "folder.spn;huge.spn;keep.spn;");
    EXPECT_TRUE(std::filesystem::is_empty(folder.file("folder.spn")));
    struct stat full;
    // /dev/full must be a character device, so its case tests a write that fails rather than a
    // path that can't be created.
    ASSERT_EQ(stat("/dev/full", &full), 0);
    EXPECT_TRUE(S_ISCHR(full.st_mode));
}

// Watches a FIFO while it lives: should anything open it for reading, the
// watchdog's own open for writing sees that and lets the reader go on, so a
// reader that waits for a writer fails the test instead of hanging it.
class FifoWatchdog {
public:
    // thread_ is declared after path_ and both flags, so they are built before watch() starts
    // reading them.
    explicit FifoWatchdog(const std::string& path) : path_(path), thread_([this] { watch(); }) {}
    ~FifoWatchdog()
    {
        // Setting done_ before join lets the loop end within one 5 ms sleep.
        done_ = true;
        thread_.join();
    }
    bool readerSeen() const { return readerSeen_; }

private:
    void watch()
    {
        while (!done_) {
            // A nonblocking write-only open of a FIFO fails while no reader has it open, so
            // success proves that a reader exists. Because the open completes a writer–reader
            // pair, it releases a reader blocked in its own open.
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                // The flag is never cleared, so a reader at any point in the test shows up in
                // every later check.
                readerSeen_ = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string path_;
    std::atomic<bool> done_{false};
    std::atomic<bool> readerSeen_{false};
    std::thread thread_;
};

TEST_F(FileCommands, OpenTakesOnlyPlainFiles)
{
    const std::string fifo = folder.file("pipe.spn");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder.file("folder.spn"));
    FifoWatchdog watchdog(fifo);
    // A FIFO, a directory and a character device: none of them is a plain file.
    for (const std::string& path : {fifo, folder.file("folder.spn"), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        resetProgram();
        answerChoosers(path);
        setUpLattice = [] { programState.state.cells[2][3] = 1; };
        press({IDC_OPEN});
        // Checked first: if Otworz had blocked on the FIFO, the watchdog freed it and recorded the
        // reader.
        EXPECT_FALSE(watchdog.readerSeen()) << "Otworz opened the FIFO and waited for a writer";
        ASSERT_EQ(nullPlatform().messageBoxes.size(), 1u);
        EXPECT_EQ(nullPlatform().messageBoxes[0].text, "Blad otwarcia pliku");
        EXPECT_EQ(nullPlatform().messageBoxes[0].caption, path);
        EXPECT_EQ(nullPlatform().messageBoxes[0].icon, MessageIcon::None);
        EXPECT_EQ(rows.find('1'), std::size_t((19 - 3) * 21 + 2));
        // rfind equal to find means exactly one '1', so nothing was read into the lattice.
        EXPECT_EQ(rows.rfind('1'), rows.find('1'));
        EXPECT_EQ(field(IDC_WIDTH), "20");
    }
}

TEST_F(FileCommands, ControlCharactersInThePathAreShownEscaped)
{
    const struct Case {
        unsigned button;
        std::string path;
        std::string caption;
    } cases[] = {
        {IDC_SAVE, folder.file("no\nsuch/x.spn"), folder.file("no\\nsuch/x.spn")},
        {IDC_OPEN, folder.file("tab\tesc\x1b.spn"), folder.file("tab\\tesc\\x1B.spn")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        resetProgram();
        answerChoosers(c.path);
        press({c.button});
        ASSERT_EQ(nullPlatform().messageBoxes.size(), 1u);
        EXPECT_EQ(nullPlatform().messageBoxes[0].caption, c.caption);
        // Only the caption is escaped; the file-name field keeps the raw path.
        EXPECT_EQ(field(IDC_FILE_NAME), c.path);
    }
}

TEST_F(FileCommands, FolderThatDisappearsBeforeTheWriteIsReported)
{
    const std::filesystem::path gone = folder.path() / "gone";
    std::filesystem::create_directory(gone);
    // The hook fills the record's file buffer itself and removes the directory before returning,
    // so the folder exists when chosen and is gone when Zapisz writes.
    nullPlatform().chooser = [&](FileDialogRecord& record) {
        std::strcpy(record.file, (gone / "x.spn").c_str());
        std::filesystem::remove(gone);
        return true;
    };
    press({IDC_SAVE});
    ASSERT_EQ(nullPlatform().messageBoxes.size(), 1u);
    EXPECT_EQ(nullPlatform().messageBoxes[0].text, "Blad zapisu pliku");
    EXPECT_EQ(folder.listing(), "");
}

}  // namespace
