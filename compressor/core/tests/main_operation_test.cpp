/*
 * Runs the whole command against fake handles and files, from the words on the command line to the
 * exit status, and compares the error text, the file contents and the memory left in use. The
 * fixture holds one pair of fakes that share their state: opening a file takes a handle, so handle
 * numbers can be predicted and a failure primed on one of them before the run. Tables of refused
 * and failed runs go through parameterized tests, while loops over several runs build a new pair
 * of fakes per case. Priming, clock settings and terminal marks have to come before the run they
 * concern.
 */
#include "main_operation.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "expected_texts.h"
#include "fake_dos_files.h"
#include "fake_dos_handles.h"

namespace kwendar {
namespace {

using Words = std::vector<std::string>;

// abababab, stamped 14 March 1986 10:30:20, compressed.
const std::string kAbabCompressed("\x06\xFF\xCA\x53\x6E\x0C\x06\x20\x63\x10\x11\x03\x06\x30\x00",
                                  15);
// The two words of the stamp as they stand in the header above, low byte first: CA 53 is 0x53CA
// and 6E 0C is 0x0C6E. In 0x53CA the bit fields are 10 hours, 30 minutes and 10 two-second steps,
// thus 10:30:20; in 0x0C6E they are 6 years after 1980, month 3 and day 14.
constexpr DosTimeDate kMarch1986{0x53CA, 0x0C6E};

// GoogleTest builds a new fixture object for every test and every table row, so handles, files and
// error text start fresh and no test sees the leftovers of another. Within one test, however,
// several runs share them.
class MainOperationTest : public ::testing::Test {
 protected:
  // Three names with fixed roles: "in" is a plain input, "old" an existing output whose content
  // must survive a refused or failed run, and "sub" a directory, for paths and for opens that have
  // to fail.
  MainOperationTest() {
    files.add("in", "hello, hello, hello world");
    files.add("old", "keep me");
    files.addDirectory("sub");
  }

  int run(const Words& arguments) {
    // The fake collects the error text of all runs in one string, so the length before the run
    // marks where this run's part begins. Calling runKwendar directly on dos would leave the mark
    // at an earlier run, and messages() would return too much.
    errorsBefore_ = dos.errorText().size();
    return runKwendar(arguments, dos, files);
  }

  // What the last run wrote to standard error after the banner, which must come first; with
  // `banner` false (the POSIX form without -v), all of it, and the banner must not come.
  std::string messages(bool banner = true) const {
    // Before the first run() the mark is 0, so the text from the very start is returned.
    const std::string text = dos.errorText().substr(errorsBefore_);
    // Searching backwards from position 0 can match only at position 0, which makes this a test
    // for a prefix; a banner later in the text does not count.
    const bool begins = text.rfind(kBanner, 0) == 0;
    // A banner that is there against expectation, or absent against it, is not asserted here. It
    // puts a marker before the text instead, so the caller's comparison fails and its output shows
    // which of the two happened.
    if (begins != banner) return (begins ? "<banner> " : "<no banner> ") + text;
    return banner ? text.substr(kBanner.size()) : text;
  }

  // What went to standard output, which the run may have closed.
  std::string standardOutput() const {
    return std::string(standardOutput_->bytes.begin(), standardOutput_->bytes.end());
  }

  // The order of the members matters: they are initialised as declared, and both files and
  // standardOutput_ are built from dos, so dos has to come first.
  FakeDosHandles dos;
  FakeDosFiles files{dos};

 private:
  // Taken when the fixture is built, before a run can close the handle. The shared pointer keeps
  // the written bytes readable afterwards.
  std::shared_ptr<FakeDosHandles::File> standardOutput_ = dos.file(kStandardOutput);
  std::size_t errorsBefore_ = 0;
};

struct RefusalCase {
  Words arguments;
  std::string messages;
  int status;
  // "<missing>" is what content() gives for a name that does not exist, which differs from an
  // empty file's "".
  std::string out;     // the content of "out" afterwards
  bool banner = true;  // false: the POSIX form, silent but for errors
};

// The command line names the case, in messages and in the test's name.
void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << "kwendar";
  for (const std::string& word : c.arguments)
    *out << ' ' << word;
}

// The fixture comes from one base and the table row from the other, so the test body can use run()
// and GetParam() together.
class RefusalTest : public MainOperationTest, public ::testing::WithParamInterface<RefusalCase> {};

// As typed at a terminal, where no words at all ask for the usage.
TEST_P(RefusalTest, MessagesStatusAndWhatIsLeftBehind) {
  const RefusalCase& c = GetParam();
  dos.file(kStandardInput)->terminal = true;
  EXPECT_EQ(run(c.arguments), c.status);
  EXPECT_EQ(messages(c.banner), c.messages);
  EXPECT_EQ(files.content("out"), c.out);
  EXPECT_EQ(files.content("old"), "keep me");
  EXPECT_EQ(files.content("in"), "hello, hello, hello world");
  // Refusals come at different depths, some before a file is opened and some after the output was
  // created. Whichever way the run ends, the memory it obtained has to be given back.
  EXPECT_EQ(dos.blocksInUse(), 0);
}

// Rows that differ in one word show which check wins: /h after two names gives the usage, but with
// a third name the count of names is refused first. In the DOS form a slash begins a flag even
// inside a word, and one letter after it is reported: "/tmp/out" gives t and o, while "/home/out"
// gives only o because h is a known flag. Reading goes on after an illegal flag, so several are
// listed in one run, and in "-xv" the v still brings the banner.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusalTest,
    ::testing::Values(
        RefusalCase{{}, kUsage, 0, "<missing>"}, RefusalCase{{"?"}, kUsage, 0, "<missing>"},
        RefusalCase{{"in", "out", "/h"}, kUsage, 0, "<missing>"},
        RefusalCase{{"in", "out", "c", "/h"}, "Must have two file names\n", 2, "<missing>"},
        RefusalCase{{"in"}, "Must have two file names\n", 2, "<missing>"},
        // One name in the POSIX form names the output after it, when it can.
        RefusalCase{{"-d", "in"},
                    "Cannot name the restored file: in does not end in .kwz\n",
                    2,
                    "<missing>",
                    false},
        RefusalCase{{"-vd", "in"},
                    "Cannot name the restored file: in does not end in .kwz\n",
                    2,
                    "<missing>"},
        RefusalCase{{"-c", "in", "out"},
                    "With -c or -t the one file name is the input\n",
                    2,
                    "<missing>",
                    false},
        RefusalCase{{"-t", "in", "out"},
                    "With -c or -t the one file name is the input\n",
                    2,
                    "<missing>",
                    false},
        RefusalCase{{"none", "out"},
                    "Cannot open none for binary read\nNo such file or directory\n",
                    1,
                    "<missing>"},
        RefusalCase{
            {"sub", "out"}, "Cannot open sub for binary read\nIs a directory\n", 1, "<missing>"},
        RefusalCase{
            {"in", "old"}, "Output file exists, specify /r (for replace)\n", 1, "<missing>"},
        RefusalCase{{"-e", "in", "old"},
                    "Output file exists, specify -r (for replace)\n",
                    1,
                    "<missing>",
                    false},
        RefusalCase{{"-e", "none", "out"},
                    "Cannot open none for binary read\nNo such file or directory\n",
                    1,
                    "<missing>",
                    false},
        RefusalCase{{"-e", "in", "out", "c"}, "Must have two file names\n", 2, "<missing>", false},
        RefusalCase{{"in", "nodir\\out"},
                    "Cannot create nodir\\out for binary write\nNo such file or directory\n",
                    2,
                    "<missing>"},
        RefusalCase{{"in", "sub", "/r"},
                    "Cannot create sub for binary write\nIs a directory\n",
                    2,
                    "<missing>"},
        // The output this run created is of no use once the run has failed.
        RefusalCase{
            {"in", "out", "/e", "/d"}, "Both encode and decode specified.\n", 1, "<missing>"},
        // An illegal flag stops everything, even help, before anything is opened.
        RefusalCase{{"in", "out", "/u", "/x"}, "Illegal flag x \n" + kDosFlagHint, 2, "<missing>"},
        RefusalCase{{"in", "/tmp/out"},
                    "Illegal flag t \nIllegal flag o \n" + kDosFlagHint,
                    2,
                    "<missing>"},
        RefusalCase{{"in", "/home/out"}, "Illegal flag o \n" + kDosFlagHint, 2, "<missing>"},
        RefusalCase{{"in", "out/"}, "Illegal flag / \n" + kDosFlagHint, 2, "<missing>"},
        RefusalCase{{"in", "out", "/\xC3\xA9", "/q"},
                    "Illegal flag \xC3\xA9 \nIllegal flag q \n" + kDosFlagHint,
                    2,
                    "<missing>"},
        RefusalCase{
            {"-ex", "in", "out"}, "Illegal flag x \n" + kPosixFlagHint, 2, "<missing>", false},
        RefusalCase{{"-xv", "in", "out"}, "Illegal flag x \n" + kPosixFlagHint, 2, "<missing>"},
        RefusalCase{{"in", "out", "/v"}, "Illegal flag v \n" + kDosFlagHint, 2, "<missing>"},
        RefusalCase{{"--bogus", "--version"},
                    "Illegal flag --bogus \n" + kPosixFlagHint,
                    2,
                    "<missing>",
                    false}));

// In the POSIX form the usage text and the version are what was asked for: they go to
// standard output, and nothing to standard error.
TEST_F(MainOperationTest, PosixHelpAndVersionGoToStandardOutput) {
  // Help and version win over file names and other options standing beside them, so no output file
  // is named in these rows and "in" need not exist.
  const struct {
    Words arguments;
    std::string output;
  } cases[] = {
      {{"--help"}, kBanner + kUsage + kPosixUsage},
      {{"-h", "in", "out"}, kBanner + kUsage + kPosixUsage},
      {{"-es", "--help"}, kBanner + kUsage + kPosixUsage},
      {{"--version"}, kBanner},
      {{"--version", "in"}, kBanner},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    FakeDosHandles handles;
    FakeDosFiles names(handles);
    EXPECT_EQ(runKwendar(c.arguments, handles, names), 0);
    const auto out = handles.file(kStandardOutput);
    EXPECT_EQ(std::string(out->bytes.begin(), out->bytes.end()), c.output);
    EXPECT_EQ(handles.errorText(), "");
  }
  // Once standard output itself refuses the text, the run has to say so on standard error and end
  // with 1, not pass for a success. The whole error text can be compared because this is the first
  // run on the fixture's own handles.
  dos.failWrite(kStandardOutput, 1);
  EXPECT_EQ(run({"--version"}), 1);
  EXPECT_EQ(dos.errorText(), "Cannot write to standard output\nNo space left on device\n");
}

TEST_F(MainOperationTest, TooManyArgumentsAreRefusedBeforeTheBanner) {
  // One word above the limit. The text is compared whole, without messages(), because this refusal
  // comes before the banner is written.
  EXPECT_EQ(run(Words(31, "/e")), 130);
  EXPECT_EQ(dos.errorText(), "\nTOO MANY ARGS");
  EXPECT_EQ(run(Words(30, "/e")), 2);  // thirty are still read
}

TEST_F(MainOperationTest, InsufficientStorageGivesBackWhatWasObtained) {
  // Makes the first, second and third request for memory fail in turn. A failure at the third
  // leaves two earlier blocks to release, which the count of blocks at the end checks; at the
  // first there is nothing to give back. New fakes per round keep the counts apart.
  for (int call = 1; call <= 3; ++call) {
    SCOPED_TRACE(call);
    FakeDosHandles handles;
    FakeDosFiles names(handles);
    names.add("in", "data");
    handles.failMemory(call);
    EXPECT_EQ(runKwendar({"in", "out", "/e"}, handles, names), 1);
    EXPECT_EQ(handles.errorText(), kBanner + "Insufficient storage available\n");
    EXPECT_EQ(handles.blocksInUse(), 0);
  }
}

TEST_F(MainOperationTest, AFailedFirstReadIsReported) {
  dos.failRead(3, 1);  // the input opens as the lowest free handle
  // No direction flag is given, so the start of the input is read to choose the direction, and
  // this message belongs to that read. With /e the same failure of the first read is reported as
  // I/O error 101, as a later test shows.
  EXPECT_EQ(run({"in", "out"}), 1);
  EXPECT_EQ(messages(), "Error reading input\nInput/output error\n");
}

TEST_F(MainOperationTest, TheFirstSixBytesChooseTheDirection) {
  struct Case {
    std::string input;
    Words flags;
    std::string messages;
    int status;
  };
  // The rows stand on both sides of the limit: five bytes with the right signature are too few for
  // a header and are compressed, and six bytes with FE in place of FF are compressed as well. A
  // direction flag switches the choice off, and with it the line that tells the choice: /e
  // compresses data that is already compressed, and /d refuses plain text.
  const Case cases[] = {
      {"", {}, "Compressing . . . .\n", 0},
      {std::string("\x06\xFF", 2), {}, "Compressing . . . .\n", 0},
      {std::string("\x06\xFF\x00\x00\x00", 5), {}, "Compressing . . . .\n", 0},
      {std::string("\x06\xFE\x00\x00\x00\x00", 6), {}, "Compressing . . . .\n", 0},
      {kAbabCompressed, {}, "Decompressing . . .\n", 0},
      {kAbabCompressed, {"/e"}, "", 0},
      {"abababab", {"/d"}, "This file was not encoded by KWENDAR\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input) + ::testing::PrintToString(c.flags));
    FakeDosHandles handles;
    FakeDosFiles names(handles);
    names.add("x", c.input);
    Words arguments = {"x", "y"};
    arguments.insert(arguments.end(), c.flags.begin(), c.flags.end());
    EXPECT_EQ(runKwendar(arguments, handles, names), c.status);
    EXPECT_EQ(handles.errorText(), kBanner + c.messages);
  }
}

TEST_F(MainOperationTest, BytesReadAheadReachTheCoderInBothDirections) {
  // The stamp of the input goes into the header of the compressed file, so it has to be set for
  // the exact comparison with kAbabCompressed.
  files.add("text", "abababab")->stamp = kMarch1986;
  EXPECT_EQ(run({"text", "packed"}), 0);
  EXPECT_EQ(files.content("packed"), kAbabCompressed);
  // Neither run names a direction, so in both the first bytes were already consumed for the choice
  // before the coder starts. If they were not handed on, the packed text would lack its beginning
  // and the restored one its header.
  EXPECT_EQ(run({"packed", "restored"}), 0);
  EXPECT_EQ(files.content("restored"), "abababab");
  // The restored file takes its date and time from the header, not from the clock or from the
  // packed file.
  EXPECT_EQ(files.find("restored")->stamp.date, kMarch1986.date);
  EXPECT_EQ(files.find("restored")->stamp.time, kMarch1986.time);
}

TEST_F(MainOperationTest, ReplacementGoesThroughAFreeTemporaryName) {
  files.add("sub/old", "keep me");
  // Occupies the first temporary name in the directory of the output. The run has to step on to
  // KWENDAR1.TMP and leave this file as it is.
  files.add("sub/KWENDAR.TMP", "someone else's");
  EXPECT_EQ(run({"in", "sub\\old", "/r", "/e"}), 0);
  EXPECT_EQ(messages(), "");
  EXPECT_EQ(files.created, "sub/KWENDAR1.TMP");
  EXPECT_EQ(files.content("sub/KWENDAR.TMP"), "someone else's");
  // The finished output was renamed over the old file, so nothing is left under the temporary
  // name.
  EXPECT_EQ(files.content("sub/KWENDAR1.TMP"), "<missing>");
  EXPECT_EQ(run({"sub\\old", "back"}), 0);
  EXPECT_EQ(files.content("back"), "hello, hello, hello world");
}

TEST_F(MainOperationTest, AFailedRenameNamesWhereTheOutputIsAndKeepsIt) {
  files.add("sub/KWENDAR.TMP", "someone else's");
  files.add("sub/old", "keep me");
  // The output is complete at this point and only the rename is refused. The temporary file then
  // holds the sole copy of the result, so it has to be kept and its name told, in the backslash
  // form the user typed.
  files.replacement = Replacement::NotRenamed;
  EXPECT_EQ(run({"in", "sub\\old", "/r"}), 1);
  EXPECT_EQ(messages(),
            "Compressing . . . .\nFinal rename of sub\\old failed.  Output is in "
            "sub\\KWENDAR1.TMP\nPermission denied\n");
  EXPECT_EQ(files.content("sub/old"), "keep me");
  EXPECT_EQ(files.content("sub/KWENDAR.TMP"), "someone else's");
  EXPECT_TRUE(files.kept);
  EXPECT_NE(files.content("sub/KWENDAR1.TMP"), "<missing>");
}

// A flush to disk that fails before the rename is a write error of the run's last output.
TEST_F(MainOperationTest, DataThatCannotReachTheDiskIsAWriteError) {
  files.add("packed", kAbabCompressed);
  // Unlike a refused rename, this leaves a temporary file that cannot be relied on, so it is
  // removed and the old output stays. The number follows the direction: 251 when compressing, 250
  // when decompressing.
  files.replacement = Replacement::NotWritten;
  EXPECT_EQ(run({"in", "old", "/r"}), 1);
  EXPECT_EQ(messages(),
            "Compressing . . . .\nI/O error 251 occured during processing\n"
            "No space left on device\n");
  EXPECT_EQ(run({"packed", "old", "/r", "/d"}), 1);
  EXPECT_EQ(messages(), "I/O error 250 occured during processing\nNo space left on device\n");
  EXPECT_EQ(files.content("old"), "keep me");
  EXPECT_EQ(files.content("KWENDAR.TMP"), "<missing>");
  EXPECT_TRUE(files.removed);
}

// One run that starts properly and then fails with status 1, with "packed" as its input.
struct FailedRunCase {
  const char* title;
  std::string input;  // the content of "packed"
  Words arguments;
  std::string messages;
  std::string out;     // the content of "out" afterwards ("<missing>": none)
  bool banner = true;  // false: the POSIX form, silent but for errors
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// the type. The title stands in for a dump of the input bytes.
void PrintTo(const FailedRunCase& c, std::ostream* out) {
  *out << c.title;
}

class FailedRunTest : public MainOperationTest,
                      public ::testing::WithParamInterface<FailedRunCase> {};

// A failed run removes its temporary file and a new output that received nothing; a new
// output that holds what could be decoded stays; an existing output is never touched.
TEST_P(FailedRunTest, RemovesOnlyWhatItCreatedAndHoldsNothingOfUse) {
  const FailedRunCase& c = GetParam();
  // Added here and not in the constructor, because the content differs from row to row.
  files.add("packed", c.input);
  EXPECT_EQ(run(c.arguments), 1);
  EXPECT_EQ(messages(c.banner), c.messages);
  EXPECT_EQ(files.content("out"), c.out);
  EXPECT_EQ(files.content("old"), "keep me");
  EXPECT_EQ(files.content("KWENDAR.TMP"), "<missing>");
  EXPECT_EQ(files.content("packed"), c.input);
  EXPECT_EQ(dos.blocksInUse(), 0);
}

// The cuts follow from the nine bytes after the header of kAbabCompressed, which hold the 12-bit
// codes 98, 99, 257, 259, 99 and 0, two codes to three bytes. Cut to 12 bytes, the first four
// codes remain: "a", "b", "ab" and "aba", together "abababa". Cut to 14 bytes, the fifth code is
// there in full, but its group of three bytes is not, so the result is the same. FF FF FF gives
// code 4095 before an entry has been made, so nothing is decoded and no new file stays.
INSTANTIATE_TEST_SUITE_P(
    Table, FailedRunTest,
    ::testing::Values(FailedRunCase{"damaged data replacing a file",
                                    std::string("\x06\xFF\x00\x00\x00\x00\xFF\xFF\xFF", 9),
                                    {"packed", "old", "/r"},
                                    "Decompressing . . .\nInvalid compressed data\n",
                                    "<missing>"},
                      FailedRunCase{"data cut short replacing a file",
                                    kAbabCompressed.substr(0, 12),
                                    {"packed", "old", "/r"},
                                    "Decompressing . . .\nCompressed data ends early\n",
                                    "<missing>"},
                      FailedRunCase{"data cut short into a new file keeps what it holds",
                                    kAbabCompressed.substr(0, 12),
                                    {"packed", "out"},
                                    "Decompressing . . .\nCompressed data ends early\n",
                                    "abababa"},
                      FailedRunCase{"a cut group is no data",
                                    kAbabCompressed.substr(0, 14),
                                    {"-d", "packed", "out"},
                                    "Compressed data ends early\n",
                                    "abababa",
                                    false},
                      FailedRunCase{"only the header into a new file",
                                    kAbabCompressed.substr(0, 6),
                                    {"packed", "out"},
                                    "Decompressing . . .\nCompressed data ends early\n",
                                    "<missing>"},
                      FailedRunCase{"not compressed into a new file",
                                    "abcdefgh",
                                    {"packed", "out", "/d"},
                                    "This file was not encoded by KWENDAR\n",
                                    "<missing>"},
                      FailedRunCase{"too short into a new file",
                                    "abc",
                                    {"-d", "packed", "out"},
                                    "input file must be at least 6 bytes long\n",
                                    "<missing>",
                                    false},
                      FailedRunCase{"damaged data, told with -v",
                                    std::string("\x06\xFF\x00\x00\x00\x00\xFF\xFF\xFF", 9),
                                    {"-v", "packed", "out"},
                                    "Decompressing . . .\nInvalid compressed data\n",
                                    "<missing>"}));

// A write that fails leaves no temporary file; a read that fails before anything was
// written leaves no new output.
TEST_F(MainOperationTest, ReadAndWriteFailuresRemoveWhatTheRunCreated) {
  dos.failWrite(4, 1);  // the temporary file opens as the lowest free handle after the input
  EXPECT_EQ(run({"in", "old", "/r", "/e"}), 1);
  EXPECT_EQ(messages(), "I/O error 251 occured during processing\nNo space left on device\n");
  EXPECT_EQ(files.content("KWENDAR.TMP"), "<missing>");
  EXPECT_EQ(files.content("old"), "keep me");

  // A new pair of fakes, so that the write failure primed above plays no part and the input opens
  // as handle 3 again.
  FakeDosHandles handles;
  FakeDosFiles names(handles);
  names.add("in", "data");
  handles.failRead(3, 1);
  EXPECT_EQ(runKwendar({"in", "out", "/e"}, handles, names), 1);
  EXPECT_EQ(handles.errorText(),
            kBanner + "I/O error 101 occured during processing\nInput/output error\n");
  EXPECT_EQ(names.content("out"), "<missing>");
}

TEST_F(MainOperationTest, CompressesAFileInPlace) {
  // Input and output are the same name, which works because the result goes to a temporary file
  // first and takes the name at the end. /e is given here; the second run has no direction and has
  // to recognise the compressed file by itself.
  EXPECT_EQ(run({"in", "in", "/r", "/e"}), 0);
  EXPECT_EQ(run({"in", "in", "/r"}), 0);
  EXPECT_EQ(messages(), "Decompressing . . .\n");
  EXPECT_EQ(files.content("in"), "hello, hello, hello world");
  EXPECT_EQ(files.content("KWENDAR.TMP"), "<missing>");
}

TEST_F(MainOperationTest, DevicesAndColonNamesAreWrittenDirectly) {
  // An output that exists but is no regular file needs no /r and gets no temporary file: the bytes
  // go straight into it. The empty files.created shows that no name was created for it.
  const auto printer = files.add("lp", "", /*regular=*/false);
  EXPECT_EQ(run({"in", "lp", "/e"}), 0);
  EXPECT_EQ(messages(), "");
  EXPECT_FALSE(printer->bytes.empty());
  EXPECT_EQ(files.created, "");
  // The colon alone decides here, as no such name was added beforehand.
  EXPECT_EQ(run({"in", "PRN:", "/e"}), 0);
  EXPECT_EQ(files.created, "");
  EXPECT_EQ(files.content("PRN:").substr(0, 2), "\x06\xFF");
}

TEST_F(MainOperationTest, FiltersStandardInputToStandardOutput) {
  dos.file(kStandardInput)->bytes.assign({'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b'});
  const auto out = dos.file(kStandardOutput);
  EXPECT_EQ(run({"/f"}), 0);
  EXPECT_EQ(messages(), "Compressing . . . .\n");
  // The first six bytes are left out because standard input has no file stamp to match the one in
  // kAbabCompressed; the codes after them have to be the same.
  EXPECT_EQ(std::string(out->bytes.begin(), out->bytes.end()).substr(6), kAbabCompressed.substr(6));

  FakeDosHandles handles;
  FakeDosFiles names(handles);
  names.add("packed", kAbabCompressed);
  const auto restored = handles.file(kStandardOutput);
  // The flag is accepted in upper case too. The one name is the input, the restored text goes to
  // standard output, and the direction comes from the signature.
  EXPECT_EQ(runKwendar({"packed", "/F"}, handles, names), 0);
  EXPECT_EQ(std::string(restored->bytes.begin(), restored->bytes.end()), "abababab");
  EXPECT_EQ(names.created, "");
}

TEST_F(MainOperationTest, ANewOutputIsKeptOnceTheRunIsOver) {
  EXPECT_EQ(run({"in", "new", "/e"}), 0);
  // A name that does not exist yet is created directly, without a temporary file. The kept mark is
  // what separates it from a new output that a failed run removes.
  EXPECT_EQ(files.created, "new");
  EXPECT_TRUE(files.kept);
}

TEST_F(MainOperationTest, ADashIsStandardInputOrOutputOnlyInThePosixForm) {
  files.add("text", "abababab")->stamp = kMarch1986;
  EXPECT_EQ(run({"-e", "text", "-"}), 0);
  // The header is compared as well here, because the input is a named file whose stamp is known.
  EXPECT_EQ(standardOutput(), kAbabCompressed);
  EXPECT_EQ(files.content("-"), "<missing>");

  FakeDosHandles handles;
  FakeDosFiles names(handles);
  handles.file(kStandardInput)->bytes.assign(kAbabCompressed.begin(), kAbabCompressed.end());
  EXPECT_EQ(runKwendar({"-d", "-", "restored"}, handles, names), 0);
  EXPECT_EQ(names.content("restored"), "abababab");

  // In the DOS form it is a file like any other.
  files.add("-", "abababab")->stamp = kMarch1986;
  // The dash comes first, yet the flag is written with a slash, so this is the DOS form and "-" is
  // looked up among the files.
  EXPECT_EQ(run({"-", "packed", "/e"}), 0);
  EXPECT_EQ(files.content("packed"), kAbabCompressed);
}

struct ProgressCase {
  Words arguments;
  bool terminal;  // standard error is a terminal
  bool shown;
  bool banner = false;  // the DOS form
};

void PrintTo(const ProgressCase& c, std::ostream* out) {
  *out << "kwendar";
  for (const std::string& word : c.arguments)
    *out << ' ' << word;
  *out << (c.terminal ? " on a terminal" : " into a file");
}

class ProgressTest : public MainOperationTest,
                     public ::testing::WithParamInterface<ProgressCase> {};

// A run that lasts long enough shows how far it is, percent by percent, and erases the line
// at the end; the DOS form, -q, -n and a standard error that is no terminal show nothing.
TEST_P(ProgressTest, ShowsThePercentageReadOnlyWhereAsked) {
  const ProgressCase& c = GetParam();
  std::string text;
  // Builds at least 200000 bytes that are the same in each run of the test. The numbers jump about
  // (0, 7919, 5831 and so on), so the input does not shrink to a few long phrases.
  for (int line = 0; text.size() < 200000; ++line)
    text += "line " + std::to_string(line * 7919 % 10007) + "\n";
  files.add("big", text);
  dos.file(kStandardError)->terminal = c.terminal;
  dos.setClock(0, 40);  // each look at the clock finds it 40 ms later
  EXPECT_EQ(run(c.arguments), 0);
  const std::string shown = messages(c.banner);
  if (!c.shown) {
    // A carriage return marks a progress line, so its absence is enough to show that none was
    // written.
    EXPECT_EQ(shown.find('\r'), std::string::npos) << ::testing::PrintToString(shown);
    return;
  }
  // One or more percentages, each a return, three places and the sign, as in "  7%" or "100%";
  // then four blanks between two returns, which wipe exactly those four places.
  const std::regex line("(\r[ 0-9]{2}[0-9]%)+\r    \r");
  EXPECT_TRUE(std::regex_match(shown, line)) << ::testing::PrintToString(shown);
  int last = -1;
  for (std::size_t at = shown.find('%'); at != std::string::npos; at = shown.find('%', at + 1)) {
    // Takes the three places before the sign; the conversion skips leading blanks, so "  7" gives
    // 7.
    const int percent = std::stoi(shown.substr(at - 3, 3));
    // Strictly greater, so writing the same percentage twice is a failure too. Starting from -1
    // lets 0% pass as the first.
    EXPECT_GT(percent, last);
    last = percent;
  }
  EXPECT_LE(last, 100);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressTest,
                         ::testing::Values(ProgressCase{{"-e", "big", "out"}, true, true},
                                           ProgressCase{{"-e", "big", "out"}, false, false},
                                           ProgressCase{{"-eq", "big", "out"}, true, false},
                                           ProgressCase{{"big", "out", "/e"}, true, false, true}));

// A filter without names is a part of a pipeline (tar -I runs kwendar -d so) and shows no
// line; the same run with "-" for its names is asked for by a person, and shows it.
TEST_F(MainOperationTest, AFilterWithoutNamesShowsNoProgress) {
  const struct {
    Words arguments;
    bool shown;
  } cases[] = {{{"-e"}, false}, {{"-f"}, false}, {{"-e", "-", "-"}, true}, {{"-ef", "-"}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    FakeDosHandles handles;
    FakeDosFiles names(handles);
    handles.file(kStandardInput)->bytes.assign(100000, 'x');
    handles.file(kStandardError)->terminal = true;
    handles.setClock(0, 1000);
    EXPECT_EQ(runKwendar(c.arguments, handles, names), 0);
    // The line is recognised by " bytes" here: the input is standard input, and the progress shown
    // for it counts bytes.
    EXPECT_EQ(handles.errorText().find(" bytes") != std::string::npos, c.shown)
        << ::testing::PrintToString(handles.errorText());
  }
}

TEST_F(MainOperationTest, ProgressDigitsTakeThePlaceOfTheLine) {
  files.add("big", std::string(100000, 'x'));
  dos.file(kStandardError)->terminal = true;
  dos.setClock(0, 1000);
  EXPECT_EQ(run({"-en", "big", "out"}), 0);
  EXPECT_EQ(messages(false).find('\r'), std::string::npos);
  // With -n single digits are written one after another and no return sends the cursor back, so
  // the text simply grows: the first ten are 0 to 9.
  EXPECT_EQ(messages(false).substr(0, 10), "0123456789");
}

// A pipeline (tar -I, a shell's "|") calls a compressor with no words and pipes on both
// sides: kwendar then compresses, whatever the input holds, and says nothing.
TEST_F(MainOperationTest, NoWordsBetweenPipesCompressSilently) {
  // The second input begins with the signature. It shows that the choice of direction by the first
  // bytes does not apply when there are no words.
  for (const std::string& input : {std::string("abababab"), kAbabCompressed}) {
    SCOPED_TRACE(::testing::PrintToString(input));
    FakeDosHandles handles;
    FakeDosFiles names(handles);
    handles.file(kStandardInput)->bytes.assign(input.begin(), input.end());
    handles.file(kStandardError)->terminal = true;  // no progress line even so
    handles.setClock(0, 1000);
    const auto out = handles.file(kStandardOutput);  // the run closes it
    EXPECT_EQ(runKwendar({}, handles, names), 0);
    EXPECT_EQ(handles.errorText(), "");
    const std::string packed(out->bytes.begin(), out->bytes.end());
    EXPECT_EQ(packed.substr(0, 2), "\x06\xFF");
    if (input == "abababab") {
      EXPECT_EQ(packed.substr(6), kAbabCompressed.substr(6));
    } else {
      // Restoring would give the 8 bytes of "abababab"; a result longer than the 15 bytes read
      // shows the other direction.
      EXPECT_GT(packed.size(), input.size());  // compressed again, not restored
    }
    EXPECT_EQ(names.created, "");
  }
}

// A person at a terminal, on either side, still gets the usage, and nothing is read.
TEST_F(MainOperationTest, NoWordsAtATerminalShowTheUsage) {
  // Neither side being a terminal is the pipeline case of the test before, so it is absent here.
  const struct {
    bool input;
    bool output;
  } terminals[] = {{true, false}, {false, true}, {true, true}};
  for (const auto& t : terminals) {
    SCOPED_TRACE(std::string(t.input ? "input" : "") + (t.output ? " output" : ""));
    FakeDosHandles handles;
    FakeDosFiles names(handles);
    // Bytes are ready to be read, so the count of 0 read calls at the end means that the run left
    // them alone, not that there were none.
    handles.file(kStandardInput)->bytes.assign({'a', 'b'});
    handles.file(kStandardInput)->terminal = t.input;
    handles.file(kStandardOutput)->terminal = t.output;
    EXPECT_EQ(runKwendar({}, handles, names), 0);
    EXPECT_EQ(handles.errorText(), kBanner + kUsage);
    EXPECT_TRUE(handles.file(kStandardOutput)->bytes.empty());
    EXPECT_EQ(handles.readCalls(kStandardInput), 0);
  }
}

// The POSIX form filters standard input when no names follow the options, and tells what it
// does only when -v or -s asks; errors are written either way.
TEST_F(MainOperationTest, ThePosixFormIsASilentFilterUnlessAsked) {
  const std::string plain = "abababab";
  const std::string bad = "abcdefgh";
  // With -v the direction is told only when the run chose it: "-v" prints the Compressing or
  // Decompressing line, "-dv" just the counts. The ratio is output divided by input: 15 / 8 =
  // 1.875 one way and 8 / 15 = 0.533333 the other. The row cut to 12 bytes ends with 1, but the
  // seven bytes decoded by then have already gone out.
  const struct {
    Words arguments;
    std::string input;
    std::string errors;
    int status;
    std::string output;  // after the header's stamp, for compressed output
  } cases[] = {
      {{"-d"}, kAbabCompressed, "", 0, plain},
      {{"-q"}, kAbabCompressed, "", 0, plain},
      {{"-e"}, plain, "", 0, kAbabCompressed.substr(6)},
      {{"-f"}, plain, "", 0, kAbabCompressed.substr(6)},
      {{"--"}, plain, "", 0, kAbabCompressed.substr(6)},
      {{"-e", "-", "-"}, plain, "", 0, kAbabCompressed.substr(6)},
      {{"-s"}, plain, "Input = 8, Output = 15, Ratio = 1.875000\n", 0, kAbabCompressed.substr(6)},
      {{"-v"},
       plain,
       kBanner + "Compressing . . . .\nInput = 8, Output = 15, Ratio = 1.875000\n",
       0,
       kAbabCompressed.substr(6)},
      {{"-v"},
       kAbabCompressed,
       kBanner + "Decompressing . . .\nInput = 15, Output = 8, Ratio = 0.533333\n",
       0,
       plain},
      {{"-dv"}, kAbabCompressed, kBanner + "Input = 15, Output = 8, Ratio = 0.533333\n", 0, plain},
      {{"-d"}, bad, "This file was not encoded by KWENDAR\n", 1, ""},
      {{"-d"}, kAbabCompressed.substr(0, 12), "Compressed data ends early\n", 1, "abababa"},
      {{"-ed"}, plain, "Both encode and decode specified.\n", 1, ""},
      {{"-vd"}, bad, kBanner + "This file was not encoded by KWENDAR\n", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments) + " < " + ::testing::PrintToString(c.input));
    FakeDosHandles handles;
    FakeDosFiles names(handles);
    handles.file(kStandardInput)->bytes.assign(c.input.begin(), c.input.end());
    const auto out = handles.file(kStandardOutput);  // the run closes it
    EXPECT_EQ(runKwendar(c.arguments, handles, names), c.status);
    EXPECT_EQ(handles.errorText(), c.errors);
    std::string output(out->bytes.begin(), out->bytes.end());
    // Drops the six header bytes from compressed output, since its stamp is not fixed for standard
    // input. Restored text does not begin with the signature and is compared whole.
    if (output.starts_with("\x06\xFF")) output.erase(0, 6);
    EXPECT_EQ(output, c.output);
    EXPECT_EQ(names.created, "");
  }
}

}  // namespace
}  // namespace kwendar
