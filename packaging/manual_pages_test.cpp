// Every manual page of the repository (<folder>/doc/<program>.1) as its readers take it:
// groff finds nothing to warn about, apropos finds the program's name line, and a reader finds
// the sections in the usual order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"
#include "program_run.h"

namespace {

// Looks exactly one level down, in the doc folder of each top-level folder. Entries without one
// are passed over, since iterating a missing directory would throw. Directory order is
// unspecified, so the pages are sorted to keep reports in a stable order.
std::vector<std::filesystem::path> manualPages() {
  std::vector<std::filesystem::path> pages;
  for (const auto& folder : std::filesystem::directory_iterator(SOURCE_DIR)) {
    const std::filesystem::path doc = folder.path() / "doc";
    if (!std::filesystem::is_directory(doc)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(doc)) {
      if (entry.path().extension() == ".1") pages.push_back(entry.path());
    }
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

std::string upperCase(std::string text) {
  // toupper is undefined for negative values other than EOF, and a plain char may be negative,
  // hence the detour through unsigned char.
  for (char& c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class ManualPages : public ::testing::Test {
 protected:
  // With no pages the loops in the tests would check nothing and pass. The fatal failure here also
  // keeps the test body from running.
  void SetUp() override {
    pages_ = manualPages();
    ASSERT_FALSE(pages_.empty()) << "no <folder>/doc/*.1 under " << SOURCE_DIR;
  }
  std::vector<std::filesystem::path> pages_;
};

TEST_F(ManualPages, GroffFindsNothingToWarnAbout) {
  ASSERT_STRNE(GROFF_TOOL, "") << "groff is missing: run scripts/setup.sh and configure again";
  for (const auto& page : pages_) {
    SCOPED_TRACE(page.string());
    // -ww turns on all warnings, -t runs the table preprocessor and -z suppresses the formatted
    // page. Warnings alone do not change groff's exit status, so the error stream has to be empty
    // too.
    const dostest::ProgramRun lint = dostest::runProgram(
        {.program = GROFF_TOOL, .arguments = {"-t", "-man", "-ww", "-z", page.string()}});
    EXPECT_EQ(lint.status, 0);
    EXPECT_EQ(lint.errors, "");
    EXPECT_EQ(lint.output, "");
  }
}

TEST_F(ManualPages, TitleAndNameLineNameTheProgram) {
  ASSERT_STRNE(LEXGROG_TOOL, "") << "lexgrog (man-db) is missing: run scripts/setup.sh";
  for (const auto& page : pages_) {
    SCOPED_TRACE(page.string());
    const std::string program = page.stem();
    // A preprocessor line is removed below together with its line end, so that .TH comes first. If
    // the text has no line end, npos + 1 wraps to 0 and nothing is erased.
    std::string text = dostest::readFile(page);
    // A first line '\" names the preprocessors man runs (t: tables).
    if (text.starts_with("'\\\" ")) text.erase(0, text.find('\n') + 1);
    EXPECT_TRUE(text.starts_with(".TH " + upperCase(program) + " 1 "));
    // What whatis and apropos show for the page.
    const dostest::ProgramRun whatis =
        dostest::runProgram({.program = LEXGROG_TOOL, .arguments = {page.string()}});
    EXPECT_EQ(whatis.status, 0) << whatis.errors;
    EXPECT_TRUE(whatis.output.starts_with(page.string() + ": \"" + program + " - "))
        << whatis.output;
  }
}

TEST_F(ManualPages, HaveTheUsualSectionsInOrder) {
  const std::vector<std::string_view> wanted = {"NAME",        "SYNOPSIS",    "DESCRIPTION",
                                                "OPTIONS",     "ENVIRONMENT", "FILES",
                                                "EXIT STATUS", "EXAMPLES",    "SEE ALSO"};
  for (const auto& page : pages_) {
    SCOPED_TRACE(page.string());
    std::istringstream lines(dostest::readFile(page));
    std::vector<std::string> sections;
    for (std::string line; std::getline(lines, line);) {
      // Cuts off the four characters of ".SH ", so ".SH EXIT STATUS" gives "EXIT STATUS". A
      // heading written in quotes would keep them and not match.
      if (line.starts_with(".SH ")) sections.push_back(line.substr(4));
    }
    // The wanted sections in this order; others may stand between them.
    auto next = sections.begin();
    // Each search starts behind the previous hit. With NAME, SYNOPSIS, OPTIONS, DESCRIPTION in a
    // page, DESCRIPTION is found last and OPTIONS, searched for after it, is reported.
    for (std::string_view section : wanted) {
      next = std::find(next, sections.end(), section);
      if (next == sections.end()) {
        ADD_FAILURE() << "missing or out of order: " << section;
        // Going on would step past the end iterator, and one misplaced section would be reported
        // as several.
        break;
      }
      ++next;
    }
  }
}

}  // namespace
