// The built program in a scratch directory: exact output, files and exit status per case.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "program_run.h"
#include "scratch_directory.h"
#include "tmux_terminal.h"

namespace tovrik {
namespace {

using dostest::Launch;
using dostest::Program;
using dostest::ProgramRun;
using namespace std::chrono_literals;

// GoogleTest makes a new fixture object for each test, so each one starts with a scratch directory
// of its own. Loops inside a test share it and must remove what an earlier round left.
class TovrikProgram : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test works with an empty path.
  void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }

  // The program in the scratch directory with COMSPEC set to `comspec`, or removed.
  Launch Command(const std::vector<std::string>& arguments,
                 const std::optional<std::string>& comspec = "/bin/sh") const {
    // An environment entry with "=" sets the variable; the bare name COMSPEC takes it away. An
    // empty string therefore differs from no value: it gives "COMSPEC=".
    return {.program = TOVRIK_PROGRAM,
            .arguments = arguments,
            .directory = scratch.path(),
            .environment = {"LC_ALL=C", comspec ? "COMSPEC=" + *comspec : "COMSPEC"}};
  }

  // Runs with the list `input` on standard input.
  ProgramRun Run(const std::vector<std::string>& arguments, const std::string& input = "",
                 const std::optional<std::string>& comspec = "/bin/sh") const {
    Launch launch = Command(arguments, comspec);
    launch.input = input;
    return dostest::runProgram(launch);
  }

  void Put(const char* name, const std::string& bytes) const {
    ASSERT_TRUE(dostest::writeFile(scratch / name, bytes));
  }
  std::string File(const char* name) const { return dostest::readFile(scratch / name); }
  bool Exists(const char* name) const { return std::filesystem::exists(scratch / name); }

  dostest::ScratchDirectory scratch{"tovrik-e2e"};
};

TEST_F(TovrikProgram, RunsACommandPerLineWithAndWithoutComspec) {
  for (const std::optional<std::string>& comspec :
       {std::optional<std::string>("/bin/sh"), std::optional<std::string>()}) {
    SCOPED_TRACE(comspec.value_or("unset"));
    // The commands append, so the log of the first round would otherwise show up in the second.
    std::filesystem::remove(scratch / "log");
    // The quoted field keeps its blank and ends at the comma, so @1 is My File.txt without the
    // quotes. The empty third line still gives a command, as this is a CR LF list.
    Put("files.lst", "report.txt\r\n\"My File.txt\",b\r\n\r\n");
    const ProgramRun r = Run({"@Ifiles.lst", "echo", "[@1]", ">>log"}, "", comspec);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(File("log"), "[report.txt]\n[My File.txt]\n[]\n");
  }
}

TEST_F(TovrikProgram, AnInterpreterThatCannotStartIsReportedOnce) {
  const ProgramRun r = Run({"echo", "@1", ">>log"}, "a\r\nb\r\n", "/no/such/shell");
  EXPECT_EQ(r.status, 1);
  // Two list lines but one message: the run ends at the first command instead of failing again for
  // each line.
  EXPECT_EQ(r.errors, "Cannot run command interpreter /no/such/shell\n");
  EXPECT_FALSE(Exists("log"));
}

TEST_F(TovrikProgram, WritesABatchFileAndAppendsAfterCuttingItsCtrlZ) {
  const ProgramRun first = Run({"@Odel.bat", "@T", "del", "@1"}, "a.bak\r\nb.bak\r\n");
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.output, "");
  // The two @ words are taken out of the template, and one blank before "del" remains at the start
  // of each line.
  EXPECT_EQ(File("del.bat"), " del a.bak\r\n del b.bak\r\n");

  Put("del.bat", "@echo off\r\n\x1A");
  const ProgramRun second = Run({"@Odel.bat", "@T", "del", "@1"}, "c.bak\r\n");
  EXPECT_EQ(second.status, 0);
  // The old text is 11 bytes long with its CR LF, so the Ctrl-Z stood at offset 11. The file is
  // cut there and the new line begins in its place.
  EXPECT_EQ(File("del.bat"), "@echo off\r\n del c.bak\r\n");
}

TEST_F(TovrikProgram, WriteModeWithoutAnOutputFileWritesToStandardOutput) {
  Put("list", "old.txt new.txt\r\n");
  // The codes are also known in lower case, fields may be used in any order, and the three blanks
  // in the braces come out as one.
  const ProgramRun r = Run({"@Ilist", "@t", "ren", "@2", "@1", "{a   b}"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, " ren new.txt old.txt a b\r\n");
}

TEST_F(TovrikProgram, StandardOutputAppendedWithDoubleRedirectionIsCutToo) {
  Put("out.bat", "rem\r\n\x1Ajunk");
  Put("list", "x\r\n");
  // What a shell's >>out.bat gives: standard output write-only, appending.
  Launch launch = Command({"@Ilist", "@T", "go", "@1"});
  launch.inputPath = "/dev/null";
  launch.outputPath = scratch / "out.bat";
  launch.appendOutput = true;
  const ProgramRun r = dostest::runProgram(launch);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "");
  // The cut takes "junk" along with the Ctrl-Z before it: 5 bytes stay, and the new line follows
  // them.
  EXPECT_EQ(File("out.bat"), "rem\r\n go x\r\n");
}

TEST_F(TovrikProgram, CommandsCannotSwallowAListFromStandardInput) {
  // If the commands inherited the list as their standard input, the first cat would read the line
  // y into "got", and no command would be left for it.
  const ProgramRun r = Run({"cat", ">>got;", "echo", "@1", ">>seen"}, "x\r\ny\r\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(File("got"), "");
  EXPECT_EQ(File("seen"), "x\ny\n");
}

TEST_F(TovrikProgram, ListsEndAtCtrlZAndKeepEmptyLines) {
  struct Case {
    std::string list;
    std::string out;
  };
  // The first list is written as two literals because the c after \x1A is a hexadecimal digit and
  // would be read as part of the escape. Its Ctrl-Z comes in the middle of a line, and the "b"
  // before it still counts as a line.
  const std::vector<Case> cases = {
      {"a\r\nb\x1A"
       "c\r\nd\r\n",
       "[a]\r\n[b]\r\n"},
      {"\r\n\r\na\r\n", "[]\r\n[]\r\n[a]\r\n"},
      {"", ""},
      // Without a line end the list is no DOS list.
      {"no end", "[no]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.list));
    Put("list", c.list);
    // With @T joined to the text there is no blank at the start of the output. The same list must
    // give the same lines from a file and from standard input.
    const ProgramRun fromFile = Run({"@Ilist", "[@1]@T"});
    EXPECT_EQ(fromFile.status, 0);
    EXPECT_EQ(fromFile.output, c.out);
    const ProgramRun fromInput = Run({"[@1]@T"}, c.list);
    EXPECT_EQ(fromInput.status, 0);
    EXPECT_EQ(fromInput.output, c.out);
  }
}

TEST_F(TovrikProgram, ALineOrCommandTooLongForADosListGivesNoCommand) {
  const std::string longLine = std::string(300, 'x');
  const ProgramRun r = Run({"@L@T"}, "short\r\n" + longLine + "\r\nnext\r\n");
  EXPECT_EQ(r.status, 1);
  // The line that is too long is passed over and the lines after it are still written; the status
  // alone would not tell which one is missing.
  EXPECT_EQ(r.output, "short\r\nnext\r\n");
  EXPECT_EQ(r.errors,
            "Cannot write the command of list line 2: the line has 300 characters where at most "
            "255 fit\n");
}

TEST_F(TovrikProgram, ACutCommandNeverRemovesAFileTheListDidNotName) {
  // The listed name has 77 + 4 = 81 characters, and "rm " makes 84. Cut to 80, the command would
  // be "rm " and the 77 letters of the stem: a valid command for the wrong file.
  const std::string stem(77, 'k');
  for (const char* ends : {"\r\n", "\n"}) {
    SCOPED_TRACE(testing::PrintToString(ends));
    Put(stem.c_str(), "keep");
    Put((stem + ".tmp").c_str(), "listed");
    Put("list", stem + ".tmp" + ends);
    const ProgramRun r = Run({"@Ilist", "rm", "@1"});
    EXPECT_TRUE(Exists(stem.c_str()));
    if (std::string(ends) == "\r\n") {
      // A DOS command holds 80 characters: the listed file stays, and the run says why.
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.errors,
                "Cannot run the command of list line 1: it needs 84 characters where at most 80 "
                "fit\n");
      EXPECT_TRUE(Exists((stem + ".tmp").c_str()));
    } else {
      // An LF list has no limit of 80 characters, so the same command runs whole and removes the
      // listed file.
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.errors, "");
      EXPECT_FALSE(Exists((stem + ".tmp").c_str()));
    }
  }
}

TEST_F(TovrikProgram, ANameCannotMakeTheListADosListThatRunsItsText) {
  // What ls writes for a folder holding ";touch PWNED;#<CR>", a.txt and b.txt: the first line
  // ends in CR LF, which makes a DOS list, whose text is not quoted.
  Put("a.txt", "a");
  // Put in unquoted, the first line would give "rm -- ;touch PWNED;#", which a shell runs as two
  // commands.
  const ProgramRun r = Run({"rm", "--", "@L"}, ";touch PWNED;#\r\na.txt\nb.txt\n");
  EXPECT_FALSE(Exists("PWNED"));
  // The LF after a.txt does not end a line in this list, so no command for a.txt alone comes about
  // either.
  EXPECT_TRUE(Exists("a.txt"));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.errors.starts_with(
      "Cannot run the command of list line 1: its text holds characters the shell acts on, and "
      "only the list's own CR LF line ends make it a DOS list, whose text is not quoted; put "
      "--crlf before the template to run it as it is\n"))
      << r.errors;
  // Plain DOS text still runs; --crlf runs the list as it is, shell text included. So does a
  // list of commands (a template of one code alone), which no form quotes.
  EXPECT_EQ(Run({"echo", "[@1]", ">>log"}, "x y\r\n").status, 0);
  EXPECT_EQ(Run({"--crlf", "echo", "[@L]", ">>log"}, "a;echo b\r\n").status, 0);
  EXPECT_EQ(Run({"@L"}, "echo \"c  d\" >>log\r\n").status, 0);
  // The second command is "echo [a;echo b] >>log". The shell splits it at the semicolon, and the
  // redirection belongs to the second half, so "b]" is logged and "[a" is not. The two blanks
  // between c and d survive because the list line has its own quotes.
  EXPECT_EQ(File("log"), "[x]\nb]\nc  d\n");
}

TEST_F(TovrikProgram, ACarriageReturnIsPartOfANameInAnLfList) {
  Put("victim", "keep");
  Put("victim\r", "listed");
  Put("a.txt", "listed");
  // The first line ends with LF alone, which settles the form of the list. The CR in the second
  // line is then the last character of the name, and "victim" without it must stay.
  const ProgramRun r = Run({"rm", "--", "@L"}, "a.txt\nvictim\r\n");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(Exists("victim"));
  EXPECT_FALSE(Exists("victim\r"));
  EXPECT_FALSE(Exists("a.txt"));
}

TEST_F(TovrikProgram, ALinuxListsStatusTellsThatACommandFailed) {
  struct Case {
    std::vector<std::string> arguments;
    std::string list;
    int status;
  };
  // In the first two lists the second of three commands fails and the third succeeds, so 123 shows
  // that a later success does not hide a failure. In the last list, "b" alone would give 123 as
  // well; the line of 200,000 characters is more than Linux takes in one argument, so tovrik
  // cannot start that command, and the status becomes 1.
  const std::vector<Case> cases = {
      {{"test", "@1", "=", "a"}, "a\nb\na\n", 123},
      {{"-j", "2", "test", "@1", "=", "a"}, "a\nb\na\n", 123},
      {{"test", "@1", "=", "a"}, "a\na\n", 0},
      // A DOS list does not look at what its commands return.
      {{"test", "@1", "=", "a"}, "a\r\nb\r\n", 0},
      // A failure of tovrik's own wins over the commands'.
      {{"test", "@L", "=", "a"}, "b\n" + std::string(200000, 'x') + "\n", 1},
  };
  for (const Case& c : cases) {
    // The cut keeps the very long list out of the failure message.
    SCOPED_TRACE(testing::PrintToString(c.list.substr(0, 20)));
    EXPECT_EQ(Run(c.arguments, c.list).status, c.status);
  }
}

TEST_F(TovrikProgram, AnEmptyComspecIsTheStandardShell) {
  // The third argument sets COMSPEC to nothing, which must act like a missing COMSPEC and not like
  // an interpreter without a name.
  const ProgramRun r = Run({"echo", "[@1]", ">>log"}, "a\n", "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(File("log"), "[a]\n");
}

TEST_F(TovrikProgram, BannerWithoutParameters) {
  const ProgramRun r = Run({}, "would be a list\r\n");
  EXPECT_EQ(r.status, 0);
  // The text on standard input leaves no trace in the output: without a template it is not treated
  // as a list.
  EXPECT_EQ(r.output, "\r\nTovrik, a command for each line of a list\r\nVersion 1.1\r\n");
  EXPECT_EQ(r.errors, "");
}

TEST_F(TovrikProgram, FailuresGiveTheirMessageAndStatus) {
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
  };
  // An input file that cannot be opened is reported on standard output with CR LF, the other
  // failures on standard error with LF. "." exists but is a folder, and counts as an input file
  // that cannot be opened. /proc/self/mem does open, and fails at the first read, so it reaches
  // the other message.
  const std::vector<Case> cases = {
      {{"@Inope.txt", "@T", "x"}, "Error opening input file!\r\n", ""},
      {{"@I.", "@T", "x"}, "Error opening input file!\r\n", ""},
      {{"@Ono/dir/out.bat", "@T", "x"}, "", "Cannot open output file no/dir/out.bat\n"},
      {{"@I/proc/self/mem", "@T", "x"}, "", "Read error on /proc/self/mem\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const ProgramRun r = Run(c.arguments, "line\r\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, c.out);
    EXPECT_EQ(r.errors, c.err);
  }
}

TEST_F(TovrikProgram, AFullDiskIsAWriteError) {
  // A missing output file is created: without the device this would make a file in /dev.
  if (!dostest::isCharacterDevice("/dev/full")) GTEST_SKIP() << "/dev/full is no device here";
  // /dev/full accepts being opened and refuses each write for lack of space. The output is a few
  // bytes, less than the 128 of the text buffer, so the failure comes when the buffer is written
  // at the end and must still reach the status.
  const ProgramRun r = Run({"@O/dev/full", "@T", "x"}, "line\r\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.errors, "Write error on /dev/full\n");
}

TEST_F(TovrikProgram, ATemplateThatDoesNotFitEndsTheRunBeforeAnythingIsDone) {
  Put("del.lst", "victim\r\n");
  Put("victim", "kept");
  // 82 characters joined: cut, the @T would be lost and the file deleted.
  const ProgramRun r =
      Run({"@Idel.lst", "rm", "@1",
           "@Ogen/cleanup-script-for-old-build-outputs-of-the-year-2023.bat", "@T"});
  // Status 2 stands for words that cannot be used, found before the run starts; failures during a
  // run give 1.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.errors,
            "Template too long: 82 characters where at most 79 fit; nothing was run or written\n");
  EXPECT_EQ(File("victim"), "kept");
  // The folder of the output file was never there, and nobody made it.
  EXPECT_FALSE(Exists("gen"));
}

TEST_F(TovrikProgram, ALineFeedInACrLfListLineIsNeverRunAndExplained) {
  // The first line ends with CR LF, so the LF alone further on stays inside a line.
  const std::string list = "x.sh\r\na.sh\nb.sh\r\n";
  const std::string explanation =
      "List lines end with CR LF, as the first line does; to end them at a line feed too, put "
      "--crlf (or --lf for LF output) before the template\n";
  // For a shell a line feed ends a command, so "echo a.sh\nb.sh >>log" would print the first name
  // and then run b.sh. The line is refused, while the first line has already run.
  const ProgramRun run = Run({"echo", "@1", ">>log"}, list);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors,
            "Cannot run the command of list line 2: it holds a line feed\n" + explanation);
  EXPECT_EQ(File("log"), "x.sh\n");

  const ProgramRun written = Run({"[@L]@T"}, list);
  // Writing does no harm by itself, so here the line feed brings a warning, the line is written as
  // it stands, and the status stays 0.
  EXPECT_EQ(written.status, 0);
  EXPECT_EQ(written.output, "[x.sh]\r\n[a.sh\nb.sh]\r\n");
  EXPECT_EQ(written.errors,
            "Warning: list line 2 holds a line feed, which does not end a line\n" + explanation);

  // The advice works: each name is a line of its own, the written lines stay DOS lines.
  std::filesystem::remove(scratch / "log");
  const ProgramRun advised = Run({"--crlf", "echo", "@1", ">>log"}, list);
  EXPECT_EQ(advised.status, 0);
  EXPECT_EQ(advised.errors, "");
  EXPECT_EQ(File("log"), "x.sh\na.sh\nb.sh\n");
}

TEST_F(TovrikProgram, TheNamesLsWritesAreRunOneByOne) {
  std::filesystem::create_directory(scratch / "in");
  for (const char* name : {"in/a.txt", "in/b.txt", "in/c d.txt"})
    Put(name, "");
  // Piped from ls, and as a file ls wrote; the commands run in the scratch directory.
  const dostest::CommandResult piped =
      dostest::runCommand("cd " + dostest::shellQuote(scratch.path()) +
                          " && ls in | LC_ALL=C COMSPEC=/bin/sh timeout 30 " +
                          dostest::shellQuote(TOVRIK_PROGRAM) + " echo =@L= '>>log'");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.output, "");
  // In an LF list the text of @L is quoted, so "c d.txt" comes through as one word with its blank.
  EXPECT_EQ(File("log"), "=a.txt=\n=b.txt=\n=c d.txt=\n");

  // "names" lies beside the folder "in", so ls does not list the file it is writing.
  ASSERT_EQ(
      dostest::runCommand("cd " + dostest::shellQuote(scratch.path()) + " && ls in > names").status,
      0);
  const ProgramRun fromFile = Run({"@Inames", "echo", "-@1-", ">>log"});
  EXPECT_EQ(fromFile.status, 0);
  EXPECT_EQ(fromFile.errors, "");
  // The log goes on from the piped run. This time the template has @1, the first field, so "c
  // d.txt" gives just "c".
  EXPECT_EQ(File("log"), "=a.txt=\n=b.txt=\n=c d.txt=\n-a.txt-\n-b.txt-\n-c-\n");
}

TEST_F(TovrikProgram, AScriptWrittenFromAnLfListRunsUnderSh) {
  std::filesystem::create_directory(scratch / "in");
  for (const char* name : {"in/a.txt", "in/b.txt"})
    Put(name, "");
  const std::string inScratch = "cd " + dostest::shellQuote(scratch.path()) + " && ";
  const dostest::CommandResult written =
      dostest::runCommand(inScratch + "ls in | timeout 30 " + dostest::shellQuote(TOVRIK_PROGRAM) +
                          " @Omove.sh @T mv in/@1 in/@1.old");
  EXPECT_EQ(written.status, 0);
  EXPECT_EQ(written.output, "");
  // Names without special characters are written bare, so the script reads as if typed by hand.
  EXPECT_EQ(File("move.sh"), " mv in/a.txt in/a.txt.old\n mv in/b.txt in/b.txt.old\n");

  // The script holds relative paths and has to run in the scratch directory.
  const dostest::CommandResult moved = dostest::runCommand(inScratch + "timeout 30 sh move.sh");
  EXPECT_EQ(moved.status, 0);
  EXPECT_EQ(moved.output, "");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scratch / "in"))
    names.push_back(entry.path().filename().string());
  // A directory walk has no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  // Without a CR at the end of the script's lines, the names have none either.
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt.old", "b.txt.old"}));
}

TEST_F(TovrikProgram, CrlfWritesADosBatchFileFromAnLfList) {
  // Here --crlf changes the ends of the output lines; the list lines still end at their LF.
  const ProgramRun r = Run({"--crlf", "@Odel.bat", "@T", "del", "@1"}, "a.bak\nb.bak\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(File("del.bat"), " del a.bak\r\n del b.bak\r\n");
  // And --lf a script from a DOS list.
  const ProgramRun lf = Run({"--lf", "@Orm.sh", "@T", "rm", "@1"}, "a.bak\r\nb.bak\r\n");
  EXPECT_EQ(lf.status, 0);
  // --lf drops the CR before each LF of the list. Otherwise the script would name "a.bak" with a
  // CR at its end.
  EXPECT_EQ(File("rm.sh"), " rm a.bak\n rm b.bak\n");
}

TEST_F(TovrikProgram, AWrongJobCountRunsNothing) {
  const ProgramRun r = Run({"--jobs", "x", "echo", "@1", ">>log"}, "a\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.errors,
            "--jobs needs a number of commands (0: one per processor), not \"x\"; nothing was run "
            "or written\n");
  // The check comes before the list is worked on, so not even the first command has run.
  EXPECT_FALSE(Exists("log"));
}

TEST_F(TovrikProgram, StandardStreamsClosedAtStartFailLikeAnyOther) {
  Put("list", "x\r\n");
  struct Case {
    std::vector<std::string> arguments;
    bool closeInput;
    bool closeOutput;
    int status;
    std::string errors;
  };
  // The system gives a newly opened file the lowest free descriptor. With standard output closed
  // at the start, the list file could become descriptor 1, and commands would write into it. The
  // last case compares descriptor 1 with /dev/null by -ef, which is true when both are the same
  // file.
  const std::vector<Case> cases = {
      {{"@Ilist", "@T", "echo", "@1"}, false, true, 1, "Write error on standard output\n"},
      {{"--help"}, false, true, 1, "Write error on standard output\n"},
      {{"@T", "echo", "@1"}, true, false, 1, "Read error on standard input\n"},
      // Running commands, the program writes nothing itself, so nothing is lost. The commands
      // find the null device in place of the closed output, not a file the program opened.
      {{"@Ilist", "[", "/proc/self/fd/1", "-ef", "/dev/null", "]", "&&", "touch", "null-output"},
       false,
       true,
       0,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    Launch launch = Command(c.arguments);
    launch.closeInput = c.closeInput;
    launch.closeOutput = c.closeOutput;
    const ProgramRun r = dostest::runProgram(launch);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.errors, c.errors);
  }
  // The touch stands behind &&, so this file exists only if the comparison held.
  EXPECT_TRUE(Exists("null-output"));
}

TEST_F(TovrikProgram, HelpAloneShowsTheUsage) {
  // As in the banner test, the list on standard input must not turn into commands.
  const ProgramRun r = Run({"--help"}, "would be a list\r\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(r.output,
            "Usage: tovrik [--crlf|--lf|-0] [--raw] [-j N] [--] [@Ilist] [@Ooutput] [@T]\n"
            "              template...\n"
            "Runs the template, filled in from each line of the list, as a command.\n"
            "  @1 ... @9  field 1 to 9 of the line, split at blanks and commas\n"
            "             (a field in double quotes may hold both: \"a, b\")\n"
            "  @L         the whole line\n"
            "  @T         write the commands to the output instead of running them\n"
            "  @Iname     read the list from the file name (default: standard input)\n"
            "  @Oname     append the output to the file name (default: standard output)\n"
            "  {...}      literal text, @ included\n"
            "Before the template:\n"
            "  --lf       list and output lines end with LF (a CR before it is dropped)\n"
            "  --crlf     output lines end with CR LF, list lines with CR LF, CR or LF\n"
            "  -0, --null list items end with a NUL byte (find -print0), output with LF\n"
            "  --raw      the text of a Linux list goes into commands unquoted\n"
            "  -j N, --jobs N\n"
            "             runs up to N commands at once (0: one per processor), output\n"
            "             kept in list order\n"
            "  --         ends these words: the template follows\n"
            "Otherwise the list's first line end decides: LF alone, or CR LF as on DOS.\n"
            "In a Linux list (LF or NUL) the text of each code is quoted for the shell\n"
            "(bare, \"@L\" and '@L' all give one word), an empty line gives no command,\n"
            "and the status is 123 when a command failed. A template of one code alone\n"
            "runs each line as a command. A Ctrl-Z ends an LF or CR LF list.\n"
            "Each command runs as $COMSPEC -c COMMAND, or /bin/sh -c COMMAND when COMSPEC\n"
            "is not set. A DOS template holds at most 79 characters, a command 80, a list\n"
            "line 255; more does not run. More in tovrik(1).\n");
}

TEST_F(TovrikProgram, AListTypedAtTheTerminalIsAnnouncedAndEachLineShownAtOnce) {
  if (!dostest::tmuxAvailable()) GTEST_SKIP() << "tmux is not available";
  // The quotes keep the outer shell from taking < and > as redirections. With @T the text is
  // written and not run, so no other shell sees them.
  dostest::TmuxTerminal terminal("cd " + dostest::shellQuote(scratch.path()) +
                                 " && LC_ALL=C COMSPEC=/bin/sh " + TOVRIK_PROGRAM + " @T '<@1>'");
  ASSERT_TRUE(terminal.started());
  // Typing begins after this text has appeared, when the program is up and about to read.
  ASSERT_TRUE(terminal.waitForText(
      "Reading the list from the keyboard: end a line with Enter, the list with Ctrl-D"));
  terminal.literal("one two");
  terminal.keys("Enter");
  // Written while the program still waits for the next line.
  EXPECT_TRUE(terminal.waitForText("<one>"));
  int status = -1;
  // The program is still running, so the line was shown before the end of the list and not by the
  // final write.
  EXPECT_FALSE(terminal.ended(status));
  terminal.literal("three");
  // Ctrl-D ends the input when it comes at the start of a line, hence Enter first.
  terminal.keys("Enter C-d");
  ASSERT_TRUE(terminal.waitForEnd(status));
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(terminal.shows("<three>"));
}

TEST_F(TovrikProgram, CtrlCEndsTheRunWith255AndReachesTheRunningCommand) {
  Put("list", "a\r\nb\r\n");
  // exec puts sleep in the place of the shell, so the signal meets the sleep itself and no shell
  // is left to go on with anything.
  Launch launch = Command({"@Ilist", "touch", "m@1;", "exec", "sleep", "30"});
  launch.inputPath = "/dev/null";
  launch.ownProcessGroup = true;  // the terminal's Ctrl-C goes to the whole group
  Program program(launch);
  ASSERT_GT(program.pid(), 0);
  // "ma" is made just before the sleep, so once it exists the signal arrives while the command
  // runs.
  ASSERT_TRUE(dostest::waitFor([&] { return Exists("ma"); }));
  program.signal(SIGINT);
  const ProgramRun r = program.finish(20s);
  EXPECT_EQ(r.status, 255);
  // The second line must not get its command after the interrupt.
  EXPECT_FALSE(Exists("mb"));
}

TEST_F(TovrikProgram, SigtermWhileReadingAPipeWritesTheOutputAndEndsWith255) {
  // SIGHUP (the terminal closed) ends the run as SIGTERM does.
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    // mkfifo fails when the name exists, and the output file is appended to, so both must go
    // before the second signal is tried.
    std::filesystem::remove(scratch / "fifo");
    std::filesystem::remove(scratch / "out.bat");
    // A named pipe that the test holds open: the list stops short of its end.
    const std::string fifo = scratch / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened for reading and writing, a named pipe on Linux does not wait for a partner. As long
    // as this end is open the program sees no end of file, and O_CLOEXEC keeps the program from
    // inheriting it.
    const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    Launch launch = Command({"@Oout.bat", "@T", "x", "@1"});
    launch.inputPath = fifo;
    Program program(launch);
    ASSERT_GT(program.pid(), 0);
    const std::string lines = "a\r\nb\r\n";
    ASSERT_EQ(write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    // Blocked in the read that follows the two lines.
    EXPECT_TRUE(dostest::waitFor([&] { return dostest::processStat(program.pid()).state == 'S'; }));
    // State S means any wait that a signal can break, so it may also be seen before the program
    // has read both lines. The pause gives it time to get to the last read.
    std::this_thread::sleep_for(50ms);
    program.signal(signal);
    const ProgramRun r = program.finish(20s);
    // Closed earlier, the pipe would give an end of file, and the run could end normally instead
    // of by the signal.
    close(writer);
    EXPECT_EQ(r.status, 255);
    // The two lines are 12 bytes, far from filling the 128-byte buffer, so they are in the file
    // because the run wrote out its buffer on the way out.
    EXPECT_EQ(File("out.bat"), " x a\r\n x b\r\n");
  }
}

// Runs of --jobs.
class TovrikJobs : public TovrikProgram {
 protected:
  // Waits until the commands of `lines` have started (each touches s<line> first).
  bool Started(const std::vector<const char*>& lines) const {
    // Each try looks at all the files again and succeeds when none is missing. The commands do not
    // remove these files, so the order in which they appear does not matter.
    return dostest::waitFor([&] {
      for (const char* line : lines) {
        if (!Exists(std::string("s").append(line).c_str())) return false;
      }
      return true;
    });
  }
};

TEST_F(TovrikJobs, OutputsComeInListOrderWhileCommandsOverlap) {
  // Serially these sleep 2.2 s; three at a time 0.8 s.
  Put("list", "0.8 a\r\n0.4 b\r\n0.6 c\r\n0.4 d\r\n");
  const auto started = std::chrono::steady_clock::now();
  // With three slots, a, b and c start together. b ends at 0.4 s and frees its slot for d, which
  // ends at 0.8 s together with a. b, c and a thus end in another order than the list has, and
  // their outputs have to wait for a.
  const ProgramRun r = Run({"--jobs", "3", "@Ilist", "sleep", "@1;", "echo", "@2;", "echo", "@2-e",
                            ">&2;", "readlink", "/proc/self/fd/0"});
  const auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(r.status, 0);
  // The readlink in each command shows what its standard input is: the null device, not something
  // shared with the other commands.
  EXPECT_EQ(r.output, "a\n/dev/null\nb\n/dev/null\nc\n/dev/null\nd\n/dev/null\n");
  EXPECT_EQ(r.errors, "a-e\nb-e\nc-e\nd-e\n");
  // The limit lies halfway between the 0.8 s of overlapping commands and more than 2 s one after
  // another, which leaves room for a slow machine.
  EXPECT_LT(elapsed, 1600ms);
}

TEST_F(TovrikJobs, OutputsWithNowhereToWaitAreToldOnceAndNothingRuns) {
  Launch launch = Command({"--jobs", "2", "touch", "@1"});
  // TMPDIR names a folder that does not exist, so the output of a command cannot be kept until its
  // turn.
  launch.environment.push_back("TMPDIR=" + (scratch / "missing"));
  launch.input = "a\nb\nc\n";
  const ProgramRun r = dostest::runProgram(launch);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "");
  // Three lines and two slots, but one message: the run stops at the first line.
  EXPECT_EQ(r.errors,
            "Cannot run the command of list line 1: no temporary file can be made for its output "
            "(is TMPDIR a folder tovrik may write in?)\n");
  EXPECT_FALSE(Exists("a"));
}

TEST_F(TovrikJobs, ASignalStopsEveryRunningCommandAndEndsWith255) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    // The files of the round before would make Started() succeed at once and the checks at the end
    // fail.
    for (const char* name : {"sa", "sb", "sc", "sd", "ma", "mb", "mc", "md"})
      std::filesystem::remove(scratch / name);
    // The first command ends at once, the others would make their file after two seconds.
    Put("list", "a 0\r\nb 2\r\nc 2\r\nd 2\r\ne 2\r\n");
    Launch launch = Command(
        {"-j", "3", "@Ilist", "touch", "s@1;", "sleep", "@2;", "touch", "m@1;", "echo", "@1"});
    launch.inputPath = "/dev/null";
    Program program(launch);
    ASSERT_GT(program.pid(), 0);
    // With three slots, d can start only after a has ended. From here b, c and d are asleep and e
    // still waits for a slot.
    ASSERT_TRUE(Started({"a", "b", "c", "d"}));
    const auto signalled = std::chrono::steady_clock::now();
    program.signal(signal);
    const ProgramRun r = program.finish(20s);
    EXPECT_EQ(r.status, 255);
    // The output of the command that had ended is not lost through the signal, and the stopped
    // ones add nothing.
    EXPECT_EQ(r.output, "a\n");
    // This is less than the two seconds of the sleeps, so the run did not simply wait for its
    // commands.
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 1500ms);
    // A command that outlived the run would have finished its sleep by now and made its m file.
    std::this_thread::sleep_for(2200ms);
    // "se" and "me" belong to the fifth line, which must not start once the signal has come.
    for (const char* name : {"mb", "mc", "md", "se", "me"})
      EXPECT_FALSE(Exists(name)) << name;
  }
}

TEST_F(TovrikProgram, SighupDuringACommandStopsItAndTheRun) {
  Put("list", "a\r\nb\r\n");
  // All three streams of the sleep go to the null device, so a sleep that lived on would not hold
  // the output of the run open.
  Launch launch = Command({"@Ilist", "touch", "s@1;", "sleep", "2", "</dev/null", ">/dev/null",
                           "2>&1;", "touch", "m@1"});
  launch.inputPath = "/dev/null";
  Program program(launch);
  ASSERT_GT(program.pid(), 0);
  ASSERT_TRUE(dostest::waitFor([&] { return Exists("sa"); }));
  program.signal(SIGHUP);
  const ProgramRun r = program.finish(20s);
  EXPECT_EQ(r.status, 255);
  // Longer than the sleep: if the shell of the command were still alive, it would have reached
  // "touch ma" by now.
  std::this_thread::sleep_for(2200ms);
  EXPECT_FALSE(Exists("ma"));
  EXPECT_FALSE(Exists("sb"));
}

}  // namespace
}  // namespace tovrik
