#include "main_operation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_texts.h"
#include "fake_dos_files.h"
#include "fake_dos_handles.h"

namespace kwendar {
namespace {

using Words = std::vector<std::string>;

using testing::kBanner;
using testing::kUsage;

// abababab, stamped 14 March 1986 10:30:20, compressed.
const std::string kAbabCompressed("\x06\xFF\xCA\x53\x6E\x0C\x06\x20\x63\x10\x11\x03\x06\x30\x00",
                                  15);
constexpr DosTimeDate kMarch1986{0x53CA, 0x0C6E};

class MainOperationTest : public ::testing::Test {
 protected:
  MainOperationTest() {
    files.add("in", "hello, hello, hello world");
    files.add("old", "keep me");
    files.addDirectory("sub");
  }

  int run(const Words& arguments) {
    errorsBefore_ = dos.errorText().size();
    return runKwendar(arguments, dos, files);
  }

  // What the last run wrote to standard error after the banner, which must come first.
  std::string messages() const {
    const std::string text = dos.errorText().substr(errorsBefore_);
    if (text.rfind(kBanner, 0) != 0) return "<no banner> " + text;
    return text.substr(kBanner.size());
  }

  FakeDosHandles dos;
  FakeDosFiles files{dos};

 private:
  std::size_t errorsBefore_ = 0;
};

struct RefusalCase {
  Words arguments;
  std::string messages;
  int status;
  std::string out;  // the content of "out" afterwards
};

// The command line names the case, in messages and in the test's name.
void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << "kwendar";
  for (const std::string& word : c.arguments)
    *out << ' ' << word;
}

class RefusalTest : public MainOperationTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, MessagesStatusAndWhatIsLeftBehind) {
  const RefusalCase& c = GetParam();
  EXPECT_EQ(run(c.arguments), c.status);
  EXPECT_EQ(messages(), c.messages);
  EXPECT_EQ(files.content("out"), c.out);
  EXPECT_EQ(files.content("old"), "keep me");
  EXPECT_EQ(files.content("in"), "hello, hello, hello world");
  EXPECT_EQ(dos.blocksInUse(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusalTest,
    ::testing::Values(
        RefusalCase{{}, kUsage, 0, "<missing>"}, RefusalCase{{"?"}, kUsage, 0, "<missing>"},
        RefusalCase{{"in", "out", "/h"}, kUsage, 0, "<missing>"},
        RefusalCase{{"in", "out", "c", "/h"}, "Must have two file names\n", 2, "<missing>"},
        RefusalCase{{"in"}, "Must have two file names\n", 2, "<missing>"},
        RefusalCase{{"-e", "in"}, "Must have two file names\n", 2, "<missing>"},
        RefusalCase{{"none", "out"}, "Cannot open none for binary read\n", 1, "<missing>"},
        RefusalCase{
            {"in", "old"}, "Output file exists, specify /r (for replace)\n", 1, "<missing>"},
        RefusalCase{
            {"in", "nodir\\out"}, "Cannot create nodir\\out for binary write\n", 2, "<missing>"},
        RefusalCase{{"in", "sub", "/r"}, "Cannot create sub for binary write\n", 2, "<missing>"},
        RefusalCase{{"in", "out", "/e", "/d"}, "Both encode and decode specified.\n", 1, ""},
        RefusalCase{{"in", "out", "/u", "/x"},
                    "Illegal flag x \nThis file was not encoded by KWENDAR\n",
                    1,
                    ""},
        RefusalCase{{"--version", "in"}, "", 0, "<missing>"},
        RefusalCase{{"--help"},
                    kUsage +
                        "\n"
                        "POSIX form: kwendar [-edushnfr]... [--] [inFile [outFile]]\n"
                        "Options come first, each a \"-\" and one or more flag letters (-e, "
                        "-ds, -rf);\n"
                        "\"--\" ends them.  The file names are then taken exactly as given, so "
                        "they\n"
                        "may be absolute paths.  --help: this text, --version: the version.\n",
                    0,
                    "<missing>"}));

TEST_F(MainOperationTest, TooManyArgumentsAreRefusedBeforeTheBanner) {
  EXPECT_EQ(run(Words(31, "/e")), 130);
  EXPECT_EQ(dos.errorText(), "\nTOO MANY ARGS");
  EXPECT_EQ(run(Words(30, "/e")), 2);  // thirty are still read
}

TEST_F(MainOperationTest, InsufficientStorageGivesBackWhatWasObtained) {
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
  EXPECT_EQ(run({"in", "out"}), 1);
  EXPECT_EQ(messages(), "Error reading input\n");
}

TEST_F(MainOperationTest, TheFirstSixBytesChooseTheDirection) {
  struct Case {
    std::string input;
    Words flags;
    std::string messages;
    int status;
  };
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
  files.add("text", "abababab")->stamp = kMarch1986;
  EXPECT_EQ(run({"text", "packed"}), 0);
  EXPECT_EQ(files.content("packed"), kAbabCompressed);
  EXPECT_EQ(run({"packed", "restored"}), 0);
  EXPECT_EQ(files.content("restored"), "abababab");
  EXPECT_EQ(files.find("restored")->stamp.date, kMarch1986.date);
  EXPECT_EQ(files.find("restored")->stamp.time, kMarch1986.time);
}

TEST_F(MainOperationTest, ReplacementGoesThroughAFreeTemporaryName) {
  files.add("sub/old", "keep me");
  files.add("sub/KWENDAR.TMP", "someone else's");
  EXPECT_EQ(run({"in", "sub\\old", "/r", "/e"}), 0);
  EXPECT_EQ(messages(), "");
  EXPECT_EQ(files.created, "sub/KWENDAR1.TMP");
  EXPECT_EQ(files.content("sub/KWENDAR.TMP"), "someone else's");
  EXPECT_EQ(files.content("sub/KWENDAR1.TMP"), "<missing>");
  EXPECT_EQ(run({"sub\\old", "back"}), 0);
  EXPECT_EQ(files.content("back"), "hello, hello, hello world");
}

TEST_F(MainOperationTest, AFailedRenameNamesWhereTheOutputIs) {
  files.add("sub/KWENDAR.TMP", "someone else's");
  files.add("sub/old", "keep me");
  files.failReplace = true;
  EXPECT_EQ(run({"in", "sub\\old", "/r"}), 1);
  EXPECT_EQ(messages(),
            "Compressing . . . .\nFinal rename of sub\\old failed.  Output is in "
            "sub\\KWENDAR1.TMP\n");
  EXPECT_EQ(files.content("sub/old"), "keep me");
  EXPECT_EQ(files.content("sub/KWENDAR.TMP"), "someone else's");
  EXPECT_TRUE(files.kept);
}

TEST_F(MainOperationTest, AFailedRunRenamesNothing) {
  files.add("old", std::string("\x06\xFF\x00\x00\x00\x00\xFF\xFF\xFF", 9));  // code 4095
  files.add("target", "keep me");
  EXPECT_EQ(run({"old", "target", "/r"}), 1);
  EXPECT_EQ(messages(), "Decompressing . . .\nInvalid compressed data\n");
  EXPECT_EQ(files.content("target"), "keep me");
  EXPECT_EQ(files.created, "KWENDAR.TMP");
}

TEST_F(MainOperationTest, CompressesAFileInPlace) {
  EXPECT_EQ(run({"in", "in", "/r", "/e"}), 0);
  EXPECT_EQ(run({"in", "in", "/r"}), 0);
  EXPECT_EQ(messages(), "Decompressing . . .\n");
  EXPECT_EQ(files.content("in"), "hello, hello, hello world");
  EXPECT_EQ(files.content("KWENDAR.TMP"), "<missing>");
}

TEST_F(MainOperationTest, DevicesAndColonNamesAreWrittenDirectly) {
  const auto printer = files.add("lp", "", /*regular=*/false);
  EXPECT_EQ(run({"in", "lp", "/e"}), 0);
  EXPECT_EQ(messages(), "");
  EXPECT_FALSE(printer->bytes.empty());
  EXPECT_EQ(files.created, "");
  EXPECT_EQ(run({"in", "PRN:", "/e"}), 0);
  EXPECT_EQ(files.created, "");
  EXPECT_EQ(files.content("PRN:").substr(0, 2), "\x06\xFF");
}

TEST_F(MainOperationTest, FiltersStandardInputToStandardOutput) {
  dos.file(kStandardInput)->bytes.assign({'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b'});
  const auto out = dos.file(kStandardOutput);
  EXPECT_EQ(run({"/f"}), 0);
  EXPECT_EQ(messages(), "Compressing . . . .\n");
  EXPECT_EQ(std::string(out->bytes.begin(), out->bytes.end()).substr(6), kAbabCompressed.substr(6));

  FakeDosHandles handles;
  FakeDosFiles names(handles);
  names.add("packed", kAbabCompressed);
  const auto restored = handles.file(kStandardOutput);
  EXPECT_EQ(runKwendar({"packed", "/F"}, handles, names), 0);
  EXPECT_EQ(std::string(restored->bytes.begin(), restored->bytes.end()), "abababab");
  EXPECT_EQ(names.created, "");
}

TEST_F(MainOperationTest, ANewOutputIsKeptOnceTheRunIsOver) {
  EXPECT_EQ(run({"in", "new", "/e"}), 0);
  EXPECT_EQ(files.created, "new");
  EXPECT_TRUE(files.kept);
}

}  // namespace
}  // namespace kwendar
