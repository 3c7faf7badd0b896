#include "runner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "memory_command_pool.h"
#include "memory_dos.h"

namespace tovrik {
namespace {

constexpr char kShell[] = "C:\\COMMAND.COM";

// A run of its own, on a DOS of its own.
int RunAlone(MemoryDos& dos, RunnerState& state) {
  // The pool is tied to the DOS passed in, not to the fixture's, and lives for this one call. The
  // caller owns dos and state and reads the results from them afterwards.
  MemoryCommandPool pool(dos);
  return RunTovrik(dos, pool, state);
}

// GoogleTest builds a new fixture object for each test, so changes to dos or state do not reach
// the next test.
class TovrikRunner : public testing::Test {
 protected:
  TovrikRunner() {
    // COMSPEC and the list of programs agree on one path, so the interpreter is found and starts.
    // Tests of a failing start change COMSPEC and leave programs as it is.
    dos.SetEnvironment({"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS"});
    dos.programs = {kShell};
  }

  // Replaces the command tail and runs at once, so all other setup on dos has to come before this
  // call.
  int Run(const std::string& parameters) {
    dos.commandTail = parameters;
    return RunTovrik(dos, pool, *state);
  }

  // Gives the tails in the order of execution. Attempts that failed are among them, because
  // dos.executions records those too.
  std::vector<std::string> Tails() const {
    std::vector<std::string> tails;
    for (const auto& execution : dos.executions)
      tails.push_back(execution.commandTail);
    return tails;
  }

  MemoryDos dos;
  // Built from dos, so it has to stay declared after it: members are constructed in the order of
  // declaration and destroyed in reverse.
  MemoryCommandPool pool{dos};
  std::unique_ptr<RunnerState> state = std::make_unique<RunnerState>();
};

TEST_F(TovrikRunner, RunsOneCommandPerLineThroughTheInterpreter) {
  // Three lines: a plain name, an empty line, and a quoted name followed by a second word. The
  // quotes keep the blank inside the first word and are themselves taken off.
  dos.files["files.lst"].bytes = "report.txt\r\n\r\n\"My File.txt\" x\r\n";
  EXPECT_EQ(Run("@Ifiles.lst copy @1 b:"), kExitSuccess);
  // The empty line still gives a command. Its @1 becomes nothing, which leaves the two blanks
  // around it side by side in "copy  b:".
  EXPECT_EQ(Tails(), (std::vector<std::string>{
                         "/C copy report.txt b:", "/C copy  b:", "/C copy My File.txt b:"}));
  for (const auto& execution : dos.executions) {
    EXPECT_EQ(execution.program, kShell);
    // The list comes from a file here, so the commands keep the standard input of the run.
    EXPECT_FALSE(execution.detachedStandardInput);
  }
  EXPECT_EQ(dos.standardOutput.bytes, "");
  EXPECT_TRUE(dos.errorLines.empty());
  EXPECT_EQ(dos.OpenHandles(), 0u);
}

TEST_F(TovrikRunner, AListFromStandardInputIsKeptFromTheCommands) {
  dos.standardInput.bytes = "a\r\nb";
  EXPECT_EQ(Run("del @1"), kExitSuccess);
  ASSERT_EQ(dos.executions.size(), 2u);
  // A command that shared this input could eat the lines not yet read, so it gets a detached one.
  EXPECT_TRUE(dos.executions[0].detachedStandardInput);
  EXPECT_EQ(dos.executions[1].commandTail, "/C del b");
}

TEST_F(TovrikRunner, AnEmptyTemplateRunsTheInterpreterWithASwitchAlone) {
  dos.files["l"].bytes = "x\r\n";
  // Once @Il and @Oo are taken out, no template is left, and the tail is the switch and its blank.
  EXPECT_EQ(Run("@Il @Oo"), kExitSuccess);
  EXPECT_EQ(Tails(), std::vector<std::string>{"/C "});
  // The output is opened also when commands run: a missing file is created and stays empty.
  ASSERT_TRUE(dos.files.contains("o"));
  // Looking up a missing name with [] would create an empty entry and let this check pass, hence
  // the contains check before it.
  EXPECT_EQ(dos.files["o"].bytes, "");
}

TEST_F(TovrikRunner, TheInterpreterPathIsCutTo63Characters) {
  // 3 + 70 = 73 characters, ten more than the 63 that are kept.
  const std::string longPath = "C:\\" + std::string(70, 'D');
  dos.SetEnvironment({"COMSPEC=" + longPath});
  // Just the cut path is a program here. Starting the full one would fail and give kExitFailure.
  dos.programs = {longPath.substr(0, 63)};
  dos.standardInput.bytes = "x";
  EXPECT_EQ(Run("@1"), kExitSuccess);
  ASSERT_EQ(dos.executions.size(), 1u);
  EXPECT_EQ(dos.executions[0].program, longPath.substr(0, 63));
}

TEST_F(TovrikRunner, WriteModeWritesCommandsAsLines) {
  dos.standardInput.bytes = "a.bak\r\nb.bak\r\n\r\n";
  EXPECT_EQ(Run("@T del @1"), kExitSuccess);
  // The blank after @T belongs to the template, so each line starts with one. The empty list line
  // gives " del " and its line end.
  EXPECT_EQ(dos.standardOutput.bytes, " del a.bak\r\n del b.bak\r\n del \r\n");
  EXPECT_TRUE(dos.executions.empty());
}

TEST_F(TovrikRunner, WriteModeNeedsNoInterpreter) {
  // No COMSPEC at all: in write mode that is no error, while a run of commands fails on it.
  dos.SetEnvironment({"PATH=C:\\DOS"});
  dos.standardInput.bytes = "a\r\n";
  EXPECT_EQ(Run("@T x @1"), kExitSuccess);
  EXPECT_EQ(dos.standardOutput.bytes, " x a\r\n");
  EXPECT_TRUE(dos.errorLines.empty());
}

TEST_F(TovrikRunner, AppendsToAnOutputFileCuttingItsCtrlZ) {
  // The first 11 bytes, up to the first Ctrl-Z, are kept. That byte and all after it go before the
  // new line is appended, since text behind a Ctrl-Z would lie past the end of the batch file.
  dos.files["del.bat"].bytes = "@echo off\r\n\x1A\x1A junk";
  dos.standardInput.bytes = "a.bak\r\n";
  EXPECT_EQ(Run("@Odel.bat @T del @1"), kExitSuccess);
  EXPECT_EQ(dos.files["del.bat"].bytes, "@echo off\r\n del a.bak\r\n");
}

TEST_F(TovrikRunner, StandardOutputOnDiskIsAppendedToAndCut) {
  // As a disk file, standard output is treated like a file named with @O: cut at its Ctrl-Z, then
  // appended to.
  dos.standardOutput.device = false;
  dos.standardOutput.bytes = "old\r\n\x1A";
  dos.standardInput.bytes = "n\r\n";
  EXPECT_EQ(Run("@1@T"), kExitSuccess);
  EXPECT_EQ(dos.standardOutput.bytes, "old\r\nn\r\n");
}

TEST_F(TovrikRunner, TheListEndsAtItsEndOrAtACtrlZ) {
  struct Case {
    std::string list;
    std::string output;
  };
  // A Ctrl-Z in the middle of a line ends that line as well: "b" before it still counts, and "c"
  // after it is not read. The literals are split after \x1A because a and c are hex digits and
  // would be taken into the escape.
  const std::vector<Case> cases = {
      {"", ""},
      {"\x1A"
       "a\r\n",
       ""},
      {"a\r\nb\r\n\x1A"
       "c\r\n",
       "[a]\r\n[b]\r\n"},
      {"a\r\nb\x1A"
       "c\r\n",
       "[a]\r\n[b]\r\n"},
      {"\r\n\r\n", "[]\r\n[]\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.list));
    MemoryDos fresh;
    fresh.standardInput.bytes = c.list;
    fresh.commandTail = "[@1]@T";
    RunnerState runState;
    EXPECT_EQ(RunAlone(fresh, runState), kExitSuccess);
    EXPECT_EQ(fresh.standardOutput.bytes, c.output);
  }
}

TEST_F(TovrikRunner, NoParametersWritesTheBannerAndReadsNothing) {
  dos.standardInput.readFailsAt = 0;  // a read would be reported
  // Blanks and tabs alone count as no parameters.
  dos.commandTail = " \t ";
  EXPECT_EQ(RunTovrik(dos, pool, *state), kExitSuccess);
  EXPECT_EQ(dos.standardOutput.bytes,
            "\r\nTovrik, a command for each line of a list\r\nVersion 1.1\r\n");
  EXPECT_TRUE(dos.errorLines.empty());
}

TEST_F(TovrikRunner, AListThatCannotBeOpenedIsReportedOnTheOutput) {
  for (const DosError error : {DosError::FileNotFound, DosError::AccessDenied}) {
    MemoryDos fresh;
    fresh.programs = {kShell};
    // Naming the file creates its entry, so for FileNotFound it has to be left out altogether.
    if (error != DosError::FileNotFound) fresh.files["list"].openError = error;
    fresh.commandTail = "@Ilist @Oout.bat @T x";
    RunnerState runState;
    EXPECT_EQ(RunAlone(fresh, runState), kExitFailure);
    // The message becomes a line of the output file, so the output has to be open before the list
    // is tried.
    EXPECT_EQ(fresh.files["out.bat"].bytes, "Error opening input file!\r\n");
    EXPECT_TRUE(fresh.executions.empty());
  }
}

TEST_F(TovrikRunner, AnOutputThatCannotBeOpenedEndsTheRun) {
  // The output is opened even though this run has no @T, so its failure stops the commands too.
  dos.files["out"].openError = DosError::AccessDenied;
  dos.files["out"].bytes = "keep";
  dos.standardInput.bytes = "a\r\n";
  EXPECT_EQ(Run("@Oout x @1"), kExitFailure);
  EXPECT_EQ(dos.errorLines, std::vector<std::string>{"Cannot open output file out"});
  EXPECT_TRUE(dos.executions.empty());
  EXPECT_EQ(dos.files["out"].bytes, "keep");
}

TEST_F(TovrikRunner, AReadErrorEndsTheRunAtOnce) {
  std::string list;
  for (int i = 0; i < 40; ++i)
    list += "line\r\n";
  dos.files["list"].bytes = list;
  // 40 lines of 6 bytes make 240 bytes. Byte 200 lies in the second block, 128 to 255, so that
  // read fails after the first block has been used: 21 lines take 126 bytes, and the 2 left over
  // are the cut line.
  dos.files["list"].readFailsAt = 200;
  EXPECT_EQ(Run("@Ilist x @1"), kExitFailure);
  // The first block of 128 bytes holds 21 whole lines; the line cut by the error is not run.
  EXPECT_EQ(dos.executions.size(), 21u);
  EXPECT_EQ(dos.errorLines, std::vector<std::string>{"Read error on list"});
}

TEST_F(TovrikRunner, AWriteErrorEndsTheRunAtOnce) {
  std::string list;
  for (int i = 0; i < 100; ++i)
    list += "line\r\n";
  dos.standardInput.bytes = list;
  // Each command is written as " x line" with CR LF, 9 bytes, so 100 lines need 900. The first
  // block of 128 fits, and of the second just 72 bytes do.
  dos.diskCapacity = 200;  // the second block is written short
  EXPECT_EQ(Run("@Oout @T x @1"), kExitFailure);
  EXPECT_EQ(dos.errorLines, std::vector<std::string>{"Write error on out"});
  EXPECT_EQ(dos.files["out"].bytes.size(), 200u);
}

TEST_F(TovrikRunner, AListThatIsAlsoTheOutputGrowsUntilTheDiskIsFull) {
  // Longer than a block: the commands written meanwhile are read back as list lines.
  std::string list;
  // 160 bytes, so a part of the list is still unread when the first commands are appended behind
  // it.
  for (int i = 0; i < 40; ++i)
    list += "ab\r\n";
  dos.files["LIST"].bytes = list;
  dos.diskCapacity = 4096;
  // A line of 4 bytes, "ab" and its end, gives one of 8, " ab ab" and its end. Read back, that
  // line gives another 8 bytes, so the end of the list keeps moving away and the full disk is what
  // stops the run.
  EXPECT_EQ(Run("@ILIST @OLIST @T @1 @1"), kExitFailure);
  EXPECT_EQ(dos.errorLines, std::vector<std::string>{"Write error on LIST"});
  EXPECT_EQ(dos.files["LIST"].bytes.size(), 4096u);
  EXPECT_EQ(dos.OpenHandles(), 0u);
}

TEST_F(TovrikRunner, AnInterpreterThatCannotStartIsReportedOnceAndTheLoopGoesOn) {
  dos.SetEnvironment({"COMSPEC=C:\\NONE.COM"});
  dos.standardInput.bytes = "a\r\nb\r\nc\r\n";
  EXPECT_EQ(Run("x @1"), kExitFailure);
  // All three lines are tried and recorded, though the error is reported once. One failed start is
  // enough for kExitFailure at the end.
  EXPECT_EQ(dos.executions.size(), 3u);
  EXPECT_EQ(dos.errorLines,
            std::vector<std::string>{"Cannot run command interpreter C:\\NONE.COM"});
}

TEST_F(TovrikRunner, AMissingComspecIsAnInterpreterThatCannotStart) {
  dos.SetEnvironment({"PATH=C:\\DOS"});
  dos.standardInput.bytes = "a\r\n";
  EXPECT_EQ(Run("x @1"), kExitFailure);
  // The missing variable gives an empty path, so the message ends in the blank before it.
  EXPECT_EQ(dos.errorLines, std::vector<std::string>{"Cannot run command interpreter "});
}

TEST_F(TovrikRunner, ACommandHoldingANulByteIsReportedAndTheLoopGoesOn) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes behind the NUL; a plain literal would end the string at "a".
  dos.standardInput.bytes = "a\0b\r\nc\r\n"s;
  EXPECT_EQ(Run("x @1"), kExitFailure);
  // The refused command is recorded as an attempt, and the next line still runs.
  EXPECT_EQ(Tails(), (std::vector<std::string>{"/C x a\0b"s, "/C x c"}));
  EXPECT_EQ(dos.errorLines,
            std::vector<std::string>{
                "Cannot pass the command of list line 1 to the command interpreter"});
}

TEST_F(TovrikRunner, ALineOrCommandThatDoesNotFitGivesNoCommand) {
  // Cut, the command would name another file than the line: "rm LLL...L" for "LLL...L.tmp".
  const std::string line300(300, 'q');
  struct Case {
    std::string parameters;
    std::string list;
    std::vector<std::string> tails;
    std::string output;
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      {"rm @L",
       "short\r\n" + std::string(77, 'k') + ".tmp\r\nlast\r\n",
       {"/C rm short", "/C rm last"},
       "",
       {"Cannot run the command of list line 2: it needs 84 characters where at most 80 fit"}},
      {"@T rm @L",
       "short\r\n" + std::string(77, 'k') + ".tmp\r\n",
       {},
       " rm short\r\n",
       {"Cannot write the command of list line 2: it needs 85 characters where at most 80 fit"}},
      {"x @2",
       line300 + " b\r\nc d\r\n",
       {"/C x d"},
       "",
       {"Cannot run the command of list line 1: the line has 302 characters where at most 255 "
        "fit"}},
      // A Linux list takes lines and commands as long as one argument of sh -c.
      {"x @2", line300 + " b\nc d\n", {"/C x b", "/C x d"}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters + " on " + c.list.substr(0, 20));
    MemoryDos fresh;
    fresh.programs = {kShell};
    fresh.SetEnvironment({"COMSPEC=C:\\COMMAND.COM"});
    fresh.standardInput.bytes = c.list;
    fresh.commandTail = c.parameters;
    RunnerState runState;
    EXPECT_EQ(RunAlone(fresh, runState), c.errors.empty() ? kExitSuccess : kExitFailure);
    std::vector<std::string> tails;
    for (const auto& execution : fresh.executions)
      tails.push_back(execution.commandTail);
    EXPECT_EQ(tails, c.tails);
    EXPECT_EQ(fresh.standardOutput.bytes, c.output);
    EXPECT_EQ(fresh.errorLines, c.errors);
  }
}

TEST_F(TovrikRunner, ATemplateTooLongForADosListStopsTheRunBeforeAnythingIsWritten) {
  struct Case {
    std::string parameters;
    std::string list;
    int status;
    std::string output;
    std::vector<std::string> errors;
  };
  const std::string words79 = "@Idel.lst @T " + std::string(66, 'w');  // 80 with the blank
  const std::string tooLong =
      "Template too long: 80 characters where at most 79 fit; nothing was run or written";
  const std::vector<Case> cases = {
      {words79, "victim\r\n", kExitSuccess, " " + std::string(66, 'w') + "\r\n", {}},
      {words79 + "w", "victim\r\n", kExitUsage, "", {tooLong}},
      // Cut, the @T would be lost and the deletions run instead of written.
      {"@Idel.lst rm @1 @O/tmp/t/gen/cleanup-script-for-old-build-outputs-of-2023.bat  \t @T",
       "victim\r\n",
       kExitUsage,
       "",
       {tooLong}},
      // Told by a leading word, nothing needs to be read.
      {"--crlf " + words79 + "w", "", kExitUsage, "", {tooLong}},
      // A Linux list takes it.
      {words79 + "w", "victim\n", kExitSuccess, " " + std::string(67, 'w') + "\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    MemoryDos fresh;
    fresh.programs = {kShell};
    fresh.SetEnvironment({"COMSPEC=C:\\COMMAND.COM"});
    fresh.files["del.lst"].bytes = c.list;
    fresh.files["del.lst"].readFailsAt = c.list.empty() ? 0 : SIZE_MAX;
    fresh.commandTail = c.parameters;
    RunnerState runState;
    EXPECT_EQ(RunAlone(fresh, runState), c.status);
    EXPECT_EQ(fresh.errorLines, c.errors);
    EXPECT_EQ(fresh.standardOutput.bytes, c.output);
    EXPECT_TRUE(fresh.executions.empty());
    EXPECT_EQ(fresh.files.size(), 1u);  // no output file made
    EXPECT_EQ(fresh.OpenHandles(), 0u);
  }
}

// Follows the first message about a line feed in a run and is not repeated for later lines.
constexpr char kCrLfListHint[] =
    "List lines end with CR LF, as the first line does; to end them at a line feed too, put "
    "--crlf (or --lf for LF output) before the template";

TEST_F(TovrikRunner, ACommandHoldingALineFeedIsNotRunAndTheListIsExplained) {
  // A CR LF list with LF line ends further on: a line feed there stays inside the line.
  dos.standardInput.bytes = "z.sh\r\na.sh\nb.sh\n\r\nc.sh\r\nd\ne.sh\r\n";
  EXPECT_EQ(Run("sh -n @1"), kExitFailure);
  EXPECT_EQ(Tails(), (std::vector<std::string>{"/C sh -n z.sh", "/C sh -n c.sh"}));
  EXPECT_EQ(dos.errorLines,
            (std::vector<std::string>{
                "Cannot run the command of list line 2: it holds a line feed", kCrLfListHint,
                "Cannot run the command of list line 4: it holds a line feed"}));
}

TEST_F(TovrikRunner, AListLineHoldingALineFeedIsWarnedAboutOnce) {
  const std::vector<std::string> warning = {
      "Warning: list line 2 holds a line feed, which does not end a line", kCrLfListHint};
  const std::string list = "a b\r\nc d\ne f\r\ng h\ni\r\n";
  // Written as it is.
  dos.standardInput.bytes = list;
  EXPECT_EQ(Run("[@L]@T"), kExitSuccess);
  EXPECT_EQ(dos.standardOutput.bytes, "[a b]\r\n[c d\ne f]\r\n[g h\ni]\r\n");
  EXPECT_EQ(dos.errorLines, warning);
  // Run, when the command does not take the line feed.
  MemoryDos running;
  running.SetEnvironment({"COMSPEC=C:\\COMMAND.COM"});
  running.programs = {kShell};
  running.standardInput.bytes = list;
  running.commandTail = "x @1";
  RunnerState runState;
  EXPECT_EQ(RunAlone(running, runState), kExitSuccess);
  EXPECT_EQ(running.executions.size(), 3u);
  EXPECT_EQ(running.errorLines, warning);
}

TEST_F(TovrikRunner, AnLfListRunsEachLineAndIsWrittenWithLfLines) {
  // What ls and find give; a CR before an LF is taken off, a CR elsewhere stays.
  const std::string list = "a.sh\nb c.sh\r\n\nd\re\n";
  dos.standardInput.bytes = list;
  EXPECT_EQ(Run("sh -n @1"), kExitSuccess);
  // The empty line gives no command; a field with a CR is quoted for the shell.
  EXPECT_EQ(Tails(), (std::vector<std::string>{"/C sh -n a.sh", "/C sh -n b", "/C sh -n 'd\re'"}));
  EXPECT_TRUE(dos.errorLines.empty());

  MemoryDos writing;
  writing.files["list"].bytes = list;
  writing.files["out.sh"].bytes = "#!/bin/sh\n";
  writing.commandTail = "@Ilist @Oout.sh @T mv @1 @1.old";
  RunnerState runState;
  EXPECT_EQ(RunAlone(writing, runState), kExitSuccess);
  EXPECT_EQ(writing.files["out.sh"].bytes,
            "#!/bin/sh\n mv a.sh a.sh.old\n mv b b.old\n mv 'd\re' 'd\re'.old\n");
  EXPECT_TRUE(writing.errorLines.empty());
}

TEST_F(TovrikRunner, LeadingWordsForceTheLineEnds) {
  struct Case {
    std::string parameters;
    std::string list;
    std::string output;
  };
  const std::vector<Case> cases = {
      // A DOS batch file from an LF list.
      {"--crlf @T del @1", "a\nb\n", " del a\r\n del b\r\n"},
      // DOS lines: a CR alone ends one too.
      {"--crlf @T del @1", "a\rb\r\nc", " del a\r\n del b\r\n del c\r\n"},
      // An LF script from a CR LF list.
      {"--lf @T rm @1", "a\r\nb\r\n", " rm a\n rm b\n"},
      // An empty first line decides nothing against the leading word; in an LF list it gives
      // no command.
      {"--lf [@1]@T", "\r\na\rb\n", "['a\rb']\n"},
      {"--crlf [@1]@T", "\na\r\n", "[]\r\n[a]\r\n"},
      // Without them, a list of one line without an end is no DOS list.
      {"[@1]@T", "only", "[only]\n"},
      {"--lf [@1]@T", "only", "[only]\n"},
      // `--` ends the leading words: the template may start with one.
      {"--lf -- --crlf=@1@T", "a\n", "--crlf=a\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters + " on " + testing::PrintToString(c.list));
    MemoryDos fresh;
    fresh.standardInput.bytes = c.list;
    fresh.commandTail = c.parameters;
    RunnerState runState;
    EXPECT_EQ(RunAlone(fresh, runState), kExitSuccess);
    EXPECT_EQ(fresh.standardOutput.bytes, c.output);
    EXPECT_TRUE(fresh.errorLines.empty());
  }
}

TEST_F(TovrikRunner, AWrongJobCountStopsTheRunBeforeAnythingIsOpened) {
  struct Case {
    std::string parameters;
    std::string error;
  };
  // Each message names the option as it was typed, -j or --jobs, and quotes the wrong value if
  // there is one. In the last row the bad count wins over --help.
  const std::vector<Case> cases = {
      {"--jobs",
       "--jobs needs a number of commands (0: one per processor); nothing was run or "
       "written"},
      {"--lf -j x @Iin @Oout del @1",
       "-j needs a number of commands (0: one per processor), not \"x\"; nothing was run or "
       "written"},
      {"--jobs=-2 @Iin @Oout @T del @1",
       "--jobs needs a number of commands (0: one per processor), not \"-2\"; nothing was run "
       "or written"},
      {"-j x --help",
       "-j needs a number of commands (0: one per processor), not \"x\"; nothing "
       "was run or written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    MemoryDos fresh;
    fresh.programs = {kShell};
    fresh.SetEnvironment({"COMSPEC=C:\\COMMAND.COM"});
    fresh.files["in"].bytes = "victim\r\n";
    // With reads failing on the list and on standard input, touching either would add a second
    // error line.
    fresh.files["in"].readFailsAt = 0;
    fresh.standardInput.readFailsAt = 0;
    fresh.commandTail = c.parameters;
    RunnerState runState;
    EXPECT_EQ(RunAlone(fresh, runState), kExitUsage);
    EXPECT_EQ(fresh.errorLines, std::vector<std::string>{c.error});
    EXPECT_EQ(fresh.standardOutput.bytes, "");
    EXPECT_TRUE(fresh.executions.empty());
    EXPECT_EQ(fresh.files.size(), 1u);  // no output file made
    EXPECT_EQ(fresh.OpenHandles(), 0u);
  }
}

TEST_F(TovrikRunner, TheTemplateIsWhatFollowsTheLeadingWords) {
  // The job count is kept for the run; the template alone counts against a DOS list's 79
  // characters.
  const std::string words79 = "@T " + std::string(76, 'w');
  dos.standardInput.bytes = "x\r\n";
  EXPECT_EQ(Run("-j 3 --crlf " + words79), kExitSuccess);
  EXPECT_EQ(state->Options.Jobs, 3u);
  EXPECT_EQ(dos.standardOutput.bytes, " " + std::string(76, 'w') + "\r\n");

  MemoryDos tooLong;
  tooLong.commandTail = "--crlf " + words79 + "w";
  RunnerState runState;
  EXPECT_EQ(RunAlone(tooLong, runState), kExitUsage);
  EXPECT_EQ(
      tooLong.errorLines,
      std::vector<std::string>{
          "Template too long: 80 characters where at most 79 fit; nothing was run or written"});
}

TEST_F(TovrikRunner, LeadingWordsAloneShowTheBannerOrTheUsage) {
  dos.standardInput.readFailsAt = 0;  // a read would be reported
  // Leading words with nothing behind them are the same as no parameters: the banner is written
  // and the status is success.
  EXPECT_EQ(Run("-j 2 --crlf --"), kExitSuccess);
  EXPECT_EQ(dos.standardOutput.bytes,
            "\r\nTovrik, a command for each line of a list\r\nVersion 1.1\r\n");
  EXPECT_TRUE(dos.errorLines.empty());

  MemoryDos help;
  help.standardInput.readFailsAt = 0;
  help.commandTail = "--lf --help";
  RunnerState runState;
  EXPECT_EQ(RunAlone(help, runState), kExitSuccess);
  EXPECT_TRUE(help.standardOutput.bytes.starts_with("Usage: tovrik "));
  EXPECT_TRUE(help.errorLines.empty());
}

TEST_F(TovrikRunner, AListFromTheConsoleIsAnnouncedWithHowToEndIt) {
  const std::string hint =
      "Reading the list from the keyboard: end a line with Enter, the list with Ctrl-D";
  struct Case {
    std::string parameters;
    bool console;
    std::vector<std::string> errors;
  };
  // The hint needs both a list taken from standard input and an input that is the console. A
  // device that is not the console, as in the second row, gets none. It goes to the error lines,
  // so the written commands stay free of it.
  const std::vector<Case> cases = {
      {"@T x @1", true, {hint}},
      {"@T x @1", false, {}},
      {"@Il @T x @1", true, {}},  // the list is a file
      {"", true, {}},             // the banner reads nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters + (c.console ? " (console)" : ""));
    MemoryDos fresh;
    fresh.files["l"].bytes = "f\r\n";
    // All rows are devices, so the console flag is what tells the first two apart.
    fresh.standardInput = {.bytes = "k\r\n", .device = true, .console = c.console};
    fresh.commandTail = c.parameters;
    RunnerState runState;
    EXPECT_EQ(RunAlone(fresh, runState), kExitSuccess);
    EXPECT_EQ(fresh.errorLines, c.errors);
  }
}

TEST_F(TovrikRunner, HelpAloneWritesTheUsageAndReadsNothing) {
  dos.standardInput.readFailsAt = 0;  // a read would be reported
  EXPECT_EQ(Run(" --help "), kExitSuccess);
  EXPECT_TRUE(dos.standardOutput.bytes.starts_with(
      "Usage: tovrik [--crlf|--lf|-0] [--raw] [-j N] [--] [@Ilist] [@Ooutput] [@T]\n"));
  EXPECT_EQ(dos.standardOutput.bytes.find('\r'), std::string::npos);
  EXPECT_TRUE(dos.errorLines.empty());
  EXPECT_TRUE(dos.executions.empty());
  EXPECT_EQ(dos.OpenHandles(), 0u);
}

TEST_F(TovrikRunner, HelpWithOtherWordsIsATemplate) {
  dos.standardInput.bytes = "a\r\n";
  EXPECT_EQ(Run("--help @1"), kExitSuccess);
  // One more word is enough to turn --help into the start of a command.
  EXPECT_EQ(Tails(), std::vector<std::string>{"/C --help a"});
}

TEST_F(TovrikRunner, AUsageThatCannotBeWrittenIsAWriteError) {
  // As a disk file, standard output falls under the disk capacity, so the usage is cut after 100
  // bytes and reported.
  dos.standardOutput.device = false;
  dos.diskCapacity = 100;  // the usage does not fit
  EXPECT_EQ(Run("--help"), kExitFailure);
  EXPECT_EQ(dos.errorLines, std::vector<std::string>{"Write error on standard output"});
  EXPECT_EQ(dos.standardOutput.bytes.size(), 100u);
}

TEST_F(TovrikRunner, CtrlBreakDuringACommandEndsTheRunWith255) {
  dos.standardInput.bytes = "a\r\nb\r\nc\r\n";
  // The break comes during the second command, so the third is not started. It shows in the exit
  // status and not as an error line.
  dos.breakDuringExecution = 2;
  EXPECT_EQ(Run("x @1"), kExitBreak);
  EXPECT_EQ(dos.executions.size(), 2u);
  EXPECT_TRUE(dos.errorLines.empty());
}

TEST_F(TovrikRunner, CtrlBreakDuringAReadStillWritesTheOutputBuffer) {
  dos.files["out"].bytes = "";
  dos.standardInput.bytes = "a\r\nb\r\n" + std::string(200, 'c');
  dos.standardInput.device = false;
  // The list is 206 bytes. The first block of 128 holds lines a and b and the start of the long
  // one, and the break comes in the second block.
  dos.standardInput.readFailsAt = 130;
  dos.standardInput.readError = DosError::Interrupted;
  EXPECT_EQ(Run("@Oout [@1]@T"), kExitBreak);
  // These 10 bytes are less than a block, so they are still in the buffer when the break comes and
  // are lost unless the way out writes them. The unfinished line of c gives no command.
  EXPECT_EQ(dos.files["out"].bytes, "[a]\r\n[b]\r\n");
  EXPECT_TRUE(dos.errorLines.empty());
  EXPECT_EQ(dos.OpenHandles(), 0u);
}

}  // namespace
}  // namespace tovrik
