/*
 * Checks how TextOutput and TextInput move text through their 128-byte buffer, against a MemoryDos
 * whose files are plain byte strings. A test sets up files, a disk limit or a failure, opens one
 * stream, and looks at the bytes. Several compare them before Close() too, because which bytes
 * have left the buffer at a given moment is part of the behaviour, not just the final contents.
 */
#include "text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_dos.h"

namespace tovrik {
namespace {

TEST(TovrikTextOutput, ADiskFileIsWrittenInBlocksOf128AndAtClose) {
  MemoryDos dos;
  TextOutput output;
  ASSERT_EQ(output.Open(dos, "out"), DosError::None);
  const std::string line(30, 'x');  // 32 bytes with CR LF
  // Three lines make 96 bytes and stay in the buffer. The fourth brings it to exactly 128, and
  // Put() flushes then, not at the next write.
  for (int i = 0; i < 3; ++i)
    output.WriteLine(line);
  EXPECT_EQ(dos.files["out"].bytes, "");
  output.WriteLine(line);
  EXPECT_EQ(dos.files["out"].bytes.size(), 128u);
  output.WriteLine("tail");
  EXPECT_EQ(dos.files["out"].bytes.size(), 128u);
  EXPECT_EQ(output.Close(), DosError::None);
  EXPECT_EQ(dos.files["out"].bytes.size(), 134u);
  EXPECT_EQ(dos.files["out"].bytes.substr(128), "tail\r\n");
  EXPECT_EQ(dos.OpenHandles(), 0u);
}

TEST(TovrikTextOutput, TheConsoleGetsEachLineAtOnceOtherDevicesTheBuffer) {
  for (const bool console : {true, false}) {
    SCOPED_TRACE(console ? "console" : "printer");
    MemoryDos dos;
    dos.standardOutput.console = console;
    TextOutput output;
    ASSERT_EQ(output.Open(dos, ""), DosError::None);
    output.WriteLine("one");
    output.WriteLine("");
    EXPECT_EQ(dos.standardOutput.bytes, console ? "one\r\n\r\n" : "");
    // A full buffer goes out at once on any device: 4 lines of 32 bytes.
    for (int i = 0; i < 4; ++i)
      output.WriteLine(std::string(30, 'x'));
    // Seven bytes came first. The console already had them and now holds 7 + 128 = 135; the
    // printer got one full block, and the last 7 bytes wait for Close().
    EXPECT_EQ(dos.standardOutput.bytes.size(), console ? 135u : 128u);
    EXPECT_EQ(output.Close(), DosError::None);
    EXPECT_EQ(dos.standardOutput.bytes.size(), 135u);
    EXPECT_TRUE(dos.standardOutput.bytes.starts_with("one\r\n\r\nxxx"));
  }
}

TEST(TovrikTextOutput, OpeningCutsAtTheFirstCtrlZInTheLast128Bytes) {
  const std::string before(100, 'b');
  struct Case {
    std::string existing;
    std::string result;  // after appending "new"
  };
  // A hex escape takes in the hex digits that follow it, so the literals are split before b and c.
  const std::vector<Case> cases = {
      {"", "new\r\n"},
      {"abc", "abcnew\r\n"},
      {"abc\x1A", "abcnew\r\n"},
      {"a\x1A"
       "b\x1A"
       "c",
       "anew\r\n"},
      {"\x1A", "new\r\n"},
      // 230 bytes: the Ctrl-Z at offset 50 lies before the last 128 and stays.
      {before.substr(0, 50) + "\x1A" + std::string(179, 'c'),
       before.substr(0, 50) + "\x1A" + std::string(179, 'c') + "new\r\n"},
      // 202 bytes: the Ctrl-Z at offset 100 is the first in the last 128.
      {before + "\x1A\x1A" + std::string(100, 'c'), before + "new\r\n"},
      {before + before + "\x1A" + before, before + before + "new\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.existing.substr(0, 20)));
    MemoryDos dos;
    dos.files["out"].bytes = c.existing;
    TextOutput output;
    ASSERT_EQ(output.Open(dos, "out"), DosError::None);
    output.WriteLine("new");
    EXPECT_EQ(output.Close(), DosError::None);
    EXPECT_EQ(dos.files["out"].bytes, c.result);
  }
}

TEST(TovrikTextOutput, ADeviceIsNeitherReadNorCut) {
  MemoryDos dos;
  dos.files["PRN"] = {.bytes = "x\x1Ay", .device = true};
  TextOutput output;
  // For a device Open() returns before CutAtCtrlZ(), so the old Ctrl-Z stays and the new line
  // follows the y.
  ASSERT_EQ(output.Open(dos, "PRN"), DosError::None);
  output.WriteLine("z");
  EXPECT_EQ(output.Close(), DosError::None);
  EXPECT_EQ(dos.files["PRN"].bytes, "x\x1Ayz\r\n");
}

TEST(TovrikTextOutput, OnlyAMissingFileIsCreated) {
  MemoryDos dos;
  dos.files["locked"] = {.bytes = "precious", .openError = DosError::AccessDenied};
  TextOutput output;
  EXPECT_EQ(output.Open(dos, "locked"), DosError::AccessDenied);
  EXPECT_EQ(dos.files["locked"].bytes, "precious");
}

TEST(TovrikTextOutput, AShortWriteIsAWriteErrorAndStopsWriting) {
  MemoryDos dos;
  // The disk is shared: another file takes 60 of its bytes.
  dos.diskCapacity = 160;
  dos.files["other"].bytes = std::string(60, 'o');
  TextOutput output;
  ASSERT_EQ(output.Open(dos, "out"), DosError::None);
  // The fourth line fills the buffer: 128 bytes are asked for and 100 fit. The error is kept, so
  // Put() drops the later lines.
  for (int i = 0; i < 10; ++i)
    output.WriteLine(std::string(30, 'x'));
  EXPECT_EQ(output.Error(), DosError::WriteFault);
  EXPECT_EQ(output.Close(), DosError::WriteFault);
  EXPECT_EQ(dos.files["out"].bytes.size(), 100u);
}

TEST(TovrikTextOutput, TheCutCtrlZFreesItsByteOnAFullDisk) {
  MemoryDos dos;
  dos.diskCapacity = 4;
  dos.files["out"].bytes = "abc\x1A";
  TextOutput output;
  ASSERT_EQ(output.Open(dos, "out"), DosError::None);
  // The cut leaves 3 of 4 bytes used. The line's 3 bytes wait in the buffer until Close(), where
  // one fits and the short count becomes WriteFault.
  output.WriteLine("x");
  EXPECT_EQ(output.Close(), DosError::WriteFault);
  EXPECT_EQ(dos.files["out"].bytes, "abcx");
}

TEST(TovrikTextInput, AReadErrorEndsTheInputAndIsKept) {
  MemoryDos dos;
  dos.files["in"] = {.bytes = std::string(300, 'a'), .readFailsAt = 200};
  TextInput input;
  ASSERT_EQ(input.Open(dos, "in"), DosError::None);
  int taken = 0;
  while (input.Peek() != kEndOfText) {
    input.Advance();
    ++taken;
  }
  // The second block would span offsets 128 to 255 and meets the failure at 200, so none of it is
  // delivered.
  EXPECT_EQ(taken, 128);
  EXPECT_EQ(input.Error(), DosError::ReadFault);
  EXPECT_EQ(input.Peek(), kEndOfText);
  input.Close();
  EXPECT_EQ(dos.OpenHandles(), 0u);
}

TEST(TovrikTextInput, AMissingFileGivesItsErrorAndNoText) {
  MemoryDos dos;
  TextInput input;
  EXPECT_EQ(input.Open(dos, "absent"), DosError::FileNotFound);
  // After the failed open the handle is still standard input; ended_ keeps Peek() from reading
  // there. Error() records failed reads, not failed opens.
  EXPECT_EQ(input.Peek(), kEndOfText);
  EXPECT_EQ(input.Error(), DosError::None);
}

}  // namespace
}  // namespace tovrik
