// Signals from outside wait for the end of a PostponedOutsideSignals scope, and
// then do what they would have done.
#include "postponed_outside_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "files.h"
#include "scratch_directory.h"

namespace tarvin {
namespace {

TEST(PostponedOutsideSignals, SignalFromOutsideEndsTheProgramOnlyAfterTheScope) {
  dostest::ScratchDirectory scratch("tarvin-signals");
  ASSERT_FALSE(scratch.path().empty());
  const std::string marker = scratch / "finished";
  for (int number : {SIGTERM, SIGINT, SIGHUP, SIGUSR1}) {
    SCOPED_TRACE(strsignal(number));
    std::filesystem::remove(marker);
    // In a child of its own, which the signal ends.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      {
        PostponedOutsideSignals postponed;
        ::kill(::getpid(), number);
        dostest::writeFile(marker, "the work went on to its end");
      }
      ::_exit(0);  // not reached: the signal is delivered at the scope's end
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << "status " << status;
    EXPECT_EQ(dostest::readFile(marker), "the work went on to its end");
  }
}

}  // namespace
}  // namespace tarvin
