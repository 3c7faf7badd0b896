// The Debian package as a user gets it: made by cpack from this build into a scratch folder,
// unpacked with dpkg -x into a scratch root, and each program and manual page run from there.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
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
  };
  return runs;
}

class DebPackage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = std::make_unique<dostest::ScratchDirectory>("package");
    problem_ = buildAndUnpack();
  }
  static void TearDownTestSuite() { scratch_.reset(); }
  void SetUp() override { ASSERT_EQ(problem_, ""); }

  static std::string root() { return *scratch_ / "root"; }

  // Makes the package with cpack and unpacks it; what went wrong, or "".
  static std::string buildAndUnpack() {
    if (scratch_->path().empty()) return "no scratch directory";
    for (const char* tool : {DPKG_TOOL, DPKG_DEB_TOOL, MAN_TOOL}) {
      if (*tool == '\0') return "dpkg, dpkg-deb or man is missing: run scripts/setup.sh";
    }
    const std::string out = *scratch_ / "out";
    std::filesystem::create_directory(out);
    // -B keeps cpack's staging folder in the scratch folder too.
    const ProgramRun cpack =
        dostest::Program({.program = CPACK_TOOL,
                          .arguments = {"-G", "DEB", "--config", CPACK_CONFIG, "-B", out},
                          .directory = out})
            .finish(std::chrono::minutes(8));
    if (cpack.status != 0) return "cpack failed:\n" + cpack.output + cpack.errors;
    std::vector<std::string> packages;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
      if (entry.path().extension() == ".deb") packages.push_back(entry.path());
    }
    if (packages.size() != 1) return "cpack made " + std::to_string(packages.size()) + " .deb";
    package_ = packages.front();
    const ProgramRun unpack =
        dostest::runProgram({.program = DPKG_TOOL, .arguments = {"-x", package_, root()}});
    if (unpack.status != 0) return "dpkg -x failed:\n" + unpack.output + unpack.errors;
    return "";
  }

  static std::string field(const std::string& name) {
    const ProgramRun shown =
        dostest::runProgram({.program = DPKG_DEB_TOOL, .arguments = {"-f", package_, name}});
    EXPECT_EQ(shown.status, 0) << shown.errors;
    return shown.output;
  }

  static inline std::unique_ptr<dostest::ScratchDirectory> scratch_;
  static inline std::string problem_;
  static inline std::string package_;
};

TEST_F(DebPackage, ControlNamesThePackageItsSectionAndTheLibrariesItNeeds) {
  EXPECT_EQ(field("Package"), "dos-utilities\n");
  EXPECT_EQ(field("Version"), "1.0.0\n");
  EXPECT_EQ(field("Section"), "utils\n");
  EXPECT_NE(field("Maintainer"), "\n");
  EXPECT_TRUE(field("Description").starts_with("three DOS-era utilities rebuilt for Linux\n"));
  std::string architecture = field("Architecture");
  if (!architecture.empty()) architecture.pop_back();
  EXPECT_EQ(std::filesystem::path(package_).filename(),
            "dos-utilities_1.0.0_" + architecture + ".deb");
  // dpkg-shlibdeps gives each library's package with the least version the programs need.
  const std::string depends = field("Depends");
  for (const char* library : {"libc6 (>= ", "libstdc++6 (>= ", "libncursesw6 (>= ",
                              "libcairo2 (>= ", "fonts-dejavu-core"}) {
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  }
}

TEST_F(DebPackage, HoldsEachProgramAndItsCompressedPageOnly) {
  std::set<std::string> expected;
  for (const FirstRun& run : firstRuns()) {
    expected.insert("usr/bin/" + run.program);
    expected.insert("usr/share/man/man1/" + run.program + ".1.gz");
  }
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
    const ProgramRun shown = dostest::runProgram(
        {.program = MAN_TOOL,
         .arguments = {"-l", root() + "/usr/share/man/man1/" + run.program + ".1.gz"},
         .environment = {"LC_ALL=C", "MANWIDTH=80", "MANOPT", "MANROFFSEQ",
                         "MAN_KEEP_FORMATTING"}});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.errors, "");
    EXPECT_NE(shown.output.find("\nNAME\n       " + run.program + " - "), std::string::npos)
        << shown.output;
  }
}

}  // namespace
