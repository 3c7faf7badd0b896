// tovrik over a tree whose names hold every character the shell treats specially: each way of
// running it must change exactly the files the list names, as xargs -0 does on a copy of the tree.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "files.h"
#include "program_run.h"
#include "scratch_directory.h"

namespace tovrik {
namespace {

namespace fs = std::filesystem;

// A folder chain whose last file's path is over 4,000 bytes.
std::string DeepName() {
  std::string path;
  // Each folder name is one letter, 'a' to 's', repeated 200 times, which stays below the 255
  // bytes that common Linux file systems allow for one name.
  for (int i = 0; i < 19; ++i)
    path += std::string(200, static_cast<char>('a' + i)) + "/";
  return path + "deep file's end.txt";
}

// Names from a list made by find or ls; "two\nlines" only fits a NUL list.
std::vector<std::string> HostileNames() {
  // None of these names holds a line feed, so they fit an LF list as well as a NUL list. The two
  // with a touch command inside would leave a file PWNED behind if a shell ever expanded them.
  return {"report,final.log",
          "My Report.txt",
          "notes $(touch PWNED).log",
          "it's \"quoted\".txt",
          "back`touch PWNED`tick",
          "semi;colon|pipe&amp>x<y",
          "star*quest?[ab]",
          "~tilde",
          "back\\slash\\",
          "-rf",
          "dollar$HOME$$",
          "caf\xE9 \xFF\xFE.txt",
          "tab\there",
          "cr\rhere",
          "#hash",
          "  spaces around  ",
          "@1 @L {braces}",
          DeepName()};
}

// Files that no list names: each must come through every run unchanged.
std::vector<std::string> Bystanders() {
  // These are the pieces a badly quoted name would fall into: "My Report.txt" split at its blank
  // gives "My" and "Report.txt", and "report,final.log" cut at its comma gives "report".
  // "starXquestYa" is what the pattern star*quest?[ab] matches, with X for the star, Y for the
  // question mark and a from the brackets.
  return {"report", "My", "Report.txt", "notes", "it's",
          "quoted", "-r", "f",          "caf",   "starXquestYa"};
}

// Gives the paths relative to `root`, so that two trees in different places can be compared.
// Folders are left out, and contents are not looked at; the set makes the order of the directory
// walk irrelevant.
std::set<std::string> Snapshot(const fs::path& root) {
  std::set<std::string> found;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) found.insert(fs::relative(entry.path(), root).string());
  }
  return found;
}

void MakeTree(const fs::path& root, const std::vector<std::string>& names) {
  fs::create_directories(root);
  for (const std::string& name : names) {
    // A name may hold slashes, as DeepName() does, so its folders must exist before the file is
    // written. For a plain name this is `root` itself, which does no harm.
    fs::create_directories((root / name).parent_path());
    ASSERT_TRUE(dostest::writeFile(root / name, name)) << name;
  }
}

// The end follows the last name too, so the list never stops in the middle of a line.
std::string Joined(const std::vector<std::string>& names, char end) {
  std::string list;
  for (const std::string& name : names)
    list += name + end;
  return list;
}

// One way to get the commands carried out. With writeThenSh, tovrik writes them with @T and sh
// runs the result afterwards; otherwise tovrik runs them itself.
struct Way {
  const char* name;
  std::vector<std::string> leadingWords;
  bool writeThenSh;
};

// The same change expressed twice: once for tovrik and once for xargs, whose result is the
// standard to compare with.
struct Action {
  const char* name;
  std::string tovrikTemplate;
  std::string xargsCommand;  // run in the reference copy with the NUL list on standard input
};

class TovrikHostileTree : public testing::Test {
 protected:
  // Runs tovrik in `root` as `way` says, with `list` on standard input.
  dostest::ProgramRun Tovrik(const fs::path& root, const Way& way, const Action& action,
                             const std::vector<std::string>& listWords, const std::string& list) {
    std::vector<std::string> arguments = way.leadingWords;
    arguments.insert(arguments.end(), listWords.begin(), listWords.end());
    if (way.writeThenSh) arguments.push_back("@T");
    // The template goes in as a single argument and comes last, after the words that must stand
    // before it. No shell sees it on the way, so the quotes around @L reach tovrik.
    arguments.push_back(action.tovrikTemplate);
    dostest::ProgramRun run = dostest::runProgram({.program = TOVRIK_PROGRAM,
                                                   .arguments = arguments,
                                                   .directory = root,
                                                   .environment = {"LC_ALL=C", "COMSPEC"},
                                                   .input = list});
    // After a failed run nothing is handed to sh; the caller checks the status. The script is kept
    // beside `root`, not in it, so that it does not turn up in the snapshot of the tree.
    if (way.writeThenSh && run.status == 0) {
      EXPECT_TRUE(dostest::writeFile(scratch / "commands.sh", run.output));
      const dostest::CommandResult sh =
          dostest::runCommand("cd " + dostest::shellQuote(root.string()) + " && sh " +
                              dostest::shellQuote(scratch / "commands.sh"));
      EXPECT_EQ(sh.status, 0) << sh.output;
    }
    return run;
  }

  dostest::ScratchDirectory scratch{"tovrik-hostile"};
};

TEST_F(TovrikHostileTree, EveryWayChangesExactlyTheListedFiles) {
  const std::vector<Way> ways = {
      {"one by one", {}, false}, {"--jobs 4", {"--jobs", "4"}, false}, {"@T and sh", {}, true}};
  // The template is split into words as the shell of the user gives them.
  const std::vector<Action> actions = {
      {"rm", "rm -- @L", "xargs -0 rm --"},
      {"mv in double quotes", "mv -- \"@L\" \"@L\".old", "xargs -0 -I{} mv -- {} {}.old"},
      {"cp in single quotes", "cp -- '@L' '@L'.copy", "xargs -0 -I{} cp -- {} {}.copy"},
  };
  std::vector<std::string> withNewline = HostileNames();
  withNewline.push_back("two\nlines");
  struct ListKind {
    const char* name;
    std::vector<std::string> leadingWords;
    std::vector<std::string> listed;
    char end;
  };
  const std::vector<ListKind> kinds = {{"LF", {}, HostileNames(), '\n'},
                                       {"NUL", {"-0"}, withNewline, '\0'}};
  int run = 0;
  // Two kinds of list, three ways and three actions make 18 runs, each on two new trees.
  for (const ListKind& kind : kinds) {
    for (const Way& way : ways) {
      for (const Action& action : actions) {
        SCOPED_TRACE(std::string(kind.name) + " list, " + way.name + ", " + action.name);
        const fs::path mine = scratch / std::string("t").append(std::to_string(run));
        // The number goes up here and not in the line before, so that t0 is compared with r0, t1
        // with r1 and so on.
        const fs::path reference = scratch / std::string("r").append(std::to_string(run++));
        // Both trees hold every name in each run. With the LF list, "two\nlines" is therefore one
        // more file that must stay as it is.
        std::vector<std::string> all = withNewline;
        const std::vector<std::string> bystanders = Bystanders();
        all.insert(all.end(), bystanders.begin(), bystanders.end());
        MakeTree(mine, all);
        MakeTree(reference, all);

        const dostest::ProgramRun r =
            Tovrik(mine, way, action, kind.leadingWords, Joined(kind.listed, kind.end));
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.errors, "");
        // xargs gets the names of this run as a NUL list even when tovrik reads them as an LF
        // list.
        ASSERT_TRUE(dostest::writeFile(scratch / "list0", Joined(kind.listed, '\0')));
        const dostest::CommandResult xargs = dostest::runCommand(
            "cd " + dostest::shellQuote(reference.string()) + " && " + action.xargsCommand + " < " +
            dostest::shellQuote(scratch / "list0"));
        // Without a reference that worked, the comparison below would prove nothing.
        ASSERT_EQ(xargs.status, 0) << xargs.output;

        EXPECT_EQ(Snapshot(mine), Snapshot(reference));
        EXPECT_FALSE(fs::exists(mine / "PWNED"));
        EXPECT_FALSE(fs::exists(scratch / "PWNED"));
      }
    }
  }
}

TEST_F(TovrikHostileTree, AListFileAndACommandListGoThroughTheSameQuoting) {
  // @I names the list; a template of one code alone runs each line as the command it is.
  const fs::path root = scratch / "t";
  MakeTree(root, HostileNames());
  // "-rf" must be taken as a file name, and "My Report.txt" as one word although the template has
  // no quotes.
  ASSERT_TRUE(dostest::writeFile(root / "names", Joined({"My Report.txt", "-rf"}, '\n')));
  dostest::ProgramRun r = dostest::runProgram({.program = TOVRIK_PROGRAM,
                                               .arguments = {"@Inames", "rm", "--", "@L"},
                                               .directory = root,
                                               .environment = {"LC_ALL=C", "COMSPEC"}});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_FALSE(fs::exists(root / "My Report.txt"));
  EXPECT_FALSE(fs::exists(root / "-rf"));
  EXPECT_TRUE(fs::exists(root / "report,final.log"));

  r = dostest::runProgram({.program = TOVRIK_PROGRAM,
                           .arguments = {"@L"},
                           .directory = root,
                           .environment = {"LC_ALL=C", "COMSPEC"},
                           .input = "echo one > made\necho two >> made\n"});
  EXPECT_EQ(r.status, 0) << r.errors;
  // Both redirections took effect, so the lines were run as shell text and in list order. Had they
  // been quoted like names, the shell would have looked for a command called "echo one > made".
  EXPECT_EQ(dostest::readFile(root / "made"), "one\ntwo\n");
}

}  // namespace
}  // namespace tovrik
