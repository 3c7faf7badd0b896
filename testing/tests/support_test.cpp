// The shared test support on real processes, files, images and terminals.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "fat_image.h"
#include "files.h"
#include "program_run.h"
#include "scratch_directory.h"
#include "time_zone.h"
#include "tmux_terminal.h"

namespace dostest {
namespace {

// Locks the inner folder before the outer one, since with `a` at mode 0 an ordinary user can no
// longer reach `a/b`. The path is copied out because the object is gone when the check runs.
TEST(ScratchDirectory, RemovesEverythingEvenWhatTheTestLockedAway) {
  std::string kept;
  {
    ScratchDirectory scratch("support");
    ASSERT_FALSE(scratch.path().empty());
    kept = scratch.path();
    std::filesystem::create_directories(scratch / "a/b");
    ASSERT_TRUE(writeFile(scratch / "a/b/file", "x"));
    ::chmod((scratch / "a/b").c_str(), 0);
    ::chmod((scratch / "a").c_str(), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(Files, TellCharacterDevicesFromOtherFiles) {
  ScratchDirectory scratch("support");
  ASSERT_TRUE(writeFile(scratch / "plain", "x"));
  EXPECT_FALSE(isCharacterDevice(scratch / "plain"));
  // A directory and a missing path must both give false, not only a plain file.
  EXPECT_FALSE(isCharacterDevice(scratch.path()));
  EXPECT_FALSE(isCharacterDevice(scratch / "missing"));
  EXPECT_TRUE(isCharacterDevice("/dev/null"));
}

// cat returns the input on standard output, while ${HOME-gone} gives "gone" only when HOME is
// unset, so "setgone" shows one variable added and the other removed.
TEST(Program, GivesOutputErrorsAndStatusOfExitsAndSignals) {
  const ProgramRun exited =
      runProgram({.program = "/bin/sh",
                  .arguments = {"-c", "cat; echo \"$ADDED${HOME-gone}\" >&2; exit 4"},
                  .environment = {"ADDED=set", "HOME"},
                  .input = "in"});
  EXPECT_EQ(exited.status, 4);
  EXPECT_EQ(exited.output, "in");
  EXPECT_EQ(exited.errors, "setgone\n");

  Program sleeper({.program = "/bin/sleep", .arguments = {"30"}});
  ASSERT_GT(sleeper.pid(), 0);
  sleeper.signal(SIGTERM);
  EXPECT_EQ(sleeper.finish().status, 128 + SIGTERM);

  // 100 ms is far too short for the sleep, so finish() returns without a status, and the
  // temporary's destructor then kills the child.
  const ProgramRun hung = Program({.program = "/bin/sleep", .arguments = {"30"}})
                              .finish(std::chrono::milliseconds(100));
  EXPECT_EQ(hung.status, -1);
}

TEST(Program, ProcessStatGivesStateAndParent) {
  Program sleeper({.program = "/bin/sleep", .arguments = {"30"}});
  const pid_t pid = sleeper.pid();
  ASSERT_GT(pid, 0);
  // Waits for the sleeping state, as the child may still be starting when the constructor returns.
  ASSERT_TRUE(waitFor([&] { return processStat(pid).state == 'S'; }));
  EXPECT_EQ(processStat(pid).parent, ::getpid());
  sleeper.signal(SIGKILL);
  EXPECT_EQ(sleeper.finish().status, 128 + SIGKILL);
  // An ended child that nobody has waited for would still have its /proc entry, so '?' also shows
  // that finish() collected it.
  EXPECT_EQ(processStat(pid).state, '?');  // reaped
}

// The background subshell makes the file `started` only after setting its trap, so the signal
// cannot come too early. If only the outer shell were signalled, the subshell would loop on and
// "child" would never be printed. The second wait is there because the trap interrupts the first.
TEST(Program, SignalsReachTheWholeGroup) {
  ScratchDirectory scratch("support");
  Program shell({.program = "/bin/sh",
                 .arguments = {"-c",
                               "trap 'echo parent' TERM; (trap 'echo child; exit' TERM; "
                               "touch started; while :; do sleep 0.01; done) & wait; wait"},
                 .directory = scratch.path(),
                 .ownProcessGroup = true});
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(scratch / "started"); }));
  shell.signal(SIGTERM);
  const ProgramRun run = shell.finish();
  EXPECT_NE(run.output.find("child"), std::string::npos) << run.output;
}

TEST(FatImage, BuildsWhatMtoolsLists) {
  FatImage image(360, "LABEL");
  image.makeDirectory("SUB");
  image.addFile("SUB/FILE.TXT", 1025);
  image.addFile("SUB/GONE.TXT", 1);
  image.deleteFile("SUB/GONE.TXT");
  ASSERT_TRUE(image.ok()) << image.failures();
  EXPECT_NE(image.listing("SUB").find("FILE     TXT      1025"), std::string::npos)
      << image.listing("SUB");
  EXPECT_EQ(image.listing("SUB").find("GONE"), std::string::npos) << image.listing("SUB");
  // 1025 bytes is one more than 1024, so the file takes two clusters of 1024 and SUB takes one:
  // 362496 - 3072 = 359424. The deleted file must have given its space back.
  EXPECT_EQ(image.freeBytes(), 362496 - 2 * 1024 - 1024);

  FatImage broken(1, "");
  EXPECT_FALSE(broken.ok());
}

TEST(TimeZone, SetsLocalTimeForItsScopeOnly) {
  const auto hourAtEpoch = [] {
    const std::time_t epoch = 0;
    std::tm local{};
    ::localtime_r(&epoch, &local);
    return local.tm_hour;
  };
  // The outer zone gives the inner one a known value to put back, whatever TZ the test was started
  // with.
  TimeZone outer("UTC0");
  {
    TimeZone inner("EST5");
    // EST5 is five hours behind UTC, so the epoch falls at 19:00 on the day before.
    EXPECT_EQ(hourAtEpoch(), 19);
    EXPECT_STREQ(std::getenv("TZ"), "EST5");
  }
  EXPECT_EQ(hourAtEpoch(), 0);
  EXPECT_STREQ(std::getenv("TZ"), "UTC0");
}

// The prompt has no newline, so the terminal's echo of the typed word lands right behind it as
// "secondtyped". The two empty strings fill the screen up to its five rows.
TEST(TmuxTerminal, ShowsTheScreenAndTellsHowTheCommandEnded) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is missing";
  TmuxTerminal terminal("printf 'first\\nsecond'; read line; echo \"got $line\"; exit 7", 40, 5);
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.waitForText("second"));
  terminal.literal("typed");
  terminal.keys("Enter");
  int status = 0;
  ASSERT_TRUE(terminal.waitForEnd(status));
  EXPECT_EQ(status, 7);
  // The last screen stays as the command left it.
  const std::vector<std::string> screen = terminal.screen();
  EXPECT_EQ(screen, (std::vector<std::string>{"first", "secondtyped", "got typed", "", ""}));

  TmuxTerminal killed("sleep 30", 40, 5);
  // Signals the sleep itself, not the window's shell, which has to live on to record 128 + 15 =
  // 143.
  const pid_t sleeper = killed.childRunning("sleep");
  ASSERT_GT(sleeper, 0);
  ::kill(sleeper, SIGTERM);
  ASSERT_TRUE(killed.waitForEnd(status));
  EXPECT_EQ(status, 128 + SIGTERM);
}

}  // namespace
}  // namespace dostest
