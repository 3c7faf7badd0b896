// CSV rows as RFC 4180 has them: plain fields as they are, quoted ones doubled, CR LF after
// every row.
#include "csv_row.h"

#include <gtest/gtest.h>

namespace tarvin::batch {
namespace {

TEST(CsvRow, QuotesOnlyTheFieldsThatNeedIt) {
  const struct {
    std::string field;
    std::string written;
  } cases[] = {
      {"", ""},
      {"WORK DISK", "WORK DISK"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"line\nend", "\"line\nend\""},
      {"\\DOS\\COMMAND.COM", "\\DOS\\COMMAND.COM"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(csvField(c.field), c.written) << c.field;
  }
}

TEST(CsvRow, EndsEachRowWithCrLfAndKeepsEmptyFields) {
  EXPECT_EQ(csvRow({"image", "", "a,b", ""}), "image,,\"a,b\",\r\n");
  EXPECT_EQ(csvRow({}), "\r\n");
}

}  // namespace
}  // namespace tarvin::batch
