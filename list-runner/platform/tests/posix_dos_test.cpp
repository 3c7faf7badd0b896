/*
 * Tests PosixDos against the real system: temporary files, devices, pipes, signals and commands
 * run by the shell. Most tests use a fixture that gives them a fresh directory and a PosixDos of
 * their own; those about signals or standard input build one in an inner block, so that its
 * destructor has run before the last checks. The second half is about data held between the
 * program and the file, and looks at the file from outside to see when it arrives. Tests that
 * change state of the whole process, such as signal actions, limits or descriptor 0, put it back
 * themselves.
 */
#include "posix_dos.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tovrik {
namespace {

namespace fs = std::filesystem;

// Reads through a stream of its own, so it shows what has reached the file and not what PosixDos
// still holds. A missing file gives an empty string, just as an empty one does.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class TovrikPosixDos : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tovrik-posix-XXXXXX").string();
    // mkdtemp replaces the Xs in place, so it needs a writable string, which then holds the real
    // name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string PathOf(const char* name) const { return (dir / name).string(); }

  fs::path dir;
  // The two arrays must stay declared before `dos`: members are initialized in order of
  // declaration, and `dos` is built from them.
  char* noArguments[1] = {nullptr};
  char* environment[3] = {const_cast<char*>("COMSPEC=/bin/sh"), const_cast<char*>("A=1"), nullptr};
  PosixDos dos{std::span<char* const>(noArguments, 0), environment};
};

TEST(TovrikEnvironmentBlock, ComspecComesFirstAndDefaultsToTheStandardShell) {
  using namespace std::string_literals;
  char* withComspec[] = {const_cast<char*>("A=1"), const_cast<char*>("COMSPEC=/bin/bash"),
                         const_cast<char*>("B=2"), nullptr};
  char* without[] = {const_cast<char*>("A=1"), const_cast<char*>("B=2"), nullptr};
  char* empty[] = {nullptr};
  const auto text = [](const std::vector<std::uint8_t>& block) {
    return std::string(block.begin(), block.end());
  };
  // The s suffix keeps the NULs inside the literal; a plain string would end at the first one.
  // COMSPEC moves from second to first place here, while the others keep their order.
  EXPECT_EQ(text(MakeEnvironmentBlock(withComspec)), "COMSPEC=/bin/bash\0A=1\0B=2\0\0"s);
  EXPECT_EQ(text(MakeEnvironmentBlock(without)), "COMSPEC=/bin/sh\0A=1\0B=2\0\0"s);
  EXPECT_EQ(text(MakeEnvironmentBlock(empty)), "COMSPEC=/bin/sh\0\0"s);
}

TEST(TovrikCommandTail, TheArgumentsJoinedBySingleBlanks) {
  char* arguments[] = {const_cast<char*>("{a   b}"), const_cast<char*>("@1"), const_cast<char*>(""),
                       const_cast<char*>("x")};
  char* environment[] = {nullptr};
  const PosixDos dos(arguments, environment);
  // Blanks inside an argument stay as they are, and the empty argument leaves two blanks between
  // "@1" and "x".
  EXPECT_EQ(const_cast<PosixDos&>(dos).CommandTail(), "{a   b} @1  x");
}

TEST_F(TovrikPosixDos, FilesAreOpenedCreatedReadWrittenAndCut) {
  const std::string name = PathOf("f.txt");
  EXPECT_EQ(dos.Open(name, OpenMode::ReadWrite).error, DosError::FileNotFound);
  // A missing directory on the way is told like a missing file, while opening a directory itself
  // is refused.
  EXPECT_EQ(dos.Open(PathOf("no/f.txt"), OpenMode::ReadOnly).error, DosError::FileNotFound);
  EXPECT_EQ(dos.Open(dir.string(), OpenMode::ReadOnly).error, DosError::AccessDenied);

  // A handle's value is the descriptor's number, so the test can pass it to fcntl, and elsewhere
  // passes descriptors of its own as handles.
  const DosResult<Handle> created = dos.Create(name);
  ASSERT_TRUE(created.Ok());
  // Nothing the program opens is handed on to the commands it runs.
  EXPECT_NE(fcntl(created.value, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_FALSE(dos.IsDevice(created.value));
  // The escape ends before "w", which is no hex digit, so this is 5 + 1 + 5 = 11 bytes. Byte 0x1A
  // has to be stored like any other.
  const std::string text = "hello\x1Aworld";
  EXPECT_EQ(dos.Write(created.value, reinterpret_cast<const std::uint8_t*>(text.data()),
                      static_cast<std::uint16_t>(text.size()))
                .value,
            text.size());
  EXPECT_EQ(dos.Seek(created.value, 0, SeekOrigin::End).value, 11);
  EXPECT_EQ(dos.Seek(created.value, 5, SeekOrigin::Start).value, 5);
  // A write of no bytes cuts the file at the position, here 5, which leaves "hello". No data is
  // needed for it.
  EXPECT_EQ(dos.Write(created.value, nullptr, 0).error, DosError::None);
  EXPECT_EQ(dos.Close(created.value), DosError::None);
  EXPECT_EQ(Slurp(name), "hello");

  const DosResult<Handle> opened = dos.Open(name, OpenMode::ReadOnly);
  ASSERT_TRUE(opened.Ok());
  std::uint8_t buffer[16];
  EXPECT_EQ(dos.Read(opened.value, buffer, sizeof buffer).value, 5);
  EXPECT_EQ(dos.Read(opened.value, buffer, sizeof buffer).value, 0);
  EXPECT_EQ(dos.Write(opened.value, buffer, 1).error, DosError::InvalidHandle);
  dos.Close(opened.value);
}

TEST_F(TovrikPosixDos, AWriteOnlyDescriptorIsReadBackThroughItsFile) {
  const std::string name = PathOf("w.txt");
  std::ofstream(name) << "abc\x1A";
  // This is the kind of descriptor a shell's >> gives. A plain read() on it fails, yet the bytes
  // must come back, and from the position the seek below sets.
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
  dos.Close(null.value);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_FALSE(dos.IsDevice(static_cast<Handle>(ends[0])));
  // A pipe has no position, so the seek must report failure.
  EXPECT_FALSE(dos.Seek(static_cast<Handle>(ends[0]), 0, SeekOrigin::End).Ok());
  close(ends[0]);
  close(ends[1]);
}

TEST_F(TovrikPosixDos, AFullDeviceIsAWriteFault) {
  // On Linux, each write to /dev/full fails for lack of space. The error is expected from Write
  // itself, unlike for a disk file, where it may come later.
  const DosResult<Handle> full = dos.Open("/dev/full", OpenMode::ReadWrite);
  ASSERT_TRUE(full.Ok());
  const std::uint8_t byte = 'x';
  EXPECT_EQ(dos.Write(full.value, &byte, 1).error, DosError::WriteFault);
  dos.Close(full.value);
}

TEST_F(TovrikPosixDos, ExecuteRunsTheCommandThroughTheShellAndWaits) {
  const std::string out = PathOf("out");
  // The command's exit status 3 is not an error of Execute, which tells whether the interpreter
  // could run. The output shows that the shell gets its own path as $0 and no further arguments;
  // that it is complete right away shows the wait.
  EXPECT_EQ(dos.Execute("/bin/sh", "/C echo \"$0\" $# > '" + out + "'; exit 3", false),
            DosError::None);
  EXPECT_EQ(Slurp(out), "/bin/sh 0\n");
  // With standard input detached, the command finds /dev/null on descriptor 0, read here through
  // Linux's /proc.
  EXPECT_EQ(dos.Execute("/bin/sh", "/C readlink /proc/self/fd/0 > '" + out + "'", true),
            DosError::None);
  EXPECT_EQ(Slurp(out), "/dev/null\n");
  EXPECT_EQ(dos.Execute("/bin/sh", "/C ", false), DosError::None);
}

TEST_F(TovrikPosixDos, AnInterpreterThatCannotStartIsAnError) {
  EXPECT_EQ(dos.Execute(PathOf("missing"), "/C true", false), DosError::FileNotFound);
  EXPECT_EQ(dos.Execute("", "/C true", false), DosError::FileNotFound);
  EXPECT_EQ(dos.Execute(dir.string(), "/C true", false), DosError::AccessDenied);
  using namespace std::string_literals;
  // The s suffix matters: without it the tail would end at "echo a" and run normally.
  EXPECT_EQ(dos.Execute("/bin/sh", "/C echo a\0b"s, false), DosError::InvalidData);
}

TEST_F(TovrikPosixDos, ABreakSignalIsCaughtAndCutsReadsShort) {
  EXPECT_FALSE(dos.BreakRequested());
  // raise returns after the handler has run, so the flag can be checked at once. Without the
  // handler PosixDos installs, SIGTERM would end the test program.
  ASSERT_EQ(raise(SIGTERM), 0);
  EXPECT_TRUE(dos.BreakRequested());
  std::uint8_t byte;
  // A read after the break returns at once and does not wait for input.
  EXPECT_EQ(dos.Read(kStandardInput, &byte, 1).error, DosError::Interrupted);
}

TEST(TovrikPosixDosSignals, AnIgnoredSignalStaysIgnoredAndTheOldActionsComeBack) {
  struct sigaction ignore {};
  // Has to be in place before PosixDos is built, as a shell does for a command it starts in the
  // background.
  ignore.sa_handler = SIG_IGN;
  struct sigaction saved {};
  sigaction(SIGINT, &ignore, &saved);
  {
    char* none[] = {nullptr};
    PosixDos dos(std::span<char* const>(none, 0), none);
    struct sigaction now {};
    // A null new action makes sigaction report the current one and change nothing.
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
  }
  sigaction(SIGINT, &saved, nullptr);
  struct sigaction after {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace tovrik

namespace tovrik {
namespace {

class TovrikPosixDiskCache : public TovrikPosixDos {
 protected:
  Handle CreateFile(const char* name) {
    const DosResult<Handle> created = dos.Create(PathOf(name));
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(created.Ok());
    return created.value;
  }
  DosResult<std::uint16_t> Put(Handle handle, const std::string& text) {
    return dos.Write(handle, reinterpret_cast<const std::uint8_t*>(text.data()),
                     static_cast<std::uint16_t>(text.size()));
  }
};

TEST_F(TovrikPosixDiskCache, WritesReachTheFileByCloseCommitSeekAndCommands) {
  const Handle handle = CreateFile("c.txt");
  ASSERT_EQ(Put(handle, "one").value, 3);
  ASSERT_EQ(dos.Commit(handle), DosError::None);
  EXPECT_EQ(Slurp(PathOf("c.txt")), "one");
  // No Commit follows, so Execute itself has to bring "two" to the file before the command reads
  // it.
  ASSERT_EQ(Put(handle, "two").value, 3);
  // A command run meanwhile sees what was written.
  ASSERT_EQ(
      dos.Execute("/bin/sh", "/C cat '" + PathOf("c.txt") + "' > '" + PathOf("seen") + "'", false),
      DosError::None);
  EXPECT_EQ(Slurp(PathOf("seen")), "onetwo");
  ASSERT_EQ(Put(handle, "three").value, 5);
  // The end must count "three", written just before: 3 + 3 + 5 = 11.
  EXPECT_EQ(dos.Seek(handle, 0, SeekOrigin::End).value, 11);
  ASSERT_EQ(Put(handle, "!").value, 1);
  EXPECT_EQ(dos.Close(handle), DosError::None);
  EXPECT_EQ(Slurp(PathOf("c.txt")), "onetwothree!");
}

TEST_F(TovrikPosixDiskCache, ReadAheadIsGivenBackWhenThePositionMatters) {
  std::ofstream(PathOf("r.txt")) << std::string(1000, 'a') << "XYZ";
  const DosResult<Handle> opened = dos.Open(PathOf("r.txt"), OpenMode::ReadWrite);
  ASSERT_TRUE(opened.Ok());
  std::uint8_t block[128];
  ASSERT_EQ(dos.Read(opened.value, block, sizeof block).value, 128);
  // The position told is that of the bytes handed out, however many were read ahead.
  EXPECT_EQ(dos.Seek(opened.value, 0, SeekOrigin::Current).value, 128);
  ASSERT_EQ(dos.Read(opened.value, block, sizeof block).value, 128);
  // Writing after reading goes on at the position read up to.
  ASSERT_EQ(Put(opened.value, "|").value, 1);
  EXPECT_EQ(dos.Close(opened.value), DosError::None);
  // The "|" replaces the byte at offset 256, after two reads of 128. Of the 1000 letters, 256
  // stand before it and 743 after, and the length stays 1003.
  EXPECT_EQ(Slurp(PathOf("r.txt")), std::string(256, 'a') + "|" + std::string(743, 'a') + "XYZ");
}

TEST_F(TovrikPosixDiskCache, AWriteThatFailsLaterIsToldByTheNextCall) {
  struct sigaction ignore {};
  // Passing the file size limit raises SIGXFSZ, which by default ends the process; ignored, it
  // lets the write fail with an error.
  ignore.sa_handler = SIG_IGN;
  struct sigaction saved {};
  sigaction(SIGXFSZ, &ignore, &saved);
  struct rlimit limit {};
  getrlimit(RLIMIT_FSIZE, &limit);
  struct rlimit small = limit;
  // Lowering the soft limit alone allows it to be raised again at the end.
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

  const Handle handle = CreateFile("big.txt");
  EXPECT_EQ(Put(handle, std::string(200, 'x')).value, 200);  // still in the cache
  EXPECT_EQ(dos.Commit(handle), DosError::WriteFault);
  // The failure was told by Commit, so this write is accepted again.
  EXPECT_EQ(Put(handle, "y").value, 1);
  // Execute answers for the command and not for the file, so the failure to write "y" is left for
  // Close to tell.
  EXPECT_EQ(dos.Execute("/bin/sh", "/C true", false), DosError::None);
  EXPECT_EQ(dos.Close(handle), DosError::WriteFault);

  // The limit goes back before the signal's action, so that SIGXFSZ cannot strike in between.
  setrlimit(RLIMIT_FSIZE, &limit);
  sigaction(SIGXFSZ, &saved, nullptr);
}

TEST(TovrikPosixDiskCacheEnd, TheProgramsEndGivesBackWhatStandardInputReadAhead) {
  const std::string name = (fs::temp_directory_path() / "tovrik-stdin-XXXXXX").string();
  std::string pattern = name;
  const int fd = mkstemp(pattern.data());
  ASSERT_GE(fd, 0);
  const std::string text(5000, 's');
  ASSERT_EQ(write(fd, text.data(), text.size()), 5000);
  // Writing left the position at 5000; the reads below have to begin at 0.
  lseek(fd, 0, SEEK_SET);
  const int savedInput = dup(0);
  dup2(fd, 0);
  {
    char* none[] = {nullptr};
    PosixDos dos(std::span<char* const>(none, 0), none);
    std::uint8_t block[128];
    EXPECT_EQ(dos.Read(kStandardInput, block, sizeof block).value, 128);
  }
  // Descriptor 0 shares its position with `fd`. It must stand at 128, not at the end of what was
  // read ahead, so that the next program on the same input goes on with the first byte not handed
  // out.
  EXPECT_EQ(lseek(0, 0, SEEK_CUR), 128);
  dup2(savedInput, 0);
  close(savedInput);
  close(fd);
  unlink(pattern.c_str());
}

}  // namespace
}  // namespace tovrik
