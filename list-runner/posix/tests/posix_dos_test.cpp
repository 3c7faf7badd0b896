/*
 * Checks the DOS services against real files, devices, pseudo-terminals, child processes and
 * signals. Most tests use a fixture whose PosixDos exists before the test body runs; those that
 * need a special state at construction, such as a closed descriptor or an ignored signal, set it
 * up first and build their own. Break flags, signal actions and standard descriptors belong to the
 * whole process, so tests that change the latter two put them back. What a child process saw or
 * did is read from files it wrote in the scratch directory.
 */
#include "posix_dos.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files.h"
#include "posix_dos_fixture.h"

namespace tovrik {
namespace {

using dostest::readFile;

TEST(TovrikEnvironmentBlock, ComspecComesFirstAndDefaultsToTheStandardShell) {
  using namespace std::string_literals;
  char* withComspec[] = {const_cast<char*>("A=1"), const_cast<char*>("COMSPEC=/bin/bash"),
                         const_cast<char*>("B=2"), nullptr};
  char* without[] = {const_cast<char*>("A=1"), const_cast<char*>("B=2"), nullptr};
  char* empty[] = {nullptr};
  char* blank[] = {const_cast<char*>("COMSPEC="), const_cast<char*>("A=1"), nullptr};
  // The block contains NUL bytes, so it is compared by its full length. The expected texts carry
  // the s suffix for the same reason.
  const auto text = [](const std::vector<std::uint8_t>& block) {
    return std::string(block.begin(), block.end());
  };
  EXPECT_EQ(text(MakeEnvironmentBlock(withComspec)), "COMSPEC=/bin/bash\0A=1\0B=2\0\0"s);
  EXPECT_EQ(text(MakeEnvironmentBlock(without)), "COMSPEC=/bin/sh\0A=1\0B=2\0\0"s);
  // Even with no variables there are two NULs: one ends the COMSPEC entry, the other ends the
  // block.
  EXPECT_EQ(text(MakeEnvironmentBlock(empty)), "COMSPEC=/bin/sh\0\0"s);
  // An empty COMSPEC names no interpreter: it is taken as unset.
  EXPECT_EQ(text(MakeEnvironmentBlock(blank)), "COMSPEC=/bin/sh\0A=1\0\0"s);
}

TEST(TovrikCommandTail, TheArgumentsJoinedBySingleBlanks) {
  // The empty third argument still gets its separating blank, hence the two blanks between "@1"
  // and "x". Blanks inside an argument are kept as they are.
  char* arguments[] = {const_cast<char*>("{a   b}"), const_cast<char*>("@1"), const_cast<char*>(""),
                       const_cast<char*>("x")};
  char* environment[] = {nullptr};
  const PosixDos dos(arguments, environment);
  EXPECT_EQ(const_cast<PosixDos&>(dos).CommandTail(), "{a   b} @1  x");
}

TEST_F(TovrikPosixDos, FilesAreOpenedCreatedReadWrittenAndCut) {
  const std::string name = PathOf("f.txt");
  EXPECT_EQ(dos.Open(name, OpenMode::ReadWrite).error, DosError::FileNotFound);
  EXPECT_EQ(dos.Open(PathOf("no/f.txt"), OpenMode::ReadOnly).error, DosError::FileNotFound);
  // The system does open a directory for reading; Open finds out by fstat afterwards, closes it
  // and refuses.
  EXPECT_EQ(dos.Open(scratch.path(), OpenMode::ReadOnly).error, DosError::AccessDenied);

  const DosResult<Handle> created = dos.Create(name);
  ASSERT_TRUE(created.Ok());
  // Nothing the program opens is handed on to the commands it runs.
  EXPECT_NE(fcntl(created.value, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_FALSE(dos.IsDevice(created.value));
  // The byte 0x1A in the middle is ordinary data: 5 + 1 + 5 = 11 bytes, which the seek to the end
  // must confirm.
  const std::string text = "hello\x1Aworld";
  EXPECT_EQ(dos.Write(created.value, reinterpret_cast<const std::uint8_t*>(text.data()),
                      static_cast<std::uint16_t>(text.size()))
                .value,
            text.size());
  EXPECT_EQ(dos.Seek(created.value, 0, SeekOrigin::End).value, 11);
  EXPECT_EQ(dos.Seek(created.value, 5, SeekOrigin::Start).value, 5);
  // A write of no bytes cuts the file at the current position, here 5, so "hello" is left. The
  // data pointer is not used and may be null.
  EXPECT_EQ(dos.Write(created.value, nullptr, 0).error, DosError::None);
  EXPECT_EQ(dos.Close(created.value), DosError::None);
  EXPECT_EQ(readFile(name), "hello");

  const DosResult<Handle> opened = dos.Open(name, OpenMode::ReadOnly);
  ASSERT_TRUE(opened.Ok());
  std::uint8_t buffer[16];
  EXPECT_EQ(dos.Read(opened.value, buffer, sizeof buffer).value, 5);
  EXPECT_EQ(dos.Read(opened.value, buffer, sizeof buffer).value, 0);
  // The descriptor was opened for reading only, and the refusal must come from this call, not
  // later from Close.
  EXPECT_EQ(dos.Write(opened.value, buffer, 1).error, DosError::InvalidHandle);
  dos.Close(opened.value);
}

TEST_F(TovrikPosixDos, AWriteOnlyDescriptorIsReadBackThroughItsFile) {
  const std::string name = PathOf("w.txt");
  ASSERT_TRUE(dostest::writeFile(name, "abc\x1A"));
  // A plain read() on this descriptor would fail. Handles are file descriptors, so one opened
  // outside `dos` can be passed to it.
  const int fd = open(name.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(dos.Seek(static_cast<Handle>(fd), 1, SeekOrigin::Start).value, 1);
  std::uint8_t buffer[8];
  const DosResult<std::uint16_t> got = dos.Read(static_cast<Handle>(fd), buffer, sizeof buffer);
  ASSERT_TRUE(got.Ok());
  EXPECT_EQ(std::string(buffer, buffer + got.value), "bc\x1A");
  close(fd);
}

TEST_F(TovrikPosixDos, CharacterDevicesAreDevicesPipesAreNot) {
  const DosResult<Handle> null = dos.Open("/dev/null", OpenMode::ReadWrite);
  ASSERT_TRUE(null.Ok());
  EXPECT_TRUE(dos.IsDevice(null.value));
  EXPECT_FALSE(dos.IsConsole(null.value));
  dos.Close(null.value);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_FALSE(dos.IsDevice(static_cast<Handle>(ends[0])));
  EXPECT_FALSE(dos.IsConsole(static_cast<Handle>(ends[0])));
  // A pipe has no position, so lseek fails and Seek passes the error on.
  EXPECT_FALSE(dos.Seek(static_cast<Handle>(ends[0]), 0, SeekOrigin::End).Ok());
  close(ends[0]);
  close(ends[1]);
}

TEST_F(TovrikPosixDos, ADeviceThatIsNoTerminalIsWrittenBehindLikeAFile) {
  if (!dostest::isCharacterDevice("/dev/full")) GTEST_SKIP() << "/dev/full is no device here";
  const DosResult<Handle> full = dos.Open("/dev/full", OpenMode::ReadWrite);
  ASSERT_TRUE(full.Ok());
  // On Linux, every write to /dev/full fails for lack of space, which makes the moment of the real
  // write visible.
  const std::uint8_t byte = 'x';
  // Taken now; the device's refusal comes when the bytes go out.
  EXPECT_EQ(dos.Write(full.value, &byte, 1).value, 1);
  EXPECT_EQ(dos.Commit(full.value), DosError::WriteFault);
  // A second byte after the failed Commit shows that the handle still takes data, and that Close
  // reports a late failure as Commit does.
  EXPECT_EQ(dos.Write(full.value, &byte, 1).value, 1);
  EXPECT_EQ(dos.Close(full.value), DosError::WriteFault);
}

// A pseudo-terminal: the program's side is the console, the other side types.
class TovrikPosixConsole : public TovrikPosixDos {
 protected:
  void SetUp() override {
    TovrikPosixDos::SetUp();
    keyboard = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The checks stop at the first failure, so grantpt and unlockpt never get an invalid
    // descriptor.
    if (keyboard < 0 || grantpt(keyboard) != 0 || unlockpt(keyboard) != 0) {
      GTEST_SKIP() << "no pseudo-terminal here";
    }
    const DosResult<Handle> opened = dos.Open(ptsname(keyboard), OpenMode::ReadWrite);
    ASSERT_TRUE(opened.Ok());
    console = opened.value;
  }
  void TearDown() override {
    // TearDown also runs when SetUp skipped the test, so either descriptor may still be -1.
    if (console >= 0) dos.Close(console);
    if (keyboard >= 0) close(keyboard);
  }
  void Type(const std::string& keys) const {
    ASSERT_EQ(write(keyboard, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // `count` must not exceed the 128 bytes of the buffer.
  std::string Read(std::uint16_t count) {
    std::uint8_t buffer[128];
    const DosResult<std::uint16_t> got = dos.Read(console, buffer, count);
    EXPECT_TRUE(got.Ok());
    return std::string(buffer, buffer + got.value);
  }

  int keyboard = -1;
  Handle console = -1;
};

TEST_F(TovrikPosixConsole, ATerminalIsTheConsoleAndItsLinesEndWithCrLf) {
  EXPECT_TRUE(dos.IsDevice(console));
  EXPECT_TRUE(dos.IsConsole(console));
  // The terminal hands out one line per read, even though three were typed at once. For a count of
  // 128 at most 64 bytes are asked for: "ab" and LF arrive as 3 bytes and grow to 4 with the CR.
  Type("ab\n\nc\n");
  EXPECT_EQ(Read(128), "ab\r\n");
  EXPECT_EQ(Read(128), "\r\n");
  // One byte at a time, the line end still comes whole.
  EXPECT_EQ(Read(1), "c");
  // With room for one byte, the LF read here is given out as CR and remembered; the next call
  // returns the LF without reading the terminal.
  EXPECT_EQ(Read(1), "\r");
  EXPECT_EQ(Read(1), "\n");
  // Ctrl-D at the start of a line: the end of the input.
  Type("\x04");
  EXPECT_EQ(Read(128), "");
}

// The fixture is not used because its PosixDos would be built while standard input is still open.
TEST(TovrikPosixDosStandardHandles, AStandardHandleClosedAtStartStaysClosedForTheProgram) {
  const dostest::ScratchDirectory scratch("tovrik-closed");
  const int savedInput = dup(STDIN_FILENO);
  ASSERT_GE(savedInput, 0);
  close(STDIN_FILENO);
  {
    char* none[] = {nullptr};
    PosixDos dos(std::span<char* const>(none, 0), none);
    std::uint8_t byte;
    EXPECT_EQ(dos.Read(kStandardInput, &byte, 1).error, DosError::InvalidHandle);
    EXPECT_FALSE(dos.IsDevice(kStandardInput));
    EXPECT_FALSE(dos.IsConsole(kStandardInput));
    EXPECT_FALSE(dos.Seek(kStandardInput, 0, SeekOrigin::End).Ok());
    // The number stays taken, by the null device that the commands get.
    const DosResult<Handle> created = dos.Create(scratch / "f");
    ASSERT_TRUE(created.Ok());
    EXPECT_NE(created.value, kStandardInput);
    dos.Close(created.value);
    // Standard input is not detached here, so the null device the command sees can only be the one
    // the constructor put there.
    EXPECT_EQ(
        dos.Execute("/bin/sh", "/C readlink /proc/self/fd/0 > '" + (scratch / "in") + "'", false),
        DosError::None);
    EXPECT_EQ(readFile(scratch / "in"), "/dev/null\n");
  }
  // The null device still occupies descriptor 0 after `dos` is gone; dup2 replaces it with the
  // real input in one step.
  dup2(savedInput, STDIN_FILENO);
  close(savedInput);
}

TEST_F(TovrikPosixDos, ExecuteRunsTheCommandThroughTheShellAndWaits) {
  const std::string out = PathOf("out");
  // The shell must see its own path as $0 and no further parameters, so nothing of the call leaks
  // into the command.
  EXPECT_EQ(dos.Execute("/bin/sh", "/C echo \"$0\" $# > '" + out + "'; exit 3", false),
            DosError::None);
  EXPECT_EQ(readFile(out), "/bin/sh 0\n");
  EXPECT_EQ(dos.LastReturnCode().code, 3);
  EXPECT_TRUE(dos.LastReturnCode().endedNormally);
  EXPECT_EQ(dos.Execute("/bin/sh", "/C readlink /proc/self/fd/0 > '" + out + "'", true),
            DosError::None);
  EXPECT_EQ(readFile(out), "/dev/null\n");
  EXPECT_TRUE(dos.LastReturnCode().Succeeded());
  // A command killed by a signal was still started, so Execute reports no error. The signal number
  // is found only in the return code, marked as not a normal end.
  EXPECT_EQ(dos.Execute("/bin/sh", "/C kill -KILL $$", false), DosError::None);
  EXPECT_EQ(dos.LastReturnCode().code, SIGKILL);
  EXPECT_FALSE(dos.LastReturnCode().endedNormally);
  EXPECT_EQ(dos.Execute("/bin/sh", "/C ", false), DosError::None);
  // A command nearly as long as one argument of sh -c may be (131,071 bytes).
  const std::string word(131000, 'w');
  // printf %s adds no line end, so the file must equal the word exactly; a cut command line would
  // show.
  EXPECT_EQ(dos.Execute("/bin/sh", "/C printf %s " + word + " > '" + out + "'", false),
            DosError::None);
  EXPECT_EQ(readFile(out), word);
}

TEST_F(TovrikPosixDos, AnInterpreterThatCannotStartIsAnError) {
  EXPECT_EQ(dos.Execute(PathOf("missing"), "/C true", false), DosError::FileNotFound);
  EXPECT_EQ(dos.Execute("", "/C true", false), DosError::FileNotFound);
  EXPECT_EQ(dos.Execute(scratch.path(), "/C true", false), DosError::AccessDenied);
  using namespace std::string_literals;
  EXPECT_EQ(dos.Execute("/bin/sh", "/C echo a\0b"s, false), DosError::InvalidData);
}

TEST_F(TovrikPosixDos, ABreakSignalIsCaughtAndCutsReadsShort) {
  // The break flag is shared by the whole process. It is clear here because constructing the
  // fixture's `dos` resets it.
  EXPECT_FALSE(dos.BreakRequested());
  ASSERT_EQ(raise(SIGTERM), 0);
  EXPECT_TRUE(dos.BreakRequested());
  std::uint8_t byte;
  // Read tests the flag before it touches the descriptor, so this cannot hang waiting for input.
  EXPECT_EQ(dos.Read(kStandardInput, &byte, 1).error, DosError::Interrupted);
}

TEST(TovrikPosixDosSignals, AnIgnoredSignalStaysIgnoredAndTheOldActionsComeBack) {
  for (const int signal : kBreakSignals) {
    SCOPED_TRACE(signal);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction saved {};
    sigaction(signal, &ignore, &saved);
    {
      char* none[] = {nullptr};
      PosixDos dos(std::span<char* const>(none, 0), none);
      struct sigaction now {};
      sigaction(signal, nullptr, &now);
      EXPECT_EQ(now.sa_handler, SIG_IGN);
      struct sigaction other {};
      // Picks a break signal other than the ignored one: SIGHUP when SIGTERM is ignored, otherwise
      // SIGTERM.
      sigaction(signal == SIGTERM ? SIGHUP : SIGTERM, nullptr, &other);
      EXPECT_NE(other.sa_handler, SIG_DFL);  // taken over as Ctrl-Break
    }
    // The destructor leaves the ignored signal alone, as it never took it over, so the test must
    // restore that one itself before the check below.
    sigaction(signal, &saved, nullptr);
    for (const int other : kBreakSignals) {
      struct sigaction after {};
      sigaction(other, nullptr, &after);
      // This holds only if the test process was itself started with the default action for all
      // three signals.
      EXPECT_EQ(after.sa_handler, SIG_DFL);
    }
  }
}

}  // namespace
}  // namespace tovrik
