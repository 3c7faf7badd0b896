// PosixDos's disk buffers: what is written and read ahead reaches the file, and the file
// position, whenever it matters.
#include "posix_disk_cache.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "files.h"
#include "posix_dos_fixture.h"

namespace tovrik {
namespace {

using dostest::readFile;

class TovrikPosixDiskCache : public TovrikPosixDos {
 protected:
  Handle CreateFile(const char* name) {
    const DosResult<Handle> created = dos.Create(PathOf(name));
    EXPECT_TRUE(created.Ok());
    return created.value;
  }
  // The count is 16 bits wide, so a text must stay below 65536 bytes.
  DosResult<std::uint16_t> Put(Handle handle, const std::string& text) {
    return dos.Write(handle, reinterpret_cast<const std::uint8_t*>(text.data()),
                     static_cast<std::uint16_t>(text.size()));
  }
};

TEST_F(TovrikPosixDiskCache, WritesReachTheFileByCloseCommitSeekAndCommands) {
  const Handle handle = CreateFile("c.txt");
  // The three bytes only wait in the write-behind until Commit settles the descriptor.
  ASSERT_EQ(Put(handle, "one").value, 3);
  ASSERT_EQ(dos.Commit(handle), DosError::None);
  EXPECT_EQ(readFile(PathOf("c.txt")), "one");
  ASSERT_EQ(Put(handle, "two").value, 3);
  // A command run meanwhile sees what was written.
  ASSERT_EQ(
      dos.Execute("/bin/sh", "/C cat '" + PathOf("c.txt") + "' > '" + PathOf("seen") + "'", false),
      DosError::None);
  EXPECT_EQ(readFile(PathOf("seen")), "onetwo");
  ASSERT_EQ(Put(handle, "three").value, 5);
  // Seek settles before it moves, so the end already counts the waiting bytes: 3 + 3 + 5 = 11.
  EXPECT_EQ(dos.Seek(handle, 0, SeekOrigin::End).value, 11);
  ASSERT_EQ(Put(handle, "!").value, 1);
  EXPECT_EQ(dos.Close(handle), DosError::None);
  EXPECT_EQ(readFile(PathOf("c.txt")), "onetwothree!");
}

TEST_F(TovrikPosixDiskCache, ReadAheadIsGivenBackWhenThePositionMatters) {
  ASSERT_TRUE(dostest::writeFile(PathOf("r.txt"), std::string(1000, 'a') + "XYZ"));
  const DosResult<Handle> opened = dos.Open(PathOf("r.txt"), OpenMode::ReadWrite);
  ASSERT_TRUE(opened.Ok());
  std::uint8_t block[128];
  ASSERT_EQ(dos.Read(opened.value, block, sizeof block).value, 128);
  // The file's 1003 bytes fit in the read-ahead, so without giving back the unread ones the
  // position would be 1003.
  EXPECT_EQ(dos.Seek(opened.value, 0, SeekOrigin::Current).value, 128);
  ASSERT_EQ(dos.Read(opened.value, block, sizeof block).value, 128);
  // Writing after reading goes on at the position read up to.
  ASSERT_EQ(Put(opened.value, "|").value, 1);
  EXPECT_EQ(dos.Close(opened.value), DosError::None);
  // Two blocks of 128 were read, so the mark replaces the byte at offset 256 and 1000 - 257 = 743
  // letters follow it.
  EXPECT_EQ(readFile(PathOf("r.txt")), std::string(256, 'a') + "|" + std::string(743, 'a') + "XYZ");
}

TEST_F(TovrikPosixDiskCache, AWriteThatFailsLaterIsToldByTheNextCall) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction saved {};
  // Passing the file size limit raises SIGXFSZ, which by default ends the process; ignored, it
  // lets the write fail with an error instead.
  sigaction(SIGXFSZ, &ignore, &saved);
  struct rlimit limit {};
  getrlimit(RLIMIT_FSIZE, &limit);
  struct rlimit small = limit;
  // Only the soft limit is lowered, as an unprivileged process could not raise the hard one again.
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

  const Handle handle = CreateFile("big.txt");
  EXPECT_EQ(Put(handle, std::string(200, 'x')).value, 200);  // still in the cache
  EXPECT_EQ(dos.Commit(handle), DosError::WriteFault);
  // The file can grow no further, yet this succeeds because the byte is only collected.
  EXPECT_EQ(Put(handle, "y").value, 1);
  // Execute writes what waits but does not return that failure; the slot keeps it for the next
  // call on the handle, here Close.
  EXPECT_EQ(dos.Execute("/bin/sh", "/C true", false), DosError::None);
  EXPECT_EQ(dos.Close(handle), DosError::WriteFault);

  setrlimit(RLIMIT_FSIZE, &limit);
  sigaction(SIGXFSZ, &saved, nullptr);
}

TEST(TovrikPosixDiskCacheEnd, TheProgramsEndGivesBackWhatStandardInputReadAhead) {
  const dostest::ScratchDirectory scratch("tovrik-stdin");
  const std::string name = scratch / "input";
  ASSERT_TRUE(dostest::writeFile(name, std::string(5000, 's')));
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const int savedInput = dup(0);
  // Both descriptors share one file position, which outlives the PosixDos below and can be checked
  // afterwards.
  dup2(fd, 0);
  {
    char* none[] = {nullptr};
    PosixDos dos(std::span<char* const>(none, 0), none);
    std::uint8_t block[128];
    EXPECT_EQ(dos.Read(kStandardInput, block, sizeof block).value, 128);
  }
  // The destructor settles every descriptor. Otherwise the position would be 5000, as the whole
  // file fits in the read-ahead.
  EXPECT_EQ(lseek(0, 0, SEEK_CUR), 128);
  dup2(savedInput, 0);
  close(savedInput);
  close(fd);
}

}  // namespace
}  // namespace tovrik
