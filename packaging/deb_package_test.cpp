// The Debian package as a user gets it: built by dpkg-buildpackage (through
// scripts/package.sh, without its tests) into a scratch folder once for every test here,
// checked by lintian and hardening-check, unpacked with dpkg -x into a scratch root, and each
// program, manual page and completion run from there.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "program_run.h"
#include "scratch_directory.h"

namespace {

using dostest::ProgramRun;

// Every program the package installs, each with its manual page <program>.1.gz, and how it
// first answers a user, exactly.
struct FirstRun {
  std::string program;
  std::vector<std::string> arguments;
  std::string inputPath;  // standard input opened from here; "" gives it an empty pipe
  int status;
  std::string output;
  std::string errors;
};

const std::vector<FirstRun>& firstRuns() {
  static const std::vector<FirstRun> runs = {
      {"kwendar", {"--version"}, "", 0, "kwendar 1.0, 12-bit dictionary compressor\n", ""},
      {"tovrik", {}, "", 0, "\r\nTovrik, a command for each line of a list\r\nVersion 1.1\r\n", ""},
      {"tarvin", {}, "/dev/null", 1, "", "tarvin: standard input and output must be a terminal\n"},
      {"tarvin-render",
       {},
       "",
       2,
       "",
       "tarvin-render: INPUT and OUTPUT are missing\n"
       "Try 'tarvin-render --help' for more information.\n"},
      {"tarvin-batch",
       {},
       "",
       2,
       "",
       "tarvin-batch: IMAGE or FOLDER is missing\n"
       "Try 'tarvin-batch --help' for more information.\n"},
  };
  return runs;
}

class DebPackage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The directory must exist first, because buildAndUnpack and root() dereference `scratch_`.
    scratch_ = std::make_unique<dostest::ScratchDirectory>("package");
    problem_ = buildAndUnpack();
  }
  static void TearDownTestSuite() { scratch_.reset(); }
  // A failed build is kept as text and asserted here, so each test fails with the cause instead of
  // running against a half-made root.
  void SetUp() override { ASSERT_EQ(problem_, ""); }

  static std::string root() { return *scratch_ / "root"; }
  static std::string out() { return *scratch_ / "out"; }

  // Builds the package and unpacks it; what went wrong, or "".
  static std::string buildAndUnpack() {
    if (scratch_->path().empty()) return "no scratch directory";
    for (const char* tool : {DPKG_TOOL, DPKG_DEB_TOOL, DPKG_BUILDPACKAGE_TOOL, MAN_TOOL,
                             LINTIAN_TOOL, HARDENING_CHECK_TOOL, READELF_TOOL}) {
      if (*tool == '\0') {
        return "dpkg, dpkg-deb, dpkg-buildpackage, man, lintian, hardening-check or readelf is "
               "missing: run scripts/setup.sh";
      }
    }
    // Only the programs are built: the logic's tests have run in the build under test.
    const unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    const ProgramRun built =
        dostest::Program(
            {.program = SOURCE_DIR "/scripts/package.sh",
             .arguments = {out(), "-Pnocheck", "-j" + std::to_string(jobs)},
             .environment = {"DEB_BUILD_OPTIONS=nocheck", "MAKEFLAGS", "MAKELEVEL", "MFLAGS"}})
            .finish(std::chrono::minutes(25));
    if (built.status != 0) return "scripts/package.sh failed:\n" + built.output + built.errors;
    const std::string architecture = dpkgArchitecture();
    package_ = out() + "/dos-utilities_1.0.0_" + architecture + ".deb";
    debugPackage_ = out() + "/dos-utilities-dbgsym_1.0.0_" + architecture + ".deb";
    changes_ = out() + "/dos-utilities_1.0.0_" + architecture + ".changes";
    for (const std::string& made : {package_, debugPackage_, changes_}) {
      if (!std::filesystem::exists(made)) return made + " was not made";
    }
    for (const auto& [package, into] :
         {std::pair{package_, root()}, std::pair{debugPackage_, debugRoot()}}) {
      const ProgramRun unpack =
          dostest::runProgram({.program = DPKG_TOOL, .arguments = {"-x", package, into}});
      if (unpack.status != 0) return "dpkg -x failed:\n" + unpack.output + unpack.errors;
    }
    return "";
  }

  static std::string dpkgArchitecture() {
    ProgramRun asked =
        dostest::runProgram({.program = DPKG_TOOL, .arguments = {"--print-architecture"}});
    if (!asked.output.empty()) asked.output.pop_back();
    return asked.output;
  }

  static std::string debugRoot() { return *scratch_ / "debug-root"; }

  // Asked for a single field, dpkg-deb prints the bare value and a line end, which is why the
  // expected values end in "\n".
  static std::string field(const std::string& name) {
    const ProgramRun shown =
        dostest::runProgram({.program = DPKG_DEB_TOOL, .arguments = {"-f", package_, name}});
    EXPECT_EQ(shown.status, 0) << shown.errors;
    return shown.output;
  }

  static inline std::unique_ptr<dostest::ScratchDirectory> scratch_;
  static inline std::string problem_;
  static inline std::string package_;
  static inline std::string debugPackage_;
  static inline std::string changes_;
};

TEST_F(DebPackage, ControlNamesThePackageItsSectionAndTheLibrariesItNeeds) {
  EXPECT_EQ(field("Package"), "dos-utilities\n");
  EXPECT_EQ(field("Version"), "1.0.0\n");
  EXPECT_EQ(field("Section"), "utils\n");
  EXPECT_NE(field("Maintainer"), "\n");
  EXPECT_TRUE(field("Description").starts_with("three DOS-era utilities rebuilt for Linux\n"));
  EXPECT_EQ(field("Architecture"), dpkgArchitecture() + "\n");
  // dpkg-shlibdeps gives each library's package with the least version the programs need.
  const std::string depends = field("Depends");
  for (const char* library :
       {"libc6 (>= ", "libstdc++6 (>= ", "libncursesw6 (>= ", "libcairo2 (>= ", "libcups2 (>= ",
        "libxml2 (>= ", "libzip4 (>= ", "libdsk4", "fonts-dejavu-core"}) {
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  }
}

// lintian with the checks a Debian upload passes: no error and no warning on the packages and
// the .changes that lists them, with the overrides in debian/ (each gives its reason).
TEST_F(DebPackage, LintianFindsNoErrorOrWarning) {
  const ProgramRun checked = dostest::Program({.program = LINTIAN_TOOL,
                                               .arguments = {"--fail-on", "error,warning",
                                                             "--tag-display-limit", "0", changes_}})
                                 .finish(std::chrono::minutes(5));
  EXPECT_EQ(checked.status, 0) << checked.output << checked.errors;
  EXPECT_EQ(checked.output, "");
}

TEST_F(DebPackage, EveryProgramIsHardened) {
  for (const FirstRun& run : firstRuns()) {
    const ProgramRun checked = dostest::runProgram(
        {.program = HARDENING_CHECK_TOOL, .arguments = {root() + "/usr/bin/" + run.program}});
    EXPECT_EQ(checked.status, 0) << checked.output << checked.errors;
  }
}

// What readelf shows of a file's sections and notes.
std::string elfSectionsAndNotes(const std::string& path) {
  const ProgramRun shown =
      dostest::runProgram({.program = READELF_TOOL, .arguments = {"-W", "-S", "-n", path}});
  EXPECT_EQ(shown.status, 0) << path << ": " << shown.errors;
  return shown.output;
}

// Each installed program is stripped, and the debugging symbols of its very build (by its build
// ID) are in the -dbgsym package, where debuggers look for them.
TEST_F(DebPackage, ProgramsAreStrippedAndTheirSymbolsAreInTheDebugPackage) {
  const std::string key = "Build ID: ";
  for (const FirstRun& run : firstRuns()) {
    SCOPED_TRACE(run.program);
    const std::string program = elfSectionsAndNotes(root() + "/usr/bin/" + run.program);
    EXPECT_EQ(program.find(" .symtab "), std::string::npos);
    EXPECT_EQ(program.find(" .debug_info "), std::string::npos);
    const size_t at = program.find(key);
    ASSERT_NE(at, std::string::npos) << program;
    const std::string id =
        program.substr(at + key.size(), program.find('\n', at) - at - key.size());
    ASSERT_GT(id.size(), 2u);
    const std::string symbols =
        debugRoot() + "/usr/lib/debug/.build-id/" + id.substr(0, 2) + "/" + id.substr(2) + ".debug";
    ASSERT_TRUE(std::filesystem::exists(symbols)) << symbols;
    EXPECT_NE(elfSectionsAndNotes(symbols).find(" .debug_info "), std::string::npos);
  }
}

// The commands that take words worth completing; tarvin takes none.
const std::vector<std::string> kCompletedPrograms = {"kwendar", "tovrik", "tarvin-render",
                                                     "tarvin-batch"};
// These paths have no leading slash because they are compared with paths relative to the unpacked
// root.
const std::string kCompletions = "usr/share/bash-completion/completions/";
const std::string kMimeType = "usr/share/mime/packages/kwendar.xml";

TEST_F(DebPackage, HoldsEachProgramItsCompressedPageCompletionsAndFileType) {
  std::set<std::string> expected;
  for (const FirstRun& run : firstRuns()) {
    expected.insert("usr/bin/" + run.program);
    expected.insert("usr/share/man/man1/" + run.program + ".1.gz");
  }
  for (const std::string& program : kCompletedPrograms)
    expected.insert(kCompletions + program);
  expected.insert(kMimeType);
  // Debian's copyright file and the changelog of a package that is its own upstream.
  expected.insert("usr/share/doc/dos-utilities/copyright");
  expected.insert("usr/share/doc/dos-utilities/changelog.gz");
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root())) {
    if (!entry.is_directory()) {
      found.insert(std::filesystem::relative(entry.path(), root()).string());
    }
  }
  EXPECT_EQ(found, expected);
}

TEST_F(DebPackage, ProgramsRunFromTheUnpackedRoot) {
  for (const FirstRun& run : firstRuns()) {
    SCOPED_TRACE(run.program);
    // Status and both streams are compared in full, so a stray warning from a program fails the
    // test as well.
    const ProgramRun ran = dostest::runProgram({.program = root() + "/usr/bin/" + run.program,
                                                .arguments = run.arguments,
                                                .inputPath = run.inputPath});
    EXPECT_EQ(ran.status, run.status);
    EXPECT_EQ(ran.output, run.output);
    EXPECT_EQ(ran.errors, run.errors);
  }
}

TEST_F(DebPackage, ManualPagesOpenWithMan) {
  for (const FirstRun& run : firstRuns()) {
    SCOPED_TRACE(run.program);
    // With -l man formats the given file instead of searching its path, so a page of the same name
    // on the system cannot stand in. The C locale and the fixed width keep the layout the same on
    // each machine.
    const ProgramRun shown = dostest::runProgram(
        {.program = MAN_TOOL,
         .arguments = {"-l", root() + "/usr/share/man/man1/" + run.program + ".1.gz"},
         .environment = {"LC_ALL=C", "MANWIDTH=80", "MANOPT", "MANROFFSEQ",
                         "MAN_KEEP_FORMATTING"}});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.errors, "");
    // The heading must start a line and be followed by the name line indented by seven blanks, for
    // example "\nNAME\n       tovrik - ".
    EXPECT_NE(shown.output.find("\nNAME\n       " + run.program + " - "), std::string::npos)
        << shown.output;
  }
}

// What bash-completion offers for `line` (the word to complete is its last, empty when the line
// ends in a blank), sorted, one per line. bash-completion finds the installed completion
// through XDG_DATA_DIRS, as it finds those of /usr/share, and runs in `directory`.
std::string completions(const std::string& root, const std::string& directory,
                        const std::string& line) {
  // Does by hand what bash does on Tab. `read` drops a trailing blank, so an empty word is added;
  // without it "kwendar -d " would complete "-d" and not the word after it. The function name is
  // cut out of what `complete -p` prints, then called with the command, the current word and the
  // one before it. Exit 3 means that bash-completion is not there, exit 4 that it found no
  // completion for the program. With nothing to offer, the last `if` still ends with status 0.
  static const char* const kScript = R"(
    root=$1 line=$2
    export XDG_DATA_DIRS=$root/usr/share BASH_COMPLETION_USER_DIR=$root/none PATH=$root/usr/bin:$PATH
    source /usr/share/bash-completion/bash_completion || exit 3
    read -ra COMP_WORDS <<< "$line"
    [[ $line == *' ' ]] && COMP_WORDS+=('')
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$line COMP_POINT=${#line}
    __load_completion "${COMP_WORDS[0]}" || exit 4
    spec=$(complete -p "${COMP_WORDS[0]}") && function=${spec##*-F } && function=${function%% *}
    COMPREPLY=()
    "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    if ((${#COMPREPLY[@]})); then printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort; fi
  )";
  // The script takes `root` and `line` as $1 and $2, "bash" being $0, so neither has to be quoted
  // into its text.
  const ProgramRun ran = dostest::runProgram({.program = "/bin/bash",
                                              .arguments = {"-c", kScript, "bash", root, line},
                                              .directory = directory});
  EXPECT_EQ(ran.status, 0) << line << ": " << ran.errors;
  return ran.output;
}

TEST_F(DebPackage, BashCompletesEachProgramFromItsInstalledPlace) {
  const std::string files = *scratch_ / "files";
  std::filesystem::create_directories(files + "/docs");
  for (const char* name : {"notes.kwz", "notes.txt", "labels.prn", "labels.pdf"}) {
    std::ofstream(files + "/" + name) << "x";
  }
  struct Case {
    std::string line;
    std::string offered;
  };
  const std::vector<Case> cases = {
      {"kwendar --v", "--version\n"},
      {"kwendar -q", "-q\n"},
      {"kwendar -d ", "docs\nnotes.kwz\n"},  // restoring: compressed files and folders
      {"kwendar -e ", "docs\nlabels.pdf\nlabels.prn\nnotes.kwz\nnotes.txt\n"},
      {"kwendar -d notes.kwz notes.txt ", ""},  // two names at most
      {"tovrik --", "--\n--crlf\n--help\n--jobs\n--lf\n--null\n--raw\n"},
      {"tovrik @Inot", "@Inotes.kwz\n@Inotes.txt\n"},
      {"tovrik @T @Olab", "@Olabels.pdf\n@Olabels.prn\n"},
      {"tovrik --lf @T echo @", "@1\n@2\n@3\n@4\n@5\n@6\n@7\n@8\n@9\n@I\n@L\n@O\n@T\n"},
      {"tovrik --jobs 2 @Inotes.txt echo notes.t", "notes.txt\n"},
      {"tarvin-render --lo", "--look=\n"},
      {"tarvin-render --look ", "dots\nsmooth\n"},
      {"tarvin-render labels.prn ", "docs\nlabels.pdf\n"},
      {"tarvin-batch --form", "--format=\n"},
      {"tarvin-batch --format ", "date\next\nname\nsample\nsize\n"},
      {"tarvin-batch --heading=c", "confidential\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(completions(root(), files, c.line), c.offered) << c.line;
  }
  // The first template word is a command, found on the PATH.
  EXPECT_NE(completions(root(), files, "tovrik @T ech").find("echo\n"), std::string::npos);
  // Label stock comes from the template database, a hyphen for each blank.
  const std::string stock = completions(root(), files, "tarvin-render --sheet Avery-516");
  EXPECT_NE(stock.find("Avery-5161\n"), std::string::npos) << stock;
  EXPECT_EQ(stock.find(' '), std::string::npos) << stock;
}

// shared-mime-info's database made from the installed type, with the system's own types
// behind it: a compressed file is known by its name and, without one, by its first bytes.
TEST_F(DebPackage, FileManagersKnowCompressedFilesByNameAndContent) {
  for (const char* tool : {"/usr/bin/update-mime-database", "/usr/bin/gio"}) {
    ASSERT_TRUE(std::filesystem::exists(tool)) << tool << " is missing: run scripts/setup.sh";
  }
  // update-mime-database writes its results next to the packages folder. Working on a copy keeps
  // them out of the unpacked root, whose exact contents another test compares.
  const std::string share = *scratch_ / "mime-share";
  std::filesystem::create_directories(share + "/mime/packages");
  std::filesystem::copy_file(root() + "/" + kMimeType, share + "/mime/packages/kwendar.xml");
  const ProgramRun updated = dostest::runProgram(
      {.program = "/usr/bin/update-mime-database", .arguments = {share + "/mime"}});
  ASSERT_EQ(updated.status, 0) << updated.errors;

  const std::string files = *scratch_ / "typed";
  std::filesystem::create_directories(files);
  // The same words as those compressed below, left as they are: the counter-check that the new
  // type does not claim ordinary text.
  std::ofstream(files + "/plain") << "just some words\n";
  // The sample comes from the installed program itself, so the type's content rule is tested
  // against what kwendar really writes.
  const ProgramRun compressed =
      dostest::runProgram({.program = root() + "/usr/bin/kwendar",
                           .arguments = {"-e", "-", files + "/archive.kwz"},
                           .input = "just some words\n"});
  ASSERT_EQ(compressed.status, 0) << compressed.errors;
  // Without the extension only the first bytes are left to tell the type.
  std::filesystem::copy_file(files + "/archive.kwz", files + "/archive");

  // Returns what follows the key up to the end of its line. If the key is at 2 and the line ends
  // at 36, the length is 36 - 2 - 24 = 10, enough for "text/plain". Without the key the whole
  // output is returned, so that the failed comparison shows what gio said.
  const auto typeOf = [&](const std::string& name) {
    // XDG_DATA_HOME names a folder that this test does not create, which keeps the user's own
    // types out. The test's database is searched before the system's.
    const ProgramRun info = dostest::runProgram(
        {.program = "/usr/bin/gio",
         .arguments = {"info", "-a", "standard::content-type", files + "/" + name},
         .environment = {"XDG_DATA_HOME=" + *scratch_ / "no-user-types",
                         "XDG_DATA_DIRS=" + share + ":/usr/share"}});
    EXPECT_EQ(info.status, 0) << info.errors;
    const std::string key = "standard::content-type: ";
    const size_t at = info.output.find(key);
    return at == std::string::npos
               ? info.output
               : info.output.substr(at + key.size(), info.output.find('\n', at) - at - key.size());
  };
  EXPECT_EQ(typeOf("archive.kwz"), "application/x-kwendar");
  EXPECT_EQ(typeOf("archive"), "application/x-kwendar");
  EXPECT_EQ(typeOf("plain"), "text/plain");
}

}  // namespace
