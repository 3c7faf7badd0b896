// The command pool on real processes, files and signals.
#include "posix_command_pool.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "files.h"
#include "posix_dos_fixture.h"
#include "program_run.h"

namespace tovrik {
namespace {

using namespace std::chrono_literals;

// Standard output and standard error of this process into two files of the scratch directory,
// until Restore().
class CapturedStreams {
 public:
  // The buffers are flushed before the descriptors change hands, so text that stdio still holds
  // goes to the old streams and not into the captured files.
  CapturedStreams(const std::string& output, const std::string& errors) {
    std::fflush(stdout);
    std::fflush(stderr);
    savedOutput_ = dup(STDOUT_FILENO);
    savedErrors_ = dup(STDERR_FILENO);
    Redirect(output, STDOUT_FILENO);
    Redirect(errors, STDERR_FILENO);
  }
  ~CapturedStreams() { Restore(); }
  CapturedStreams(const CapturedStreams&) = delete;
  CapturedStreams& operator=(const CapturedStreams&) = delete;

  void Restore() {
    // savedOutput_ doubles as the flag for work still to do. A test may call Restore() before it
    // reads the files, and the destructor's second call then finds -1 and leaves the descriptors
    // alone.
    if (savedOutput_ < 0) return;
    dup2(savedOutput_, STDOUT_FILENO);
    dup2(savedErrors_, STDERR_FILENO);
    close(savedOutput_);
    close(savedErrors_);
    savedOutput_ = savedErrors_ = -1;
  }

 private:
  static void Redirect(const std::string& path, int fd) {
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // dup2 does not copy the close-on-exec flag, so the standard descriptor stays inheritable
    // although `file` itself is not.
    dup2(file, fd);
    close(file);
  }

  int savedOutput_ = -1;
  int savedErrors_ = -1;
};

// The inherited `dos` has installed the break handlers before a pool exists. The tests that send
// SIGHUP need that, as the default action would end the test process.
class TovrikPosixCommandPool : public TovrikPosixDos {
 protected:
  void SetUp() override {
    TovrikPosixDos::SetUp();
    temporaryEntry = "TMPDIR=" + PathOf("tmp");
    ASSERT_TRUE(std::filesystem::create_directory(PathOf("tmp")));
    poolEnvironment[0] = temporaryEntry.data();
    pool = std::make_unique<PosixCommandPool>(poolEnvironment);
  }

  Ticket Start(const std::string& command) {
    const DosResult<Ticket> started = pool->Start("/bin/sh", "/C " + command);
    EXPECT_EQ(started.error, DosError::None) << command;
    return started.value;
  }

  // Whether the process `pid` has ended (gone, or a zombie nobody reaped).
  static bool Ended(pid_t pid) {
    const char state = dostest::processStat(pid).state;
    return state == '?' || state == 'Z';
  }

  // poolEnvironment points into this string's buffer, so the string must not change after SetUp().
  // The pool is declared last and is therefore destroyed first, while the environment, `dos` and
  // the scratch directory still exist.
  std::string temporaryEntry;
  char* poolEnvironment[2] = {nullptr, nullptr};
  std::unique_ptr<PosixCommandPool> pool;
};

TEST_F(TovrikPosixCommandPool, OutputsAndErrorsAreKeptPerCommandAndHandedOverWhole) {
  const Ticket slow = Start("sleep 0.3; echo first; echo first-error >&2");
  // 300000 bytes are more than a Linux pipe holds by default. A command whose output waited unread
  // in a pipe would block here and never end.
  const Ticket large = Start("head -c 300000 /dev/zero | tr '\\0' y; echo second-error >&2");
  const Ticket input = Start("echo third; readlink /proc/self/fd/0 >&2");
  // The kept files are unlinked at once.
  EXPECT_TRUE(std::filesystem::is_empty(PathOf("tmp")));
  // The commands may end in any order, so the tickets are compared as a set. A ticket reported
  // twice would leave fewer than three in it.
  std::set<Ticket> ended;
  for (int i = 0; i < 3; ++i) {
    const DosResult<EndedCommand> one = pool->WaitForAny();
    ASSERT_EQ(one.error, DosError::None);
    ended.insert(one.value.ticket);
  }
  EXPECT_EQ(ended, (std::set<Ticket>{slow, large, input}));
  EXPECT_EQ(pool->WaitForAny().error, DosError::GeneralFailure);  // nothing runs any more

  CapturedStreams captured(PathOf("out"), PathOf("err"));
  // The order of these calls decides the order of the text: "first" leads although its command
  // sleeps and probably ends last.
  pool->HandOver(slow);
  pool->HandOver(large);
  pool->HandOver(input);
  pool->HandOver(input);  // forgotten: nothing more
  captured.Restore();
  EXPECT_EQ(dostest::readFile(PathOf("out")), "first\n" + std::string(300000, 'y') + "third\n");
  EXPECT_EQ(dostest::readFile(PathOf("err")), "first-error\nsecond-error\n/dev/null\n");
}

TEST_F(TovrikPosixCommandPool, TellsHowEachCommandEnded) {
  struct Case {
    const char* command;
    ReturnCode expected;
  };
  const std::vector<Case> cases = {
      {"true", {0, true}}, {"exit 7", {7, true}}, {"kill -KILL $$", {SIGKILL, false}}};
  // Keyed by ticket because the ends may come in another order than the starts. at() throws for a
  // ticket that was never given out.
  std::map<Ticket, ReturnCode> expected;
  for (const Case& c : cases)
    expected[Start(c.command)] = c.expected;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const DosResult<EndedCommand> one = pool->WaitForAny();
    ASSERT_EQ(one.error, DosError::None);
    const ReturnCode& want = expected.at(one.value.ticket);
    EXPECT_EQ(one.value.returned.code, want.code) << one.value.ticket;
    EXPECT_EQ(one.value.returned.endedNormally, want.endedNormally) << one.value.ticket;
  }
  CapturedStreams captured(PathOf("out"), PathOf("err"));
  for (const auto& [ticket, code] : expected)
    pool->HandOver(ticket);
}

TEST_F(TovrikPosixCommandPool, AReaderThatHasGoneDropsTheOutputAndNothingElse) {
  const Ticket first = Start("echo lost");
  // Waiting first makes sure that the command has ended and its output is complete before the
  // reader goes away.
  ASSERT_EQ(pool->WaitForAny().value.ticket, first);
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  // With the only reading end closed, a write to the pipe fails with EPIPE and also raises
  // SIGPIPE, whose default action ends the process.
  close(ends[0]);
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  dup2(ends[1], STDOUT_FILENO);
  close(ends[1]);
  pool->HandOver(first);  // EPIPE, not SIGPIPE: the test goes on
  dup2(saved, STDOUT_FILENO);
  close(saved);
  // A SIGPIPE that was merely blocked during the write would still be pending and would strike
  // once unblocked, so none may be left over.
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
  // The pool goes on working.
  const Ticket second = Start("true");
  EXPECT_EQ(pool->WaitForAny().value.ticket, second);
}

TEST_F(TovrikPosixCommandPool, StopAllStopsTheCommandsAndWhatTheyStarted) {
  const auto started = std::chrono::steady_clock::now();
  // The shell writes down the process number of its background sleep. That lets the test check a
  // process which the pool did not start itself.
  Start("sleep 30 & echo $! > '" + PathOf("child") + "'; wait");
  Start("exec sleep 30");
  const Ticket quick = Start("echo dropped");
  // The file exists, still empty, before echo fills it, and stoi throws on empty text. So the wait
  // is for content.
  ASSERT_TRUE(dostest::waitFor([&] { return !dostest::readFile(PathOf("child")).empty(); }));
  const pid_t child = std::stoi(dostest::readFile(PathOf("child")));
  ASSERT_EQ(pool->WaitForAny().value.ticket, quick);

  CapturedStreams captured(PathOf("out"), PathOf("err"));
  pool->StopAll();
  pool->HandOver(quick);  // dropped with the rest
  captured.Restore();
  // The sleeps last 30 seconds, so less than 10 shows that they were stopped and not waited for.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_TRUE(dostest::waitFor([&] { return Ended(child); }));
  EXPECT_EQ(dostest::readFile(PathOf("out")), "");
  EXPECT_EQ(pool->WaitForAny().error, DosError::GeneralFailure);
}

TEST_F(TovrikPosixCommandPool, ACommandThatIgnoresTheStopIsKilled) {
  // "ready" is written after the trap is set. Stopping earlier could end the shell by a plain
  // SIGTERM and the test would prove nothing.
  Start("trap '' TERM; echo ready > '" + PathOf("ready") + "'; while :; do sleep 0.1; done");
  ASSERT_TRUE(dostest::waitFor([&] { return !dostest::readFile(PathOf("ready")).empty(); }));
  const auto started = std::chrono::steady_clock::now();
  pool->StopAll();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_EQ(pool->WaitForAny().error, DosError::GeneralFailure);
}

TEST_F(TovrikPosixCommandPool, ABreakSignalCutsTheWaitShort) {
  Start("exec sleep 30");
  const pthread_t waiting = pthread_self();
  std::thread breaker([waiting] {
    std::this_thread::sleep_for(200ms);
    // The signal goes to the waiting thread itself. Sent to the whole process, it could be handled
    // by the breaker thread and leave the wait undisturbed.
    pthread_kill(waiting, SIGHUP);
  });
  const auto started = std::chrono::steady_clock::now();
  const DosResult<EndedCommand> cut = pool->WaitForAny();
  breaker.join();
  EXPECT_EQ(cut.error, DosError::Interrupted);
  EXPECT_TRUE(dos.BreakRequested());
  // Once pressed, every later wait ends at once.
  EXPECT_EQ(pool->WaitForAny().error, DosError::Interrupted);
  // The break ended only the wait; the 30-second sleep is still the pool's to stop.
  pool->StopAll();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST_F(TovrikPosixCommandPool, StartsFailAsExecuteDoes) {
  EXPECT_EQ(pool->Start(PathOf("missing"), "/C true").error, DosError::FileNotFound);
  EXPECT_EQ(pool->Start("", "/C true").error, DosError::FileNotFound);
  using std::string_literals::operator""s;
  // The literal needs its s suffix: as a plain C string it would end at the NUL, and the pool
  // would see a valid "echo a".
  EXPECT_EQ(pool->Start("/bin/sh", "/C echo a\0b"s).error, DosError::InvalidData);
  // No folder for the kept output.
  ASSERT_TRUE(std::filesystem::remove(PathOf("tmp")));
  // The folder is removed only now, so the errors above cannot come from its absence.
  EXPECT_EQ(pool->Start("/bin/sh", "/C true").error, DosError::OutputNotKept);
  EXPECT_GE(pool->ProcessorCount(), 1u);
}

// Execute passes the signal to the shell alone, which dies before it reaches touch, so "late" must
// not appear. The sleep may live on for its 5 seconds; with its streams on the null device it does
// not hold the test's own output open.
TEST_F(TovrikPosixDos, ABreakSignalStopsTheRunningCommandOnce) {
  const pthread_t waiting = pthread_self();
  std::thread breaker([waiting] {
    std::this_thread::sleep_for(200ms);
    pthread_kill(waiting, SIGHUP);
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(
      dos.Execute("/bin/sh",
                  "/C sleep 5 </dev/null >/dev/null 2>&1; touch '" + PathOf("late") + "'", false),
      DosError::None);
  breaker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_TRUE(dos.BreakRequested());
  EXPECT_FALSE(std::filesystem::exists(PathOf("late")));
}

}  // namespace
}  // namespace tovrik
