// The built kwendar on real files in a fresh directory: messages, statuses, files left behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "expected_texts.h"
#include "files.h"
#include "program_run.h"
#include "scratch_directory.h"
#include "tmux_terminal.h"

namespace kwendar {
namespace {

namespace fs = std::filesystem;
using dostest::Launch;
using dostest::Program;
using dostest::ProgramRun;
using dostest::readFile;
using dostest::writeFile;
using Words = std::vector<std::string>;

// Far smaller than a pipe's buffer, so the tests can write it to a named pipe in one call that
// doesn't block.
const std::string kText = "It was the best of times, it was the worst of times; it was the best.\n";

// Text of a few hundred kilobytes that compresses, but not to nothing.
std::string longText() {
  std::string text;
  // The fixed seed and wrapping unsigned arithmetic give the same text on every call, so a test
  // can call this again to get the expected content instead of keeping a copy.
  unsigned seed = 12345;
  // Stops after the first whole line that reaches 400000 bytes, so the result is a little longer
  // than that and ends in a newline.
  while (text.size() < 400000) {
    seed = seed * 1103515245 + 12345;
    text += "line " + std::to_string(seed % 5000) + " of the sample, word " +
            std::to_string((seed >> 8) % 97) + "\n";
  }
  return text;
}

// Takes the month as 1 to 12: March 1986 becomes tm_mon 2 and tm_year 86. timegm reads the fields
// as UTC whatever the zone of the test process, which mktime would not.
time_t utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return timegm(&t);
}

// Sets the access and the modification time, both to whole seconds. A failed ASSERT here returns
// only from this helper; the calling test is marked as failed but goes on.
void setModified(const std::string& path, time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Gives -1 for a file that can't be examined, so a missing output fails the comparison with an
// expected time instead of stopping the test.
time_t modified(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_mtime : -1;
}

// Opens the writing end of a named pipe that the program reads, once it has opened it.
int openPipeForWriting(const std::string& path) {
  // A non-blocking open for writing fails as long as nobody has the pipe open for reading, so
  // retrying it shows when the program has arrived. A blocking open would hang the test if the
  // program never came. O_CLOEXEC keeps the descriptor out of programs started later, which would
  // otherwise hold the pipe open and keep its reader from seeing the end.
  int fd = -1;
  dostest::waitFor([&] {
    fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return fd >= 0;
  });
  // Back to blocking mode, so that a write to a full pipe waits instead of failing or writing only
  // a part.
  if (fd >= 0) fcntl(fd, F_SETFL, 0);
  return fd;
}

// Each test runs on its own fixture object and so in its own directory, which starts with a text
// "in", a file "old" that a run may be asked to replace, and a folder "sub". Tests mostly give the
// program bare names, resolved in its working directory, and use at() for their own access to the
// same files.
class KwendarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(directory_.empty());
    ASSERT_TRUE(writeFile(at("in"), kText));
    ASSERT_TRUE(writeFile(at("old"), "keep me"));
    ASSERT_TRUE(fs::create_directory(at("sub")));
  }

  std::string at(const std::string& name) const { return scratch_ / name; }

  // In the scratch directory, in UTC so that the time stamps are exact.
  Launch launch(Words arguments) const {
    return {.program = KWENDAR_PROGRAM,
            .arguments = std::move(arguments),
            .directory = directory_,
            .environment = {"TZ=UTC"}};
  }
  // Runs the program to its end with the given standard input. Tests that need another standard
  // input or output, or a limit, change a Launch themselves; those that must act while the program
  // runs use Program.
  ProgramRun run(Words arguments, std::string input = "") const {
    Launch l = launch(std::move(arguments));
    l.input = std::move(input);
    return dostest::runProgram(l);
  }

  // Every file of the directory tree with its content.
  std::map<std::string, std::string> snapshot() const {
    // A sorted map, so two snapshots compare equal whatever order the directory is listed in.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(directory_)) {
      const std::string name = fs::relative(entry.path(), directory_).string();
      // Only regular files are read; folders get a marker, as does a named pipe, where reading
      // could block for good.
      files[name] = entry.is_regular_file() ? readFile(entry.path().string()) : "<not a file>";
    }
    return files;
  }

  std::vector<std::string> temporaryFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(directory_)) {
      const std::string name = entry.path().filename().string();
      // True for names that begin with KWENDAR, in subfolders too, since a run's temporary file
      // need not be called exactly KWENDAR.TMP.
      if (name.rfind("KWENDAR", 0) == 0) names.push_back(name);
    }
    return names;
  }

  dostest::ScratchDirectory scratch_{"kwendar-e2e"};
  // Refers into scratch_, so it has to be declared after it: members are initialised in the order
  // of declaration.
  const std::string& directory_ = scratch_.path();
};

// The expected texts are complete: errors is all of standard error and output all of standard
// output, which most cases leave empty by default.
struct MessageCase {
  Words arguments;
  std::string errors;
  int status;
  std::string output = "";
};

// The command line names the case, in messages and in the test's name.
void PrintTo(const MessageCase& c, std::ostream* out) {
  *out << "kwendar";
  for (const std::string& word : c.arguments)
    *out << ' ' << word;
}

class MessageTest : public KwendarTest, public ::testing::WithParamInterface<MessageCase> {};

// The snapshots cover names and contents of the whole tree, so a refused run that leaves an empty
// output, a temporary file or a changed "old" fails here even if its message is right.
TEST_P(MessageTest, WritesExactlyThisAndChangesNothing) {
  const auto before = snapshot();
  const ProgramRun result = run(GetParam().arguments);
  EXPECT_EQ(result.status, GetParam().status);
  EXPECT_EQ(result.errors, GetParam().errors);
  EXPECT_EQ(result.output, GetParam().output);
  EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, MessageTest,
    ::testing::Values(
        MessageCase{{"?"}, kBanner + kUsage, 0},
        MessageCase{{"in", "out", "/H"}, kBanner + kUsage, 0},
        MessageCase{{"in", "out", "c", "/h"}, kBanner + "Must have two file names\n", 2},
        // The POSIX form writes its errors without the banner, unless -v asks for it.
        MessageCase{{"-d", "in"}, "Cannot name the restored file: in does not end in .kwz\n", 2},
        MessageCase{
            {"-vd", "in"}, kBanner + "Cannot name the restored file: in does not end in .kwz\n", 2},
        MessageCase{{"missing", "out"},
                    kBanner + "Cannot open missing for binary read\nNo such file or directory\n",
                    1},
        MessageCase{
            {"sub", "out"}, kBanner + "Cannot open sub for binary read\nIs a directory\n", 1},
        MessageCase{{"in", "old"}, kBanner + "Output file exists, specify /r (for replace)\n", 1},
        MessageCase{{"-e", "in", "old"}, "Output file exists, specify -r (for replace)\n", 1},
        MessageCase{{"-d", "missing", "out"},
                    "Cannot open missing for binary read\nNo such file or directory\n",
                    1},
        MessageCase{{"in", "sub", "/r"},
                    kBanner + "Cannot create sub for binary write\nIs a directory\n",
                    2},
        MessageCase{
            {"in", "nodir\\out"},
            kBanner + "Cannot create nodir\\out for binary write\nNo such file or directory\n",
            2},
        // Illegal flags stop the program before it opens anything.
        MessageCase{{"in", "/x"}, kBanner + "Illegal flag x \n" + kDosFlagHint, 2},
        MessageCase{
            {"in", "/tmp/x.kwz"}, kBanner + "Illegal flag t \nIllegal flag x \n" + kDosFlagHint, 2},
        MessageCase{{"in", "/home/x"}, kBanner + "Illegal flag x \n" + kDosFlagHint, 2},
        MessageCase{
            {"in", "out", "/\xC3\xA9"}, kBanner + "Illegal flag \xC3\xA9 \n" + kDosFlagHint, 2},
        MessageCase{
            {"-eq\xE2\x82\xAC", "in", "out"}, "Illegal flag \xE2\x82\xAC \n" + kPosixFlagHint, 2},
        MessageCase{{"in", "out", "/v"}, kBanner + "Illegal flag v \n" + kDosFlagHint, 2},
        // In the POSIX form help and the version are the output asked for.
        MessageCase{{"--version"}, "", 0, kBanner},
        MessageCase{{"--help"}, "", 0, kBanner + kUsage + kPosixUsage},
        MessageCase{{"-h", "in", "out"}, "", 0, kBanner + kUsage + kPosixUsage}));

// /dev/full opens normally but fails each write for lack of space. Help goes to standard output in
// the POSIX form, so the program has to notice that its own text was lost and not report success.
TEST_F(KwendarTest, HelpThatCannotBeWrittenIsAnError) {
  if (!dostest::isCharacterDevice("/dev/full")) GTEST_SKIP() << "/dev/full is not a device here";
  Launch l = launch({"--help"});
  l.outputPath = "/dev/full";
  const ProgramRun result = dostest::runProgram(l);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "Cannot write to standard output\nNo space left on device\n");
}

TEST_F(KwendarTest, TooManyArgumentsComeBeforeTheBanner) {
  // 31 copies of one flag. The expected text has no banner and no final newline, and the status
  // differs from the 2 of other usage errors.
  const ProgramRun result = run(Words(31, "/e"));
  EXPECT_EQ(result.status, 130);
  EXPECT_EQ(result.errors, "\nTOO MANY ARGS");
}

TEST_F(KwendarTest, BothDirectionsLeaveNoEmptyOutputBehind) {
  // The capital D shows that flag letters count in either case. The input is there and readable,
  // so only the contradiction can stop this run.
  const ProgramRun result = run({"in", "out", "/e", "/D"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, kBanner + "Both encode and decode specified.\n");
  EXPECT_FALSE(fs::exists(at("out")));
}

TEST_F(KwendarTest, AnUnreadableStandardInputIsAnError) {
  Launch l = launch({"/f"});
  l.inputPath = at("sub");  // a directory opens, but gives no bytes
  const ProgramRun result = dostest::runProgram(l);
  // Unlike "sub" given as a file name, which is refused as impossible to open, this input is
  // already open and fails at the first read, hence the other message.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, kBanner + "Error reading input\nIs a directory\n");
}

TEST_F(KwendarTest, CompressesAndRestoresWithStatisticsAndTheTimeStamp) {
  writeFile(at("text"), "abababab");
  const time_t march1986 = utc(1986, 3, 14, 10, 30, 20);
  // A time so long past that the output can only match it if the program copied it from the input.
  setModified(at("text"), march1986);

  // A flag may follow the name without a space in this form. With neither /e nor /d the program
  // picks the direction from the input: this text is compressed, and the packed file below is
  // decompressed by the same kind of command.
  ProgramRun result = run({"text", "packed/S"});
  EXPECT_EQ(result.status, 0);
  // The ratio is output over input, 15 / 8 = 1.875: so short a text grows.
  EXPECT_EQ(result.errors,
            kBanner + "Compressing . . . .\nInput = 8, Output = 15, Ratio = 1.875000\n");
  // The explicit length keeps the final zero byte; without it the string would end at 14 bytes.
  EXPECT_EQ(readFile(at("packed")),
            std::string("\x06\xFF\xCA\x53\x6E\x0C\x06\x20\x63\x10\x11\x03\x06\x30\x00", 15));
  EXPECT_EQ(modified(at("packed")), march1986);

  result = run({"packed", "restored"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, kBanner + "Decompressing . . .\n");
  EXPECT_EQ(readFile(at("restored")), "abababab");
  EXPECT_EQ(modified(at("restored")), march1986);
}

TEST_F(KwendarTest, BothFormsNameFilesInOtherDirectories) {
  writeFile(at("sub/deep"), kText);
  // Words without a dash use the backslash as the folder separator, so these names lead into sub.
  EXPECT_EQ(run({"sub\\deep", "sub\\packed", "/e"}).status, 0);
  // After "--" the words are names even if they look like flags, and here slashes separate
  // folders.
  EXPECT_EQ(run({"-d", "--", at("sub/packed"), at("back")}).status, 0);
  EXPECT_EQ(readFile(at("back")), kText);
  writeFile(at("odd\\name"), kText);  // in the POSIX form a backslash is just a character
  EXPECT_EQ(run({"-e", "odd\\name", "odd.z"}).status, 0);
  EXPECT_EQ(run({"-f", "odd.z"}).output, kText);
}

TEST_F(KwendarTest, ReplacesThroughAFreshTemporaryFileKeepingPermissions) {
  writeFile(at("victim"), "not yours");
  fs::create_symlink("victim", at("KWENDAR.TMP"));  // a trap: must be neither used nor followed
  // Mode 0640 is the one the replaced file is expected to have again at the end.
  chmod(at("old").c_str(), 0640);
  const ProgramRun result = run({"in", "old", "/r", "/e"});
  EXPECT_EQ(result.status, 0);
  // Nothing but the banner: when the direction is given by a flag, the "Compressing" line is not
  // written.
  EXPECT_EQ(result.errors, kBanner);
  EXPECT_EQ(readFile(at("victim")), "not yours");
  EXPECT_TRUE(fs::is_symlink(at("KWENDAR.TMP")));
  // Just the planted link is left, so the run used another name for its own temporary file and
  // that file is gone.
  EXPECT_EQ(temporaryFiles(), Words{"KWENDAR.TMP"});
  // The output is a new file moved over the old name, so the permissions must have been carried
  // over on purpose.
  EXPECT_EQ(fs::status(at("old")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(run({"-f", "old"}).output, kText);
}

TEST_F(KwendarTest, ReplacesTheFileALinkLeadsToAndKeepsTheLink) {
  writeFile(at("sub/real"), "keep me");
  fs::create_symlink("sub/real", at("link"));
  // Renaming onto "link" itself would turn the link into a plain file and leave sub/real with its
  // old content; the checks below tell the two apart.
  const ProgramRun result = run({"in", "link", "/r", "/e"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, kBanner);
  EXPECT_TRUE(fs::is_symlink(at("link")));
  EXPECT_EQ(run({"-f", "sub/real"}).output, kText);
  EXPECT_TRUE(temporaryFiles().empty());
}

TEST_F(KwendarTest, CompressesAndRestoresAFileInPlace) {
  writeFile(at("X"), longText());
  // Input and output are the same file. This works because the output is collected in a temporary
  // file and takes the name only at the end; opening X for writing directly would empty it before
  // it was read.
  ProgramRun result = run({"X", "X", "/r", "/e"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(at("X")).substr(0, 2), "\x06\xFF");
  EXPECT_LT(fs::file_size(at("X")), longText().size());
  // No direction given: the program finds out from the content that X is now compressed, and says
  // so.
  result = run({"X", "X", "/r"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, kBanner + "Decompressing . . .\n");
  EXPECT_EQ(readFile(at("X")), longText());
  EXPECT_TRUE(temporaryFiles().empty());
}

TEST_F(KwendarTest, AFailedRenameSaysWhereTheOutputIs) {
  // With a named pipe as input the run stands still until the test sends data, which leaves time
  // to change the directory under it.
  ASSERT_EQ(mkfifo(at("feed").c_str(), 0600), 0);
  writeFile(at("sub/old"), "keep me");
  Program program(launch({"feed", "sub\\old", "/r"}));
  const int feed = openPipeForWriting(at("feed"));
  ASSERT_GE(feed, 0);
  // Once the temporary file exists, the program has already accepted sub/old as a file to replace.
  // Changing the name any earlier would test the refusal of a folder instead.
  ASSERT_TRUE(dostest::waitFor([&] { return fs::exists(at("sub/KWENDAR.TMP")); }));
  fs::remove(at("sub/old"));
  fs::create_directory(at("sub/old"));  // meanwhile a directory took the output's name
  ASSERT_EQ(write(feed, kText.data(), kText.size()), static_cast<ssize_t>(kText.size()));
  // Closing the only writing end is the end of input for the program, which then finishes and
  // tries the rename. A file can't be renamed onto a folder, so that step fails.
  close(feed);
  const ProgramRun result = program.finish();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, kBanner +
                               "Compressing . . . .\nFinal rename of sub\\old failed.  Output is "
                               "in sub\\KWENDAR.TMP\nIs a directory\n");
  EXPECT_TRUE(fs::is_directory(at("sub/old")));
  // The work isn't lost: the file named in the message holds the complete output.
  EXPECT_EQ(run({"-f", "sub/KWENDAR.TMP"}).output, kText);
}

TEST_F(KwendarTest, WritesToDevicesAndPipesDirectly) {
  if (!fs::is_character_file("/dev/null")) GTEST_SKIP() << "/dev/null is not a device here";
  ProgramRun result = run({"-e", "in", "/dev/null"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  // The same device in the backslash form, accepted without /r although it exists.
  EXPECT_EQ(run({"in", "\\dev\\null", "/e"}).status, 0);

  // /dev/stdout is the pipe to the test here.
  result = run({"-e", "in", "/dev/stdout"});
  EXPECT_EQ(result.status, 0);
  writeFile(at("packed"), result.output);
  EXPECT_EQ(run({"-f", "packed"}).output, kText);

  writeFile(at("PRN:"), "anything");  // a name ending in a colon is opened as a device
  // The file exists and /r is missing, yet the run isn't refused, and the old content is
  // overwritten with no temporary file.
  EXPECT_EQ(run({"in", "PRN:", "/e"}).status, 0);
  EXPECT_EQ(readFile(at("PRN:")), readFile(at("packed")));
  EXPECT_TRUE(temporaryFiles().empty());
}

TEST_F(KwendarTest, FiltersThroughPipes) {
  const std::string text = longText();
  // With /f the data goes to standard output and the banner and messages to standard error, so the
  // result can be piped on unspoilt.
  ProgramRun packed = run({"/f"}, text);
  EXPECT_EQ(packed.status, 0);
  EXPECT_EQ(packed.errors, kBanner + "Compressing . . . .\n");
  ProgramRun restored = run({"-f"}, packed.output);
  EXPECT_EQ(restored.status, 0);
  EXPECT_EQ(restored.errors, "");
  EXPECT_EQ(restored.output, text);
  writeFile(at("packed"), packed.output);
  // Several flags can share one word, and a single name with /f is the input.
  EXPECT_EQ(run({"packed", "/f/d"}).output, text);
}

TEST_F(KwendarTest, AFullDeviceLeavesEverythingAsItWas) {
  // Were it missing, the run would create a plain file under that name.
  if (!dostest::isCharacterDevice("/dev/full")) GTEST_SKIP() << "/dev/full is not a device here";
  const auto before = snapshot();
  const ProgramRun result = run({"-e", "in", "/dev/full"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "I/O error 251 occured during processing\nNo space left on device\n");
  EXPECT_EQ(snapshot(), before);
}

// A file-size limit makes the write fail, like a full disk: the program is not killed, says
// why, and leaves no temporary file behind; a new output keeps what it received.
TEST_F(KwendarTest, AFileSizeLimitIsAWriteErrorAndTheTemporaryFileGoes) {
  writeFile(at("big"), longText());
  // The two rounds take different ways: replacing writes to a temporary file, a new output is
  // written under its own name. "new" appears only in the second round, so its size is checked
  // after the loop.
  for (const bool replacing : {true, false}) {
    SCOPED_TRACE(replacing ? "replacing a file" : "into a new file");
    Launch l = launch(replacing ? Words{"big", "old", "/r", "/e"} : Words{"-e", "big", "new"});
    // Must stay below the compressed size of longText(), or the limit would never be reached and
    // both runs would succeed.
    l.fileSizeLimit = 16384;
    // By default, going over the limit ends a process with SIGXFSZ. Only if the program ignores or
    // handles that signal does its write return the "File too large" error expected below.
    l.ignoreFileSizeSignal = false;  // the program itself must keep the signal from ending it
    const ProgramRun result = dostest::runProgram(l);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, (replacing ? kBanner : "") +
                                 "I/O error 110 occured during processing\nFile too large\n");
    EXPECT_TRUE(temporaryFiles().empty());
    EXPECT_EQ(readFile(at("old")), "keep me");
    EXPECT_EQ(readFile(at("big")), longText());
  }
  // The new output keeps exactly the bytes that fitted under the limit.
  EXPECT_EQ(fs::file_size(at("new")), 16384u);
}

// Data cut short is written as far as it goes, and the run fails; a file that the run would
// have replaced stays as it was, and a new output that received nothing is removed.
TEST_F(KwendarTest, CompressedDataCutShort) {
  const std::string text = longText();
  writeFile(at("text"), text);
  ASSERT_EQ(run({"text", "packed"}).status, 0);
  const std::string packed = readFile(at("packed"));
  // Three bytes less remove the end of the data but leave the beginning intact; the six bytes of
  // "header" are accepted as compressed data and yield no output at all.
  writeFile(at("cut"), packed.substr(0, packed.size() - 3));
  writeFile(at("header"), packed.substr(0, 6));
  const std::string endsEarly = kBanner + "Decompressing . . .\nCompressed data ends early\n";

  ProgramRun result = run({"cut", "out"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, endsEarly);
  const std::string restored = readFile(at("out"));
  // The cut may cost only a little: at least all but the last 4000 of some 400000 bytes must come
  // out, and the next check wants them to be an exact beginning of the text.
  EXPECT_GT(restored.size(), text.size() - 4000);
  EXPECT_EQ(text.substr(0, restored.size()), restored);

  result = run({"cut", "old", "/r"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, endsEarly);
  // The partial output went to a temporary file, which is dropped instead of taking the place of
  // "old".
  EXPECT_EQ(readFile(at("old")), "keep me");
  EXPECT_TRUE(temporaryFiles().empty());

  result = run({"header", "empty"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, endsEarly);
  EXPECT_FALSE(fs::exists(at("empty")));

  result = run({"-d", "-", "-"}, packed.substr(0, packed.size() - 3));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "Compressed data ends early\n");
  // What went to standard output can't be taken back, so it must be the same partial text that the
  // file received.
  EXPECT_EQ(result.output, restored);
}

TEST_F(KwendarTest, ADashIsStandardInputOrOutputInThePosixForm) {
  ProgramRun result = run({"-e", "-", "packed"}, kText);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  result = run({"-d", "packed", "-"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, kText);
  // In this form "-" must not be taken as a file name.
  EXPECT_FALSE(fs::exists(at("-")));
}

// One name in the POSIX form, as the host's compressors take it: the output is named after
// the input, which stays; -c sends the output to standard output, -t writes nothing at all.
class OneNameTest : public KwendarTest {
 protected:
  void SetUp() override {
    KwendarTest::SetUp();
    setModified(at("in"), kMarch1986);
    setModified(at("old"), kMarch1986);
    // What the two-name form writes, to which one name must come to the same.
    packedIn_ = run({"-e", "in", "-"}).output;
    packedOld_ = run({"-e", "old", "-"}).output;
    ASSERT_EQ(packedIn_.substr(0, 2), "\x06\xFF");
    ASSERT_TRUE(writeFile(at("notes.kwz"), packedIn_));
    ASSERT_TRUE(writeFile(at("old.kwz"), "keep me too"));
  }

  const time_t kMarch1986 = utc(1986, 3, 14, 10, 30, 20);
  std::string packedIn_;
  std::string packedOld_;
};

TEST_F(OneNameTest, NamesTheOutputAfterTheInputAndKeepsTheInput) {
  const std::string cantName = "Cannot name the restored file: in does not end in .kwz\n";
  const std::string exists = "Output file exists, specify -r (for replace)\n";
  const struct {
    Words arguments;
    std::string errors;
    int status;
    std::string output;
    std::map<std::string, std::string> written;  // files made or changed, with their content
  } cases[] = {
      {{"-e", "in"}, "", 0, "", {{"in.kwz", packedIn_}}},
      {{"-k", "-e", "in"}, "", 0, "", {{"in.kwz", packedIn_}}},
      {{"-q", "in"}, "", 0, "", {{"in.kwz", packedIn_}}},  // chosen from the content
      {{"-d", "notes.kwz"}, "", 0, "", {{"notes", kText}}},
      {{"--", "notes.kwz"}, "", 0, "", {{"notes", kText}}},
      {{"-v", "notes.kwz"},
       kBanner + "Decompressing . . .\n" + "Input = " + std::to_string(packedIn_.size()) +
           ", Output = " + std::to_string(kText.size()) +
           ", Ratio = " + std::to_string(double(kText.size()) / double(packedIn_.size())) + "\n",
       0,
       "",
       {{"notes", kText}}},
      {{"-d", "in"}, cantName, 2, "", {}},
      {{"-e", "old"}, exists, 1, "", {}},
      {{"-re", "old"}, "", 0, "", {{"old.kwz", packedOld_}}},
      {{"-e", "missing"},
       "Cannot open missing for binary read\nNo such file or directory\n",
       1,
       "",
       {}},
      {{"-e", "sub"}, "Cannot open sub for binary read\nIs a directory\n", 1, "", {}},
      {{"-q", "sub"}, "Cannot open sub for binary read\nIs a directory\n", 1, "", {}},
      {{"-c", "notes.kwz"}, "", 0, kText, {}},
      {{"-kdc", "notes.kwz"}, "", 0, kText, {}},
      {{"-ec", "in"}, "", 0, packedIn_, {}},
      {{"-c", "in", "out"}, "With -c or -t the one file name is the input\n", 2, "", {}},
      {{"-t", "notes.kwz"}, "", 0, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    auto expected = snapshot();
    for (const auto& [name, content] : c.written)
      expected[name] = content;
    const ProgramRun result = run(c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(snapshot(), expected);
    for (const auto& [name, content] : c.written) {
      EXPECT_EQ(modified(at(name)), kMarch1986) << name;
      fs::remove(at(name));
    }
    ASSERT_TRUE(writeFile(at("old.kwz"), "keep me too"));
  }
}

// "-" alone is standard input, and the output standard output: a filter, as with no name.
TEST_F(OneNameTest, ADashAloneFilters) {
  const auto before = snapshot();
  const ProgramRun result = run({"-e", "-"}, kText);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  // A pipe has no date: the header's stamp is the time of the run.
  ASSERT_EQ(result.output.size(), packedIn_.size());
  EXPECT_EQ(result.output.substr(6), packedIn_.substr(6));
  EXPECT_EQ(snapshot(), before);
}

// -t reads the whole input as -d would, and gives its verdict in the status and the message
// of damaged data alone; nothing is written, on standard output or anywhere else.
TEST_F(OneNameTest, TestingChecksTheWholeInputAndWritesNothing) {
  const std::string packed = run({"-e", "-", "-"}, longText()).output;
  ASSERT_EQ(packed.substr(0, 2), "\x06\xFF");
  ASSERT_TRUE(writeFile(at("good.kwz"), packed));
  ASSERT_TRUE(writeFile(at("cut.kwz"), packed.substr(0, packed.size() - 3)));
  ASSERT_TRUE(writeFile(at("bad.kwz"), packed.substr(0, 6) + std::string(40, '\xFF')));
  const struct {
    Words arguments;
    std::string input;
    std::string errors;
    int status;
  } cases[] = {
      {{"-t", "good.kwz"}, "", "", 0},
      {{"-tk", "good.kwz"}, "", "", 0},
      {{"-t"}, packed, "", 0},
      {{"-t", "-"}, packed, "", 0},
      {{"-t", "cut.kwz"}, "", "Compressed data ends early\n", 1},
      {{"-t"}, packed.substr(0, packed.size() - 3), "Compressed data ends early\n", 1},
      {{"-t", "bad.kwz"}, "", "Invalid compressed data\n", 1},
      {{"-t", "in"}, "", "This file was not encoded by KWENDAR\n", 1},
      {{"-te", "good.kwz"}, "", "Both encode and decode specified.\n", 1},
  };
  const auto before = snapshot();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const ProgramRun result = run(c.arguments, c.input);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(snapshot(), before);
  }
}

// outputExists decides where the run writes when the signal comes: to a temporary file beside an
// existing output, or straight to the new one.
struct InterruptCase {
  int signal;
  bool outputExists;
  int status;
};

// googletest finds this through the type of its argument, so it has to stay in the namespace of
// InterruptCase. sigabbrev_np gives the name without SIG, as in "INT replacing an output".
void PrintTo(const InterruptCase& c, std::ostream* out) {
  *out << sigabbrev_np(c.signal)
       << (c.outputExists ? " replacing an output" : " into a new output");
}

class InterruptTest : public KwendarTest, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(InterruptTest, RemovesOnlyWhatTheRunCreated) {
  // A signal ignored here is ignored by the program too, which then keeps it so.
  struct sigaction current {};
  // With no new action given, this only reads the current one.
  sigaction(GetParam().signal, nullptr, &current);
  // Under nohup, for example, SIGHUP arrives ignored and its cases are skipped.
  if (current.sa_handler == SIG_IGN) GTEST_SKIP() << "the signal is ignored here";
  ASSERT_EQ(mkfifo(at("feed").c_str(), 0600), 0);
  if (GetParam().outputExists) writeFile(at("out"), "keep me");
  Program program(launch({"feed", "out", "/r", "/e"}));
  const int feed = openPipeForWriting(at("feed"));
  ASSERT_GE(feed, 0);
  // The file this run creates, and the only one it may remove. Waiting for it makes sure that the
  // signal comes when there is something to clean up.
  const fs::path made = at(GetParam().outputExists ? "KWENDAR.TMP" : "out");
  ASSERT_TRUE(dostest::waitFor([&] { return fs::exists(made); }));
  ASSERT_EQ(write(feed, kText.data(), kText.size()), static_cast<ssize_t>(kText.size()));
  program.signal(GetParam().signal);
  const ProgramRun result = program.finish();
  // Kept open until the program has ended: closing it sooner would give the program its end of
  // input, and it might finish normally before the signal took effect.
  close(feed);
  EXPECT_EQ(result.status, GetParam().status);
  EXPECT_EQ(result.errors, kBanner);
  EXPECT_TRUE(temporaryFiles().empty());
  if (GetParam().outputExists) {
    EXPECT_EQ(readFile(at("out")), "keep me");
  } else {
    EXPECT_FALSE(fs::exists(at("out")));
  }
}

// 255 after Ctrl-C and SIGTERM; 128 + the signal's number after a closed terminal and SIGQUIT.
INSTANTIATE_TEST_SUITE_P(
    Signals, InterruptTest,
    ::testing::Values(InterruptCase{SIGINT, true, 255}, InterruptCase{SIGTERM, true, 255},
                      InterruptCase{SIGINT, false, 255}, InterruptCase{SIGHUP, true, 129},
                      InterruptCase{SIGHUP, false, 129}, InterruptCase{SIGQUIT, true, 131}));

TEST_F(KwendarTest, AnInterruptNeverRemovesAPipeItWritesTo) {
  ASSERT_EQ(mkfifo(at("feed").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(at("drain").c_str(), 0600), 0);
  Program program(launch({"feed", "drain", "/e"}));
  const int feed = openPipeForWriting(at("feed"));
  ASSERT_GE(feed, 0);
  // A non-blocking open for reading succeeds at once, and lets the program's own open for writing
  // go ahead.
  const int drain = open(at("drain").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(drain, 0);
  // Signalled only once the program holds the pipe open for writing.
  const std::string descriptors = "/proc/" + std::to_string(program.pid()) + "/fd";
  ASSERT_TRUE(dostest::waitFor([&] {
    // Errors are collected here rather than thrown, because descriptors can come and go while the
    // list is read. The links under /proc show resolved paths, so the match relies on the scratch
    // path containing no symbolic link.
    std::error_code error;
    for (const auto& fd : fs::directory_iterator(descriptors, error)) {
      if (fs::read_symlink(fd.path(), error) == at("drain")) return true;
    }
    return false;
  }));
  program.signal(SIGTERM);
  EXPECT_EQ(program.finish().status, 255);
  close(feed);
  close(drain);
  // An output that was there before the run, and that it writes to directly, has to survive the
  // signal.
  EXPECT_TRUE(fs::is_fifo(at("drain")));
}

TEST_F(KwendarTest, TwoRunsInOneDirectoryDoNotCollide) {
  ASSERT_EQ(mkfifo(at("feed1").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(at("feed2").c_str(), 0600), 0);
  writeFile(at("out1"), "first");
  writeFile(at("out2"), "second");
  Program first(launch({"feed1", "out1", "/r", "/e"}));
  Program second(launch({"feed2", "out2", "/r", "/e"}));
  const int feed1 = openPipeForWriting(at("feed1"));
  const int feed2 = openPipeForWriting(at("feed2"));
  ASSERT_GE(feed1, 0);
  ASSERT_GE(feed2, 0);
  // Both runs wait for input at this point, so two temporary files prove that they exist side by
  // side under different names. Sending data earlier could let one run finish before the other
  // began, and nothing would be tested.
  ASSERT_TRUE(dostest::waitFor([&] { return temporaryFiles().size() == 2; }));
  ASSERT_EQ(write(feed1, "one one one", 11), 11);
  ASSERT_EQ(write(feed2, "two two two", 11), 11);
  close(feed1);
  close(feed2);
  EXPECT_EQ(first.finish().status, 0);
  EXPECT_EQ(second.finish().status, 0);
  // Each output must hold its own text; a shared temporary file would mix or swap them.
  EXPECT_EQ(run({"-f", "out1"}).output, "one one one");
  EXPECT_EQ(run({"-f", "out2"}).output, "two two two");
  EXPECT_TRUE(temporaryFiles().empty());
}

// Bytes that hardly compress, the same on every run.
std::string noise(std::size_t length) {
  std::string bytes(length, '\0');
  // The start value must not be zero: shifts and exclusive ors would then give zero for ever. The
  // 32-bit type matters too, as it cuts off what the left shifts push out.
  std::uint32_t state = 2463534242u;
  for (char& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

// Opens the reading end of a named pipe at once, so that a program may open it for writing.
int openPipeForReading(const std::string& path) {
  // A blocking open would wait for a writer, and here the program is started only after this call.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // Blocking again, so that a read waits for data while a writer has the pipe open, and returns 0
  // when there is none.
  if (fd >= 0) fcntl(fd, F_SETFL, 0);
  return fd;
}

class ProgressTest : public KwendarTest, public ::testing::WithParamInterface<bool> {};

// On a terminal a run that lasts more than a second shows the percentage of its input file
// read so far, and erases it at the end; -q keeps the terminal quiet. The output goes to a
// pipe read slowly, so that the run lasts long enough.
TEST_P(ProgressTest, APercentageOnATerminalErasedAtTheEnd) {
  if (!dostest::tmuxAvailable()) GTEST_SKIP() << "tmux is not available";
  const bool quiet = GetParam();
  // Noise keeps the output about as large as the input. The loop below takes at most 32768 bytes
  // and then sleeps 30 ms, so 1500000 bytes need 46 reads or about 1.4 seconds of pauses;
  // meanwhile the full pipe holds the program back.
  const std::string data = noise(1500000);
  writeFile(at("big"), data);
  ASSERT_EQ(mkfifo(at("drain").c_str(), 0600), 0);
  const int drain = openPipeForReading(at("drain"));
  ASSERT_GE(drain, 0);
  dostest::TmuxTerminal terminal("cd " + dostest::shellQuote(directory_) + " && " +
                                 dostest::shellQuote(KWENDAR_PROGRAM) + (quiet ? " -eq" : " -e") +
                                 " big drain");
  ASSERT_TRUE(terminal.started());

  std::string packed;
  bool shown = false;
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
  char buffer[32768];
  for (;;) {
    const ssize_t got = read(drain, buffer, sizeof buffer);
    if (got > 0) packed.append(buffer, static_cast<std::size_t>(got));
    // Until the program has opened the pipe, it reads as ended.
    if (got == 0 && !packed.empty()) break;
    ASSERT_GE(got, 0);
    // Ends the test if the program never opens the pipe or stops sending, since the loop has no
    // other way out then.
    ASSERT_LT(elapsed(), std::chrono::seconds(60));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Looked for only after 1.3 seconds, as the line isn't due within the first, and no more once
    // seen. In the quiet case the search goes on to the end, so a late percentage is caught as
    // well.
    if (!shown && elapsed() > std::chrono::milliseconds(1300)) shown = terminal.shows("%");
  }
  close(drain);
  int status = -1;
  ASSERT_TRUE(terminal.waitForEnd(status));
  EXPECT_EQ(status, 0);
  EXPECT_GT(elapsed(), std::chrono::milliseconds(1500));  // long enough to be shown
  EXPECT_EQ(shown, !quiet);
  EXPECT_EQ(terminal.screen()[0], "");  // the line is erased, and the POSIX form says nothing
  writeFile(at("packed"), packed);
  // The progress line must not have leaked into the data.
  EXPECT_EQ(run({"-f", "packed"}).output, data);
}

// Bool() gives false and true; true stands for the run with -q.
INSTANTIATE_TEST_SUITE_P(Quiet, ProgressTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& quiet) {
                           return quiet.param ? "WithQ" : "Shown";
                         });

// From a pipe, the line counts the bytes read so far.
TEST_F(KwendarTest, BytesReadFromAPipeOnATerminal) {
  if (!dostest::tmuxAvailable()) GTEST_SKIP() << "tmux is not available";
  ASSERT_EQ(mkfifo(at("feed").c_str(), 0600), 0);
  dostest::TmuxTerminal terminal("cd " + dostest::shellQuote(directory_) + " && " +
                                 dostest::shellQuote(KWENDAR_PROGRAM) + " -e - packed < feed");
  ASSERT_TRUE(terminal.started());
  // The shell opens "feed" for the redirection and waits there for a writer, so the command has to
  // be started before this call.
  const int feed = openPipeForWriting(at("feed"));
  ASSERT_GE(feed, 0);
  const std::string piece = noise(40000);
  std::string sent;
  bool shown = false;
  // Sends at most 400 pieces of 40000 bytes, 16 million in all, and stops as soon as the count is
  // seen. The screen is checked from round 20 on, after 21 pauses of 50 ms, just over the second
  // that must pass before a line appears.
  for (int round = 0; round < 400 && !shown; ++round) {
    ASSERT_EQ(write(feed, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
    sent += piece;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (round >= 20) shown = terminal.shows(" bytes");
  }
  // The end of input: only now can the program finish, erase its line and let waitForEnd return.
  close(feed);
  int status = -1;
  ASSERT_TRUE(terminal.waitForEnd(status));
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(shown);
  EXPECT_EQ(terminal.screen()[0], "");
  EXPECT_EQ(run({"-f", "packed"}).output, sent);
}

// Pipelines as a Linux user builds them. tar runs its compressor with no words to compress
// and with -d to decompress, its standard input and output on pipes.
class PipelineTest : public KwendarTest {
 protected:
  // Runs a line of sh in the scratch directory; $KWENDAR is the built program.
  ProgramRun shell(const std::string& line, std::string input = "") const {
    // Reuses the directory and the UTC setting of launch(), then swaps in the shell; the words
    // become sh -c line.
    Launch l = launch({"-c", line});
    l.program = SH_TOOL;
    l.environment.push_back(std::string("KWENDAR=") + KWENDAR_PROGRAM);
    l.input = std::move(input);
    return dostest::runProgram(l);
  }

  ProgramRun tar(Words arguments) const {
    // tar calls the program named after -I as its compressor, so the program's path comes first
    // and the caller's words follow.
    Launch l = launch({"-I", KWENDAR_PROGRAM});
    l.program = TAR_TOOL;
    l.arguments.insert(l.arguments.end(), arguments.begin(), arguments.end());
    return dostest::runProgram(l);
  }

  // The files and folders below `folder` with their contents.
  std::map<std::string, std::string> tree(const std::string& folder) const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(at(folder))) {
      // Names are relative to the folder itself, so the tree of "docs" can equal that of
      // "restored/docs".
      const std::string name = fs::relative(entry.path(), at(folder)).string();
      files[name] = entry.is_regular_file() ? readFile(entry.path().string()) : "<folder>";
    }
    return files;
  }
};

TEST_F(PipelineTest, TarCreatesAndExtractsATreeThroughKwendar) {
  if (std::string(TAR_TOOL).empty()) GTEST_SKIP() << "tar is missing";
  ASSERT_TRUE(fs::create_directories(at("docs/deep/deeper")));
  ASSERT_TRUE(fs::create_directory(at("docs/empty")));
  ASSERT_TRUE(writeFile(at("docs/long.txt"), longText()));
  ASSERT_TRUE(writeFile(at("docs/deep/noise.bin"), noise(300000)));
  ASSERT_TRUE(writeFile(at("docs/deep/deeper/nothing"), ""));
  // A member that already begins like compressed data must come back unchanged. The length is
  // given because the string contains zero bytes.
  ASSERT_TRUE(writeFile(at("docs/deep/packed.kwz"), std::string("\x06\xFF\0\0\0\0", 6)));
  ASSERT_TRUE(writeFile(at("docs/short"), kText));

  ProgramRun result = tar({"-cf", "docs.tar.kwz", "docs"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  const std::string archive = readFile(at("docs.tar.kwz"));
  EXPECT_EQ(archive.substr(0, 2), "\x06\xFF");

  ASSERT_TRUE(fs::create_directory(at("restored")));
  result = tar({"-xf", "docs.tar.kwz", "-C", "restored"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(tree("restored/docs"), tree("docs"));
  // Three folders (deep, deep/deeper, empty) and five files. The count keeps two trees that are
  // both empty from passing as equal.
  EXPECT_EQ(tree("docs").size(), 8u);

  // A damaged archive is told by kwendar, and tar fails with it.
  writeFile(at("damaged.tar.kwz"), archive.substr(0, 6) + std::string(200, '\xFF'));
  // The six header bytes are kept, so the data is recognised as compressed and the failure comes
  // from the bytes after them.
  result = tar({"-xf", "damaged.tar.kwz", "-C", "restored"});
  EXPECT_NE(result.status, 0);
  // Searched for rather than compared, because tar adds messages of its own.
  EXPECT_NE(result.errors.find("Invalid compressed data\n"), std::string::npos) << result.errors;
}

TEST_F(PipelineTest, FiltersWithNoNamesSayNothing) {
  const std::string text = longText();
  writeFile(at("text"), text);
  // With no words the program compresses standard input to standard output. The shell reports only
  // the status of the last command, but the errors of both runs end up in the same place and must
  // be empty.
  ProgramRun result = shell("cat text | \"$KWENDAR\" | \"$KWENDAR\" -d > back");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(readFile(at("back")), text);

  result = shell("\"$KWENDAR\" < text > text.kwz && \"$KWENDAR\" -d < text.kwz > text.out");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(readFile(at("text.out")), text);
  EXPECT_EQ(readFile(at("text.kwz")).substr(0, 2), "\x06\xFF");

  // -v and -s tell what they do, as asked.
  result = run({"-v"}, "abababab");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors,
            kBanner + "Compressing . . . .\nInput = 8, Output = 15, Ratio = 1.875000\n");
  // The counts are swapped for decompression: 8 / 15 = 0.533333. Without -v there is no banner.
  result = run({"-ds"}, result.output);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "Input = 15, Output = 8, Ratio = 0.533333\n");
  EXPECT_EQ(result.output, "abababab");
}

// Silent as it is, the POSIX form still writes every error, byte for byte.
TEST_F(PipelineTest, ErrorsStillSpeak) {
  const std::string packed = run({}, kText).output;
  ASSERT_EQ(packed.substr(0, 2), "\x06\xFF");
  // Five ways to fail: input without the mark of compressed data, input shorter than the header, a
  // good header followed by bad data, data without its end, and contradicting flags. The text must
  // match exactly, so a banner would fail here too.
  const struct {
    Words arguments;
    std::string input;
    std::string errors;
  } cases[] = {
      {{"-d"}, kText, "This file was not encoded by KWENDAR\n"},
      {{"-d"}, "abc", "input file must be at least 6 bytes long\n"},
      {{"-d"}, packed.substr(0, 6) + std::string(40, '\xFF'), "Invalid compressed data\n"},
      {{"-d"}, packed.substr(0, packed.size() - 3), "Compressed data ends early\n"},
      {{"-ed"}, kText, "Both encode and decode specified.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.errors));
    const ProgramRun result = run(c.arguments, c.input);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, c.errors);
  }
}

// At a terminal, no words still ask for the usage, whichever side the terminal is on.
TEST_F(PipelineTest, NoWordsAtATerminalShowTheUsage) {
  if (!dostest::tmuxAvailable()) GTEST_SKIP() << "tmux is not available";
  const std::string program = dostest::shellQuote(KWENDAR_PROGRAM);
  // Terminal on both sides, then only on the output side, then only on the input side. Standard
  // error stays on the terminal in all three, so the usage can be read from the screen.
  for (const std::string redirection : {"", " < in", " > out"}) {
    SCOPED_TRACE(program + redirection);
    dostest::TmuxTerminal terminal("cd " + dostest::shellQuote(directory_) + " && " + program +
                                   redirection);
    ASSERT_TRUE(terminal.started());
    int status = -1;
    ASSERT_TRUE(terminal.waitForEnd(status));
    EXPECT_EQ(status, 0);
    std::string shown;
    for (const std::string& row : terminal.screen()) {
      // Empty rows are dropped because the unused part of the screen doesn't belong to the text.
      if (!row.empty()) shown += row + "\n";
    }
    EXPECT_EQ(shown, kBanner + kUsage);
  }
  ASSERT_TRUE(fs::exists(at("out")));
  // The shell created "out" for the last redirection; it stays empty because the usage goes to
  // standard error.
  EXPECT_EQ(fs::file_size(at("out")), 0u);
}

}  // namespace
}  // namespace kwendar
