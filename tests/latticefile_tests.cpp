/*
 * Tests for the lattice file writer and reader: the exact bytes written, the round trip, a table
 * of reader cases and reads that fail or are refused. Saving is checked for not-writable or
 * unusual targets, whole replacement, kept owner and mode, and links. The reader takes a stream
 * and writes through to the fixture's cells, width and height, which rows() then shows as text.
 * LatticeFile adds a temporary folder whose listing shows that a save leaves no stray file.
 * Permission cases run the save in an unprivileged child and read its result from the exit code.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ios>
#include <sstream>
#include <streambuf>

#include "files/latticefile.h"
#include "model_fixture.h"
#include "temp_folder.h"
#include "unprivileged_child.h"

namespace {

class LatticeFile : public ModelTest {
protected:
    TempFolder folder;
};

// Reads from an in-memory stream, so reader cases need no file on disk.
ReadResult readText(const std::string& text, OwnedLattice& lattice)
{
    std::istringstream stream(text);
    return readLatticeFile(stream, lattice.cells, lattice.width, lattice.height);
}

TEST_F(LatticeFile, WritesTheFormatByteForByte)
{
    const std::string path = folder.file("start.spn");
    ASSERT_TRUE(writeLatticeFile(path.c_str(), lattice.width, lattice.height, lattice.cells));
    // The header is 16 bytes and each of the 20 rows is 20 values of "0 " plus CRLF, 42 bytes, so
    // 16 + 20 * 42 = 856.
    std::string expected = "W = 20, H = 20\r\n";
    for (int r = 0; r < 20; ++r) {
        for (int i = 0; i < 20; ++i)
            expected += "0 ";
        expected += "\r\n";
    }
    EXPECT_EQ(expected.size(), 856u);
    EXPECT_EQ(readBytes(path), expected);

    lattice = latticeOf("100/011");
    ASSERT_TRUE(writeLatticeFile(path.c_str(), lattice.width, lattice.height, lattice.cells));
    // The top row is written first, as in the latticeOf text, and each value is followed by a
    // blank.
    EXPECT_EQ(readBytes(path), "W = 3, H = 2\r\n1 0 0 \r\n0 1 1 \r\n");
    // Only the target is listed, so the save left nothing else in the folder.
    EXPECT_EQ(folder.listing(), "start.spn;");
}

TEST_F(LatticeFile, SavedLatticeReadsBackIntoTheSameCells)
{
    ASSERT_TRUE(resize(37, 11));
    fill(0.5f);
    const std::string saved = rows();
    const std::string path = folder.file("round.spn");
    ASSERT_TRUE(writeLatticeFile(path.c_str(), lattice.width, lattice.height, lattice.cells));

    // The fresh lattice starts at the start size, so equal rows show that the read took 37 x 11
    // from the header.
    OwnedLattice fresh(kStartLatticeSide, kStartLatticeSide);
    // Binary mode hands the CRLF line ends to the reader as they were written.
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(readLatticeFile(in, fresh.cells, fresh.width, fresh.height), ReadResult::Read);
    EXPECT_EQ(rowsOf(fresh), saved);
}

// before and after are in latticeOf text; after is what rows() must show once the read returns
// Read.
struct ReadCase {
    const char* name;
    const char* before;  // the lattice before reading
    std::string text;
    const char* after;
};

// Lets the test framework print a case by its name.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class Reader : public LatticeFile, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(Reader, ReadsHeaderAndValues)
{
    const ReadCase& c = GetParam();
    lattice = latticeOf(c.before);
    EXPECT_EQ(readText(c.text, lattice), ReadResult::Read);
    EXPECT_EQ(rows(), c.after);
}

// Pads the 12-character header "W = 2, H = 1" with blanks to `length` characters, so length must
// be at least 12. At 1023 the values on the next line are read; at 1024 none are.
std::string longLine(std::size_t length) { return "W = 2, H = 1" + std::string(length - 12, ' '); }

// Values fill the top row first, left to right. A changed size zeroes the cells, while an
// unchanged size keeps the cells that no value reaches. A header that does not match still has its
// line skipped, and a header cut short sets only the parts before the cut. In
// "BlankBeforeCommaSetsWidthAlone" the width becomes 3 and the old height 2 stays, and in
// "NulEndsTheHeader" the width becomes 2 and the height stays 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reader,
    ::testing::Values(
        ReadCase{"CrLf", "000/000", "W = 3, H = 2\r\n1 0 0 \r\n0 1 1 \r\n", "100/011"},
        ReadCase{"LfOnly", "000/000", "W = 3, H = 2\n1 0 0 \n0 1 1 \n", "100/011"},
        ReadCase{"AllOnOneLine", "000/000", "W = 3, H = 2\r\n1 0 0 0 1 1", "100/011"},
        ReadCase{"NewSizeFromHeader", "00/00", "W = 3, H = 2\r\n1 1 1 1 1 1\r\n", "111/111"},
        ReadCase{"FewerValuesLeaveZerosInANewLattice", "11/11", "W = 3, H = 2\r\n1 1\r\n", "110/000"},
        ReadCase{"FewerValuesKeepCellsOfTheSameSize", "000/111", "W = 3, H = 2\r\n1 0 1 1 1\r\n", "101/111"},
        ReadCase{"ValuesBeyondTheLatticeIgnored", "000/000", "W = 3, H = 2\r\n1 1 1 0 0 0 1 1 1\r\n", "111/000"},
        ReadCase{"NonzeroIsOne", "0000/0000", "W = 4, H = 2\r\n5 -1 007 +3 0 00 -0 +0\r\n", "1111/0000"},
        ReadCase{"StopsAtTheFirstNonInteger", "000/111", "W = 3, H = 2\r\n1 0 x 1\r\n", "100/111"},
        ReadCase{"DecimalPointStopsAfterItsIntegerPart", "000/000", "W = 3, H = 2\r\n1.5 1 1\r\n", "100/000"},
        ReadCase{"DigitsFollowedByLetters", "000/000", "W = 3, H = 2\r\n12abc 1\r\n", "100/000"},
        ReadCase{"NumberBeyond32BitsStops", "000/000", "W = 3, H = 2\r\n1 2147483648 1\r\n", "100/000"},
        ReadCase{"Largest32BitNumbersRead", "000/000", "W = 3, H = 2\r\n2147483647 -2147483648 0 1\r\n", "110/100"},
        ReadCase{"HeaderWithoutBlanks", "0", "W=3,H=2\r\n1 1 1 1 1 1", "111/111"},
        ReadCase{"HeaderWithSignedNumbers", "0", "W =+3,H=  +2\r\n1 1 1 1 1 1", "111/111"},
        ReadCase{"HeaderWithMoreBlanksWherePatternAllows", "0", "W  =   3,   H   =   2\r\n1 1 1 1 1 1", "111/111"},
        ReadCase{"BlankBeforeCommaSetsWidthAlone", "00/00", "W = 3 , H = 1\r\n1 1 1 1 1 1", "111/111"},
        ReadCase{"HeaderEndingAfterWidth", "00/00", "W = 3\r\n1 1 1", "111/000"},
        ReadCase{"LowerCaseHeaderKeepsSizeButValuesStillRead", "00/00", "w = 3, H = 1\r\n1 1 1", "11/10"},
        ReadCase{"LeadingBlankHeaderKeepsSize", "00/00", " W = 3, H = 1\r\n1", "10/00"},
        ReadCase{"EmptyFile", "01/10", "", "01/10"},
        ReadCase{"TextAfterHeaderIgnored", "0", "W = 2, H = 1 trailing 1 1\r\n1 0", "10"},
        ReadCase{"ValuesOnTheHeaderLineNeverRead", "0", "W = 2, H = 1, 1 1\r\n0 1", "01"},
        ReadCase{"LongestHeaderLineReadWhole", "0", longLine(1023) + "\r\n1 1", "11"},
        ReadCase{"LongerHeaderLineReadsNoValue", "0", longLine(1024) + "\r\n1 1", "00"},
        ReadCase{"NulEndsTheHeader", "0", std::string("W = 2\0, H = 3\r\n1 1", 18), "11"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// Hands out its text a byte at a time, then fails as a file buffer does on a
// read error: by throwing.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::string text) : text_(std::move(text)) {}

protected:
    // Serves one byte per call, so the failure comes exactly after the given text. The istream
    // catches the throw and sets badbit, which the reader reports as ReadFailed.
    int_type underflow() override
    {
        if (next_ == text_.size())
            throw std::ios_base::failure("read error");
        // The window points into text_, which the buffer owns, so it stays valid while the stream
        // reads it.
        char* at = &text_[next_++];
        setg(at, at, at + 1);
        return traits_type::to_int_type(*at);
    }

private:
    std::string text_;
    std::size_t next_ = 0;
};

TEST_F(LatticeFile, ReadErrorStopsTheReadAndKeepsWhatWasRead)
{
    // A header cut after its width still sets the width, giving 2 x 2 from 3 x 2. A value that
    // ends with a blank is kept. A trailing "1" that might have had more digits is dropped, so
    // four values give 101/100 but three give 101/000.
    const struct {
        const char* name;
        const char* text;  // the bytes read before the error
        const char* after;
    } cases[] = {
        {"AtTheStart", "", "000/000"},
        {"InTheHeader", "W = 2, H", "00/00"},
        {"AfterAValue", "W = 3, H = 2\r\n1 0 1 1 ", "101/100"},
        {"InAValueThatMayGoOn", "W = 3, H = 2\r\n1 0 1 1", "101/000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lattice = latticeOf("000/000");
        FailingBuffer buffer(c.text);
        std::istream stream(&buffer);
        EXPECT_EQ(readLatticeFile(stream, lattice.cells, lattice.width, lattice.height), ReadResult::ReadFailed);
        EXPECT_EQ(rows(), c.after);
    }
}

TEST_F(LatticeFile, FilesThatOpenButCannotBeReadChangeNothing)
{
    // A folder opens as a file stream on Linux, and so does the memory of the
    // process, whose first bytes fail to read (an I/O error).
    for (const std::string& path : {folder.path().string(), std::string("/proc/self/mem")}) {
        SCOPED_TRACE(path);
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in.is_open());
        lattice = latticeOf("010/000");
        EXPECT_EQ(readLatticeFile(in, lattice.cells, lattice.width, lattice.height), ReadResult::ReadFailed);
        // Nothing is read, so the cells and the size stay as they were.
        EXPECT_EQ(rows(), "010/000");
    }
}

TEST_F(LatticeFile, RefusedHeaderSizesChangeNothingAndReadNoValue)
{
    // The value 4294967316 is 2^32 + 20, which cut to 32 bits would pass as 20, and the last width
    // does not fit in 64 bits.
    const char* refused[] = {
        "W = 0, H = 5\r\n1",       "W = 5, H = 0\r\n1",        "W = -3, H = 2\r\n1",
        "W = 131078, H = 1\r\n1",  "W = 4097, H = 4096\r\n1",  "W = 4294967316, H = 20\r\n1",
        "W = 99999999999999999999999, H = 1\r\n1",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        lattice = latticeOf("010/000");
        // Comparing the cell pointer shows the reader did not even reallocate the lattice.
        const Lattice before = lattice.cells;
        EXPECT_EQ(readText(text, lattice), ReadResult::SizeRefused);
        EXPECT_EQ(lattice.cells, before);
        EXPECT_EQ(rows(), "010/000");
    }
}

TEST_F(LatticeFile, FailedSaveLeavesTheOldFileAndNoTemporaryFile)
{
    const std::string existing = folder.file("keep.spn");
    writeBytes(existing, "old content");
    std::filesystem::create_directory(folder.file("folder.spn"));
    const std::string targets[] = {
        folder.file("missing/lattice.spn"),  // a folder that does not exist
        folder.file("folder.spn"),           // a target that is a folder
        existing + "/lattice.spn",           // a path whose parent is a file
    };
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(writeLatticeFile(target.c_str(), lattice.width, lattice.height, lattice.cells));
        // After each failed save the listing is unchanged, so no temporary file is left beside the
        // target.
        EXPECT_EQ(folder.listing(), "folder.spn;keep.spn;");
    }
    EXPECT_EQ(readBytes(existing), "old content");
    // The folder target is neither replaced nor given content.
    EXPECT_TRUE(std::filesystem::is_empty(folder.file("folder.spn")));
}

TEST_F(LatticeFile, SaveReplacesAnExistingFileWhole)
{
    const std::string path = folder.file("over.spn");
    writeBytes(path, std::string(5000, 'x'));
    lattice = latticeOf("1");
    ASSERT_TRUE(writeLatticeFile(path.c_str(), lattice.width, lattice.height, lattice.cells));
    // A 5000-byte file becomes exactly the short new content, with no tail of the old bytes left.
    EXPECT_EQ(readBytes(path), "W = 1, H = 1\r\n1 \r\n");
    EXPECT_EQ(folder.listing(), "over.spn;");
}

TEST_F(LatticeFile, NamesOfEveryLengthSave)
{
    // The file beside the target is never named longer than the target, so
    // even a name of the longest length a folder takes (255 bytes) saves.
    lattice = latticeOf("1");
    for (std::size_t length : {1, 2, 8, 9, 255}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'n');
        // The second save replaces the file the first made, and the listing still holds just that
        // one name.
        for (int save = 0; save < 2; ++save) {  // first a new file, then over it
            ASSERT_TRUE(writeLatticeFile(folder.file(name).c_str(), lattice.width, lattice.height, lattice.cells));
            EXPECT_EQ(readBytes(folder.file(name)), "W = 1, H = 1\r\n1 \r\n");
            EXPECT_EQ(folder.listing(), name + ";");
        }
        std::filesystem::remove(folder.file(name));
    }
}

TEST_F(LatticeFile, SaveRefusesAFileTheUserMayNotWrite)
{
    // A folder anyone may write, holding a read-only file; as root, the file is root's.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
    const std::string path = folder.file("read-only.spn");
    writeBytes(path, "old");
    ::chmod(path.c_str(), 0444);
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    const int written = exitCodeOfUnprivilegedChild(
        [&] { return writeLatticeFile(path.c_str(), lattice.width, lattice.height, lattice.cells) ? 1 : 0; });
    EXPECT_EQ(written, 0);
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(readBytes(path), "old");
    // The same inode, owner and 0444 mode show that the file was neither replaced nor rewritten.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode & 07777, 0444u);
    EXPECT_EQ(folder.listing(), "read-only.spn;");
}

TEST_F(LatticeFile, SaveInAFolderThatTakesNoNewFileOverwritesAFileTheUserMayWrite)
{
    // Nobody but root may make a file in the folder; the user may write one
    // file in it and not the other, as a direct write would find.
    const std::string path = folder.file("keep.spn");
    const std::string locked = folder.file("locked.spn");
    writeBytes(path, "old text, longer than the lattice that replaces it");
    writeBytes(locked, "old");
    ::chmod(path.c_str(), 0666);
    ::chmod(locked.c_str(), 0444);
    ::chmod(folder.path().c_str(), 0555);
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    lattice = latticeOf("1");

    const int written = exitCodeOfUnprivilegedChild([&] {
        const auto save = [&](const std::string& target) {
            return writeLatticeFile(target.c_str(), lattice.width, lattice.height, lattice.cells);
        };
        // Each save adds its own value to the exit code, so 1 means only the writable file was
        // saved.
        return (save(path) ? 1 : 0) + (save(locked) ? 2 : 0);
    });
    ::chmod(folder.path().c_str(), 0700);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(readBytes(path), "W = 1, H = 1\r\n1 \r\n");
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // The same inode shows the new bytes went into the existing file, since the folder takes no
    // new file.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(readBytes(locked), "old");
    EXPECT_EQ(folder.listing(), "keep.spn;locked.spn;");
}

TEST_F(LatticeFile, SaveKeepsTheOwnerGroupAndModeOfTheFileItReplaces)
{
    // Giving the file another owner needs root, so other users skip this test.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file of another owner";
    const std::string path = folder.file("theirs.spn");
    writeBytes(path, "old");
    ASSERT_EQ(::chown(path.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    lattice = latticeOf("1");
    ASSERT_TRUE(writeLatticeFile(path.c_str(), lattice.width, lattice.height, lattice.cells));
    EXPECT_EQ(readBytes(path), "W = 1, H = 1\r\n1 \r\n");
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, kUnprivilegedId);
    EXPECT_EQ(after.st_gid, kUnprivilegedId);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
}

TEST_F(LatticeFile, SaveThroughALinkWritesTheFileItLeadsTo)
{
    std::filesystem::create_directory(folder.file("real"));
    std::filesystem::create_symlink("real/lattice.spn", folder.file("link.spn"));
    lattice = latticeOf("1");
    for (int save = 0; save < 2; ++save) {  // first to a file not yet made, then over it
        ASSERT_TRUE(writeLatticeFile(folder.file("link.spn").c_str(), lattice.width, lattice.height, lattice.cells));
        // Both saves, first making the file and then replacing it, leave the link a link and put
        // the bytes in the file it points to.
        EXPECT_TRUE(std::filesystem::is_symlink(folder.file("link.spn")));
        EXPECT_EQ(readBytes(folder.file("real/lattice.spn")), "W = 1, H = 1\r\n1 \r\n");
    }
    // Only the link and the real folder are listed, so no temporary file stays beside the link.
    EXPECT_EQ(folder.listing(), "link.spn;real;");
}

}  // namespace
