// The DOS handle services on real descriptors: files, pipes, devices and signals.
#include "posix_dos_handles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "dos_time.h"
#include "files.h"
#include "scratch_directory.h"

namespace kwendar {
namespace {

using namespace std::chrono_literals;

class KwendarPosixHandles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()); }
  std::string path(const char* name) const { return scratch_ / name; }
  int createFile(const char* name, const std::string& content) {
    const int fd = ::open(path(name).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ::lseek(fd, 0, SEEK_SET);
    return fd;
  }

  PosixDosHandles dos;

 private:
  dostest::ScratchDirectory scratch_{"kwendar-handles"};
};

TEST_F(KwendarPosixHandles, ReadsGoOnUntilTheCountOrTheEnd) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::thread writer([&] {
    for (int piece = 0; piece < 10; ++piece) {
      std::this_thread::sleep_for(2ms);
      ASSERT_EQ(::write(ends[1], "0123456789", 10), 10);
    }
    ::close(ends[1]);
  });
  char buffer[200];
  EXPECT_EQ(dos.read(ends[0], buffer, 60), 60);   // the pipe hands over ten bytes at a time
  EXPECT_EQ(dos.read(ends[0], buffer, 100), 40);  // the end of the input
  EXPECT_EQ(dos.read(ends[0], buffer, 100), 0);
  writer.join();
  ::close(ends[0]);
}

void ignoreSignal(int) {}

TEST_F(KwendarPosixHandles, InterruptedReadsAreRetried) {
  struct sigaction action {};
  action.sa_handler = ignoreSignal;  // no SA_RESTART: a blocked read fails with EINTR
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const pthread_t reader = pthread_self();
  std::thread writer([&] {
    std::this_thread::sleep_for(50ms);
    pthread_kill(reader, SIGUSR1);
    std::this_thread::sleep_for(50ms);
    ASSERT_EQ(::write(ends[1], "abc", 3), 3);
    ::close(ends[1]);
  });
  char buffer[8];
  EXPECT_EQ(dos.read(ends[0], buffer, 8), 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  writer.join();
  ::close(ends[0]);
  sigaction(SIGUSR1, &previous, nullptr);
}

TEST_F(KwendarPosixHandles, FailuresAreMinusOneWithTheSystemsReason) {
  EXPECT_EQ(dos.failureReason(), "");
  char buffer[4] = {};
  const int writeOnly = ::open(path("w").c_str(), O_WRONLY | O_CREAT, 0600);
  EXPECT_EQ(dos.read(writeOnly, buffer, 4), -1);
  EXPECT_EQ(dos.failureReason(), "Bad file descriptor");
  const int readOnly = ::open(path("w").c_str(), O_RDONLY);
  EXPECT_EQ(dos.write(readOnly, buffer, 4), -1);
  EXPECT_EQ(dos.duplicate(12345), -1);
  DosTimeDate stamp;
  EXPECT_EQ(dos.getTimeDate(12345, stamp), -1);
  EXPECT_EQ(dos.close(writeOnly), 0);
  EXPECT_EQ(dos.close(writeOnly), -1);
  EXPECT_EQ(dos.failureReason(), "Bad file descriptor");
  ::close(readOnly);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[1]);
  EXPECT_EQ(dos.read(ends[0], buffer, 4), 0);  // the end of the input is no failure
  EXPECT_EQ(dos.failureReason(), "Bad file descriptor");
  ::close(ends[0]);
}

TEST_F(KwendarPosixHandles, AFullDeviceFailsTheWrite) {
  if (!dostest::isCharacterDevice("/dev/full")) {
    GTEST_SKIP() << "/dev/full is not the character device here";
  }
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  const char buffer[4] = {};
  EXPECT_EQ(dos.write(full, buffer, 4), -1);
  EXPECT_EQ(dos.failureReason(), "No space left on device");
  ::close(full);
}

TEST_F(KwendarPosixHandles, SizesOfFilesWithHeldBackBytesAndOfPipes) {
  const int fd = createFile("f", "hello");
  EXPECT_EQ(dos.fileSize(fd), 5);
  ::lseek(fd, 0, SEEK_END);
  EXPECT_EQ(dos.write(fd, " world", 6), 6);
  EXPECT_EQ(dos.fileSize(fd), 11);  // six of them still held back
  EXPECT_EQ(dos.close(fd), 0);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_EQ(dos.fileSize(ends[0]), -1);
  ::close(ends[0]);
  ::close(ends[1]);
  EXPECT_EQ(dos.fileSize(12345), -1);
}

TEST_F(KwendarPosixHandles, TerminalsAreTold) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_FALSE(dos.isTerminal(ends[0]));
  ::close(ends[0]);
  ::close(ends[1]);
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    if (master >= 0) ::close(master);
    GTEST_SKIP() << "no pseudo-terminal here";
  }
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  EXPECT_TRUE(dos.isTerminal(terminal));
  ::close(terminal);
  ::close(master);
}

TEST_F(KwendarPosixHandles, TheClockGoesOnInMilliseconds) {
  const std::int64_t before = dos.milliseconds();
  std::this_thread::sleep_for(30ms);
  const std::int64_t after = dos.milliseconds();
  EXPECT_GE(after - before, 30);
  EXPECT_LT(after - before, 30000);
}

TEST_F(KwendarPosixHandles, DuplicatesShareThePositionAndOutliveTheOriginal) {
  const int fd = createFile("f", "hello world");
  const DosHandle copy = dos.duplicate(fd);
  ASSERT_GE(copy, 0);
  char buffer[16];
  EXPECT_EQ(dos.read(fd, buffer, 6), 6);
  EXPECT_EQ(dos.close(fd), 0);
  EXPECT_EQ(dos.read(copy, buffer, 16), 5);
  EXPECT_EQ(std::string(buffer, 5), "world");
  EXPECT_EQ(dos.close(copy), 0);
}

// Reads of a file go through a read-ahead buffer; the file's position still ends where the
// reads reached, for a duplicate and once the handles object is gone.
TEST_F(KwendarPosixHandles, AFileIsReadAheadButItsPositionIsWhereTheReadsReached) {
  std::string content(100000, '\0');
  for (std::size_t i = 0; i < content.size(); ++i)
    content[i] = static_cast<char>(i * 7 + i / 251);
  const int fd = createFile("f", content);
  std::string got(content.size(), '\0');
  {
    PosixDosHandles reader;
    ASSERT_EQ(reader.read(fd, got.data(), 1536), 1536);
    const DosHandle copy = reader.duplicate(fd);
    ASSERT_GE(copy, 0);
    EXPECT_EQ(::lseek(copy, 0, SEEK_CUR), 1536);
    ::close(copy);
    ASSERT_EQ(reader.read(fd, got.data() + 1536, 50000), 50000);
  }
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 51536);
  EXPECT_EQ(dos.read(fd, got.data() + 51536, 60000), 48464);  // short only at the end
  EXPECT_EQ(got, content);
  ::close(fd);
}

// Writes to a file are held back and put out later: all of them, in order, by flush and
// close, and a failure to put them out is reported by the call that tried.
TEST_F(KwendarPosixHandles, HeldBackWritesReachTheFileAndTheirFailuresAreReported) {
  const int fd = ::open(path("w").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  std::string expected;
  for (int piece = 0; piece < 60; ++piece) {
    // Blocks of the coders' sizes, and one larger than the buffer in between.
    const std::size_t size = piece == 30 ? 70000 : piece % 2 ? 1536 : 2047;
    std::string bytes(size, static_cast<char>('a' + piece % 26));
    bytes[0] = static_cast<char>(piece);
    ASSERT_EQ(dos.write(fd, bytes.data(), static_cast<std::int32_t>(size)),
              static_cast<std::int32_t>(size));
    expected += bytes;
  }
  EXPECT_EQ(dos.flush(fd), 0);
  std::string inFile(expected.size() + 1, '\0');
  EXPECT_EQ(::pread(fd, inFile.data(), inFile.size(), 0), static_cast<ssize_t>(expected.size()));
  inFile.resize(expected.size());
  EXPECT_EQ(inFile, expected);

  // A file size limit makes the held-back bytes fail once they are put out.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit small{static_cast<rlim_t>(expected.size() + 1000), limit.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string block(1536, 'z');
  EXPECT_EQ(dos.write(fd, block.data(), 1536), 1536);
  EXPECT_EQ(dos.flush(fd), -1);
  EXPECT_EQ(dos.failureReason(), "File too large");
  EXPECT_EQ(dos.write(fd, block.data(), 1536), 1536);
  EXPECT_EQ(dos.close(fd), -1);
  // Written directly, the bytes up to the limit go out and the write is short.
  const int direct = ::open(path("direct").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(direct, 0);
  const std::string large(expected.size() + 5000, 'y');
  EXPECT_EQ(dos.write(direct, large.data(), static_cast<std::int32_t>(large.size())),
            static_cast<std::int32_t>(expected.size() + 1000));
  EXPECT_EQ(dos.failureReason(), "File too large");
  ::close(direct);
  setrlimit(RLIMIT_FSIZE, &limit);
  sigaction(SIGXFSZ, &previous, nullptr);
}

// A pipe's reader (tar, the next command) gets the coders' small blocks gathered: nothing
// until the buffer fills or a flush or close, then every byte in order.
TEST_F(KwendarPosixHandles, WritesToAPipeAreGatheredAndAllArrive) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
  std::string expected;
  for (int piece = 0; piece < 3; ++piece) {
    const std::string bytes(1536, static_cast<char>('a' + piece));
    ASSERT_EQ(dos.write(ends[1], bytes.data(), 1536), 1536);
    expected += bytes;
  }
  char buffer[8192];
  EXPECT_EQ(::read(ends[0], buffer, sizeof buffer), -1);  // nothing yet
  EXPECT_EQ(dos.flush(ends[1]), 0);
  ASSERT_EQ(::read(ends[0], buffer, sizeof buffer), static_cast<ssize_t>(expected.size()));
  EXPECT_EQ(std::string(buffer, expected.size()), expected);
  EXPECT_EQ(dos.write(ends[1], "tail", 4), 4);
  EXPECT_EQ(dos.close(ends[1]), 0);
  ASSERT_EQ(::read(ends[0], buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string(buffer, 4), "tail");
  EXPECT_EQ(::read(ends[0], buffer, sizeof buffer), 0);  // closed
  ::close(ends[0]);
}

TEST_F(KwendarPosixHandles, TimeAndDateOfFiles) {
  setenv("TZ", "UTC0", 1);
  tzset();
  const int fd = createFile("f", "x");
  const timespec march1986[2] = {{0, UTIME_OMIT}, {511180221, 0}};
  ASSERT_EQ(::futimens(fd, march1986), 0);
  DosTimeDate stamp;
  ASSERT_EQ(dos.getTimeDate(fd, stamp), 0);
  EXPECT_EQ(stamp.time, 0x53CA);
  EXPECT_EQ(stamp.date, 0x0C6E);

  // 31 December 2107 23:59:58, set through a duplicate as the coders do.
  const DosHandle copy = dos.duplicate(fd);
  ASSERT_EQ(dos.setTimeDate(copy, {0xBF7D, 0xFF9F}), 0);
  struct stat status {};
  ASSERT_EQ(::stat(path("f").c_str(), &status), 0);
  EXPECT_EQ(status.st_mtim.tv_sec, 4354819198);
  EXPECT_EQ(dos.setTimeDate(copy, {0x0000, 0x0000}), -1);  // no month, no day
  ASSERT_EQ(::stat(path("f").c_str(), &status), 0);
  EXPECT_EQ(status.st_mtim.tv_sec, 4354819198);
  ::close(copy);
  ::close(fd);
  unsetenv("TZ");
  tzset();
}

TEST_F(KwendarPosixHandles, PipesGiveTheCurrentTimeAndTakeNone) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const DosTimeDate before = dosTimeFromPosix(std::time(nullptr));
  DosTimeDate stamp;
  ASSERT_EQ(dos.getTimeDate(ends[0], stamp), 0);
  const DosTimeDate after = dosTimeFromPosix(std::time(nullptr));
  const auto moment = [](DosTimeDate s) { return std::uint32_t{s.date} << 16 | s.time; };
  EXPECT_LE(moment(before), moment(stamp));
  EXPECT_LE(moment(stamp), moment(after));
  EXPECT_EQ(dos.setTimeDate(ends[1], {0x53CA, 0x0C6E}), 0);
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace
}  // namespace kwendar
