/*
 * Tests how ExpandForShell puts a value into a shell command template. One test runs the expanded
 * commands through a real sh and compares the bytes that come back, so it depends on the shell's
 * own reading rather than on a particular quoting style. The others pin the exact text for simple
 * values and sort templates into refused and accepted ones.
 */
#include "shell_quoting.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "files.h"
#include "scratch_directory.h"
#include "shell_contexts.h"

namespace tovrik {
namespace {

// EXPECT is used because gtest's ASSERT macros need a function returning void; after a failed
// expansion the caller still gets whatever the string holds.
std::string Command(const std::string& commandTemplate, const std::string& value) {
  std::string command;
  EXPECT_TRUE(ExpandForShell(commandTemplate, value, command)) << commandTemplate;
  return command;
}

std::vector<std::string> Values() {
  std::vector<std::string> values = {"",
                                     "plain.txt",
                                     "My Report.txt",
                                     "it's",
                                     "'",
                                     "''",
                                     "\"",
                                     "\\",
                                     "\\'",
                                     "$HOME",
                                     "$(touch PWNED)",
                                     "`touch PWNED`",
                                     "a;b|c&d",
                                     "*?[a]",
                                     "~root",
                                     "two\nlines\n",
                                     "\n",
                                     "-rf",
                                     "if",
                                     "x=y",
                                     "#",
                                     "}",
                                     ")",
                                     "\xE9\xFF\x80"};
  // The fixed seed gives the same 120 values on every run, so a failure can be repeated.
  std::mt19937 random(20261218);
  for (int i = 0; i < 120; ++i) {
    // Lengths run from 0 to 23, and the bytes from 1 to 255: NUL is left out because it ends each
    // record in the expected output.
    std::string value(random() % 24, ' ');
    for (char& c : value)
      c = static_cast<char>(1 + random() % 255);
    values.push_back(value);
  }
  return values;
}

TEST(TovrikShellQuoting, TheShellReadsBackExactlyTheTextInEveryContext) {
  const std::vector<std::string> values = Values();
  dostest::ScratchDirectory scratch("tovrik-quoting");
  for (const ShellContextCase& context : ShellContextCases()) {
    SCOPED_TRACE(context.commandTemplate);
    // The cd comes first so that a value run as code, such as $(touch PWNED), leaves its file in
    // the scratch directory, where the last check looks.
    std::string script = "cd " + dostest::shellQuote(scratch.path()) + "\n";
    std::string expected;
    for (const std::string& value : values) {
      script += Command(context.commandTemplate, value) + "\n";
      // The char '\0' appends a real NUL byte, which keeps neighbouring values apart even when
      // they are empty or hold line feeds.
      expected += context.before + value + context.after + '\0';
    }
    ASSERT_TRUE(dostest::writeFile(scratch / "script.sh", script));
    const dostest::CommandResult result =
        dostest::runCommand("sh " + dostest::shellQuote(scratch / "script.sh"));
    // A script's status is that of its last command, so the output comparison has to catch
    // failures in earlier ones.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, expected);
    EXPECT_NE(dostest::runCommand("test -e " + dostest::shellQuote(scratch / "PWNED")).status, 0);
  }
}

TEST(TovrikShellQuoting, PlainWordsStayReadable) {
  struct Case {
    std::string value;
    std::string command;
  };
  // In it's, the quote closes the string, an escaped quote follows, and a new string opens:
  // 'it'\''s'.
  const std::vector<Case> cases = {
      {"a.txt", "rm a.txt"},
      {"dir/sub-1,2:+@_", "rm dir/sub-1,2:+@_"},
      {"", "rm ''"},
      {"a b", "rm 'a b'"},
      {"it's", "rm 'it'\\''s'"},
      // Words of the shell's grammar and assignments would not read as plain words.
      {"if", "rm 'if'"},
      {"x=y", "rm 'x=y'"},
      {"~x", "rm '~x'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Command("rm @L", c.value), c.command);
  }
}

TEST(TovrikShellQuoting, CodesWhereNoQuotingHoldsAreRefused) {
  std::string command;
  for (const std::string refused :
       {"echo `cat @L`", "echo \"`cat @L`\"", "echo $'@L'", "echo x # @L", "echo #@L",
        "echo \"${x:-'@L'}\"", "echo \"${x:-@L}\"", "echo \"${x:-'}'} @L\"",
        // A case statement's patterns end in ), like $( ... ) itself.
        "echo \"$(case x in x) @L;; esac)\"", "echo \"$(case x in esac) @L\"",
        "echo \"$(echo case) @L\"",
        // $' quotes differently from shell to shell, so nothing after it is followed.
        "printf [%s] $'\\'' @L \\'",
        // Unbalanced, the shell would read the code's text in another context.
        "echo \"@L", "echo '@L", "echo $(@L", "echo @L\\"}) {
    EXPECT_FALSE(ExpandForShell(refused, "x", command)) << refused;
  }
  // A # opens a comment only where a word begins, so a#@L is accepted while #@L above is refused.
  for (const std::string taken :
       {"echo a#@L", "echo ${#x} @L", "echo $#@L", "echo `date` @L", "echo '#' @L",
        "echo \"${HOME}\" @L", "echo {@L}", "echo $((1 + (2))) @L", "echo \"$( (cd /) )\" @L"}) {
    EXPECT_TRUE(ExpandForShell(taken, "x", command)) << taken;
  }
}

}  // namespace
}  // namespace tovrik
