/*
 * Checks how ParseLeadingOptions divides a command tail into leading words and the template that
 * follows. One table holds tails that parse, with the settings and the exact remaining text; the
 * other holds job counts that are missing or malformed, with the option and value to be reported.
 * Each row starts from fresh LeadingOptions, so no setting carries over.
 */
#include "leading_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovrik {
namespace {

using Kind = LeadingOptionsError::Kind;

TEST(TovrikLeadingOptions, WordsBeforeTheTemplateAreTakenOff) {
  struct Case {
    std::string tail;
    ListLineEnds ends;
    unsigned jobs;
    std::string templateTail;
  };
  // The remaining tail keeps the blank or tab that ended the last option, and when no word is
  // taken it is the whole input, leading blanks included. A repeated option overrides the earlier
  // one: "-j 2 -j 5 x" gives 5. A count of 0 is valid and makes ProcessList ask the pool for the
  // processor count.
  const std::vector<Case> cases = {
      {"", ListLineEnds::FromFirstLine, 1, ""},
      {"  echo @1", ListLineEnds::FromFirstLine, 1, "  echo @1"},
      {"--lf", ListLineEnds::Lf, 1, ""},
      {"--crlf @T del @1", ListLineEnds::CrLfOrLf, 1, " @T del @1"},
      {"--lf --crlf x", ListLineEnds::CrLfOrLf, 1, " x"},
      {"--crlf --lf x", ListLineEnds::Lf, 1, " x"},
      {"--jobs 4 x", ListLineEnds::FromFirstLine, 4, " x"},
      {"-j 0 x", ListLineEnds::FromFirstLine, 0, " x"},
      {"--jobs=12 x", ListLineEnds::FromFirstLine, 12, " x"},
      {"-j3 --lf\tx  @1", ListLineEnds::Lf, 3, "\tx  @1"},
      {"-j 2 -j 5 x", ListLineEnds::FromFirstLine, 5, " x"},
      {"--jobs 007 x", ListLineEnds::FromFirstLine, 7, " x"},
      // `--` ends them: what follows is the template, leading words included.
      {"--lf -- --crlf @1", ListLineEnds::Lf, 1, " --crlf @1"},
      {"-- ", ListLineEnds::FromFirstLine, 1, " "},
      // The first other word starts the template; later leading words belong to it.
      {"echo --lf", ListLineEnds::FromFirstLine, 1, "echo --lf"},
      {"--help", ListLineEnds::FromFirstLine, 1, "--help"},
      {"--lf --help", ListLineEnds::Lf, 1, " --help"},
      {"--LF x", ListLineEnds::FromFirstLine, 1, "--LF x"},
      {"--jobsx 2", ListLineEnds::FromFirstLine, 1, "--jobsx 2"},
      {"- x", ListLineEnds::FromFirstLine, 1, "- x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    LeadingOptions options;
    const LeadingOptionsError error = ParseLeadingOptions(c.tail, options);
    EXPECT_EQ(error.Problem, Kind::None);
    EXPECT_EQ(options.LineEnds, c.ends);
    EXPECT_EQ(options.Jobs, c.jobs);
    EXPECT_EQ(options.TemplateTail, c.templateTail);
  }
}

TEST(TovrikLeadingOptions, AMissingOrWrongJobCountIsNamed) {
  struct Case {
    std::string tail;
    Kind problem;
    std::string option;
    std::string value;
  };
  // MissingValue means the tail ended before a value; "--jobs=" has a value that is empty, so it
  // is BadValue. The word after -j is taken as its value whatever it is, hence "echo" in the
  // fourth row. Digits must fill the whole value without a sign, and the row of twenty nines
  // exceeds even 64 bits.
  const std::vector<Case> cases = {
      {"--jobs", Kind::MissingValue, "--jobs", ""},
      {"--lf -j  ", Kind::MissingValue, "-j", ""},
      {"--jobs x echo", Kind::BadValue, "--jobs", "x"},
      {"-j echo @1", Kind::BadValue, "-j", "echo"},
      {"--jobs= x", Kind::BadValue, "--jobs", ""},
      {"--jobs=-1 x", Kind::BadValue, "--jobs", "-1"},
      {"-j+2 x", Kind::BadValue, "-j", "+2"},
      {"-j2x x", Kind::BadValue, "-j", "2x"},
      {"--jobs 99999999999999999999 x", Kind::BadValue, "--jobs", "99999999999999999999"},
      // A wrong value after a good one still stops the run.
      {"-j 2 --jobs two x", Kind::BadValue, "--jobs", "two"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    LeadingOptions options;
    const LeadingOptionsError error = ParseLeadingOptions(c.tail, options);
    EXPECT_EQ(error.Problem, c.problem);
    // TakeLeadingOptions puts both texts into its message, so the option is expected without its
    // "=" or attached value.
    EXPECT_EQ(error.Option, c.option);
    EXPECT_EQ(error.Value, c.value);
  }
}

}  // namespace
}  // namespace tovrik
