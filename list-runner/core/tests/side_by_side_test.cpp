// The list loop with several commands at once, against commands in memory whose order of ending
// each test chooses.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "memory_command_pool.h"
#include "memory_dos.h"
#include "runner.h"

namespace tovrik {
namespace {

constexpr char kShell[] = "C:\\COMMAND.COM";

// A DOS with an interpreter, commands side by side beside it, and the state of a run.
struct SideBySideRun {
  SideBySideRun() {
    dos.SetEnvironment({"COMSPEC=C:\\COMMAND.COM"});
    dos.programs = {kShell};
  }

  int RunList(const std::string& parameters, unsigned jobs) {
    dos.commandTail = "--jobs " + std::to_string(jobs) + " " + parameters;
    return RunTovrik(dos, pool, *state);
  }

  MemoryDos dos;
  MemoryCommandPool pool{dos};
  std::unique_ptr<RunnerState> state = std::make_unique<RunnerState>();
};

class TovrikSideBySide : public testing::Test, protected SideBySideRun {};

// What the commands "echo a" to "echo e" write, handed over in list order.
const std::string kOutputsInOrder =
    "out /C echo a\nout /C echo b\nout /C echo c\nout /C echo d\nout /C echo e\n";
const std::string kErrorsInOrder =
    "err /C echo a\nerr /C echo b\nerr /C echo c\nerr /C echo d\nerr /C echo e\n";

TEST(TovrikSideBySideOrder, OutputsComeInListOrderWhateverOrderCommandsEndIn) {
  struct Case {
    unsigned jobs;
    std::vector<Ticket> endOrder;
    std::size_t mostRunning;
  };
  const std::vector<Case> cases = {
      {2, {}, 2},
      {2, {4, 3, 2, 1, 0}, 2},
      {3, {4, 3, 2, 1, 0}, 3},
      {3, {1, 0, 3, 2, 4}, 3},
      {3, {2, 4, 0, 3, 1}, 3},
      {5, {4, 2, 0, 1, 3}, 5},
      {9, {3, 1}, 5},           // a window wider than the list
      {0, {4, 3, 2, 1, 0}, 4},  // one per processor: the fake has 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "jobs " << c.jobs << ", end order " << testing::PrintToString(c.endOrder));
    SideBySideRun run;
    MemoryDos& dos = run.dos;
    MemoryCommandPool& pool = run.pool;
    dos.standardInput.bytes = "a\r\nb\r\nc\r\nd\r\ne\r\n";
    pool.endOrder = c.endOrder;
    EXPECT_EQ(run.RunList("echo @1", c.jobs), kExitSuccess);
    EXPECT_EQ(pool.handedOver, (std::vector<Ticket>{0, 1, 2, 3, 4}));
    EXPECT_EQ(pool.output, kOutputsInOrder);
    EXPECT_EQ(pool.errors, kErrorsInOrder);
    EXPECT_EQ(pool.mostRunning, c.mostRunning);
    EXPECT_TRUE(dos.executions.empty());
    EXPECT_EQ(pool.Held(), 0u);
    EXPECT_TRUE(dos.errorLines.empty());
  }
}

TEST_F(TovrikSideBySide, EachOutputIsHandedOverOnceAllBeforeItHaveEnded) {
  dos.standardInput.bytes = "a\r\nb\r\nc\r\nd\r\n";
  pool.endOrder = {1, 0, 3, 2};
  EXPECT_EQ(RunList("echo @1", 2), kExitSuccess);
  // The second command ends first: the third starts in its place, while its output waits for the
  // first command's.
  EXPECT_EQ(pool.events,
            (std::vector<std::string>{"start 0", "start 1", "end 1", "start 2", "end 0", "hand 0",
                                      "hand 1", "start 3", "end 3", "end 2", "hand 2", "hand 3"}));
}

TEST_F(TovrikSideBySide, TheWindowNeverHoldsMoreThanTheCommandsAskedFor) {
  std::string list;
  for (int i = 0; i < 40; ++i)
    list.append("f").append(std::to_string(i)).append("\r\n");
  dos.standardInput.bytes = list;
  for (Ticket t = 40; t-- > 0;)
    pool.endOrder.push_back(t);  // the latest started always ends first
  EXPECT_EQ(RunList("del @1", 3), kExitSuccess);
  EXPECT_EQ(pool.mostRunning, 3u);
  EXPECT_EQ(pool.starts.size(), 40u);
  ASSERT_EQ(pool.handedOver.size(), 40u);
  for (Ticket t = 0; t < 40; ++t)
    EXPECT_EQ(pool.handedOver[t], t);
}

TEST_F(TovrikSideBySide, OutputsWaitingForASlowCommandAreHeldWithinBounds) {
  std::string list;
  for (int i = 0; i < 600; ++i)
    list.append("f").append(std::to_string(i)).append("\r\n");
  dos.standardInput.bytes = list;
  // The first command of every stretch ends last: the others end and wait for it.
  for (Ticket t = 1; t < 600; ++t)
    pool.endOrder.push_back(t);
  pool.endOrder.push_back(0);
  EXPECT_EQ(RunList("del @1", 2), kExitSuccess);
  EXPECT_EQ(pool.mostRunning, 2u);
  EXPECT_EQ(pool.mostHeld, kMostHeld);
  ASSERT_EQ(pool.handedOver.size(), 600u);
  for (Ticket t = 0; t < 600; ++t)
    EXPECT_EQ(pool.handedOver[t], t);
}

TEST_F(TovrikSideBySide, AnInterpreterThatCannotStartIsReportedOnceAndGivesStatus1) {
  dos.programs.clear();
  dos.standardInput.bytes = "a\r\nb\r\nc\r\n";
  EXPECT_EQ(RunList("echo @1", 2), kExitFailure);
  EXPECT_EQ(pool.starts.size(), 3u);  // every line is still tried
  EXPECT_TRUE(pool.handedOver.empty());
  EXPECT_EQ(dos.errorLines,
            std::vector<std::string>{"Cannot run command interpreter C:\\COMMAND.COM"});
}

TEST_F(TovrikSideBySide, OutputsWithNowhereToWaitAreReportedOnceAndGiveStatus1) {
  pool.noTemporaryFiles = true;
  dos.standardInput.bytes = "a\r\nb\r\nc\r\n";
  EXPECT_EQ(RunList("echo @1", 2), kExitFailure);
  EXPECT_EQ(pool.starts.size(), 3u);
  EXPECT_TRUE(pool.handedOver.empty());
  EXPECT_EQ(dos.errorLines, std::vector<std::string>{
                                "Cannot run the command of list line 1: no temporary file can be "
                                "made for its output (is TMPDIR a folder tovrik may write in?)"});
}

TEST_F(TovrikSideBySide, RefusedCommandsAreNotStartedAndTheOthersStillRun) {
  // A NUL byte cannot be passed; a line feed is refused before anything is started.
  dos.standardInput.bytes = std::string("a\r\nb\0c\r\nd\ne\r\nf\r\n", 16);
  EXPECT_EQ(RunList("echo @1", 3), kExitFailure);
  EXPECT_EQ(pool.starts,
            (std::vector<std::string>{"/C echo a", std::string("/C echo b\0c", 11), "/C echo f"}));
  EXPECT_EQ(pool.output, "out /C echo a\nout /C echo f\n");
  ASSERT_EQ(dos.errorLines.size(), 3u);
  EXPECT_EQ(dos.errorLines[0], "Cannot pass the command of list line 2 to the command interpreter");
  EXPECT_EQ(dos.errorLines[1], "Cannot run the command of list line 3: it holds a line feed");
}

TEST(TovrikSideBySideBreak, CtrlBreakStopsEveryRunningCommandAndDropsTheirOutputs) {
  struct Case {
    std::vector<Ticket> endOrder;
    std::vector<Ticket> handedOver;
    std::vector<Ticket> stopped;
    std::vector<Ticket> dropped;
  };
  // Three at once; the break comes in the second wait, when four commands have started.
  const std::vector<Case> cases = {
      {{}, {0}, {1, 2, 3}, {}},
      // The third ended first: it waits for the first two, and is dropped with them.
      {{2}, {}, {0, 1, 3}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.endOrder));
    SideBySideRun run;
    MemoryCommandPool& pool = run.pool;
    run.dos.standardInput.bytes = "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n";
    pool.endOrder = c.endOrder;
    pool.breakDuringWait = 2;
    EXPECT_EQ(run.RunList("echo @1", 3), kExitBreak);
    EXPECT_EQ(pool.handedOver, c.handedOver);
    EXPECT_EQ(pool.stopped, c.stopped);
    EXPECT_EQ(pool.dropped, c.dropped);
    EXPECT_EQ(pool.starts.size(), 4u);
    EXPECT_EQ(pool.Held(), 0u);
    // Nothing more is waited for or handed over once the commands are stopped.
    ASSERT_FALSE(pool.events.empty());
    EXPECT_EQ(pool.events.back().substr(0, 5), "stop ");
    EXPECT_EQ(pool.waits, 2u);
  }
}

TEST_F(TovrikSideBySide, CtrlBreakWhileTheListIsReadStopsTheCommandsStarted) {
  std::string list;
  for (int i = 0; i < 30; ++i)
    list.append("f").append(std::to_string(i)).append("\r\n");
  dos.files["l"].bytes = list;
  dos.files["l"].readFailsAt = 128;  // the second block
  dos.files["l"].readError = DosError::Interrupted;
  pool.endOrder = {1};
  EXPECT_EQ(RunList("@Il del @1", 4), kExitBreak);
  EXPECT_FALSE(pool.stopped.empty());
  EXPECT_EQ(pool.handedOver.size() + pool.stopped.size() + pool.dropped.size(), pool.starts.size());
  EXPECT_EQ(pool.Held(), 0u);
}

TEST_F(TovrikSideBySide, WriteModeIgnoresJobs) {
  dos.standardInput.bytes = "a\r\nb\r\n";
  EXPECT_EQ(RunList("@T del @1", 3), kExitSuccess);
  EXPECT_EQ(dos.standardOutput.bytes, " del a\r\n del b\r\n");
  EXPECT_TRUE(pool.starts.empty());
  EXPECT_TRUE(dos.executions.empty());
}

TEST_F(TovrikSideBySide, OneJobRunsEachCommandToItsEndAsBefore) {
  dos.standardInput.bytes = "a\r\nb\r\n";
  EXPECT_EQ(RunList("del @1", 1), kExitSuccess);
  EXPECT_TRUE(pool.starts.empty());
  EXPECT_EQ(dos.executions.size(), 2u);
}

TEST_F(TovrikSideBySide, ABreakInWriteModeLeavesWholeLinesInTheBatchFile) {
  // Lines of 10 bytes: the first block of 128 holds 12 whole lines and part of the 13th, and
  // Ctrl-Break cuts the read of the second block short.
  std::string list;
  for (int i = 1; i <= 30; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "file%04d\r\n", i);
    list += line;
  }
  dos.files["l"].bytes = list;
  dos.files["l"].readFailsAt = 128;
  dos.files["l"].readError = DosError::Interrupted;
  EXPECT_EQ(RunList("@Il @Oout.bat @T del @1", 3), kExitBreak);
  std::string expected;
  for (int i = 1; i <= 12; ++i) {
    char line[24];
    std::snprintf(line, sizeof line, " del file%04d\r\n", i);
    expected += line;
  }
  // The output was written in blocks of 128 bytes, across line ends; it still ends at a whole
  // line.
  EXPECT_EQ(dos.files["out.bat"].bytes, expected);
}

}  // namespace
}  // namespace tovrik
