// Rows of comma-separated values as RFC 4180 has them: a field holding a comma, a double
// quote, a carriage return or a line feed is put in double quotes, its quotes doubled, and
// every row ends with CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvin::batch {

std::string csvField(std::string_view text);

std::string csvRow(const std::vector<std::string>& fields);

}  // namespace tarvin::batch
