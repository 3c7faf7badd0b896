#include "environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovrik {
namespace {

std::string LookUp(const std::string& block, const std::string& name) {
  Text80 value;
  LookUpEnvironment(std::span(reinterpret_cast<const std::uint8_t*>(block.data()), block.size()),
                    name, value);
  return std::string(value.View());
}

TEST(TovrikLookUpEnvironment, SearchesTheFirst255BytesAsText) {
  using namespace std::string_literals;
  const std::string pad = "PAD=" + std::string(240, 'p') + "\0"s;  // 245 bytes
  struct Case {
    std::string block;
    std::string value;
  };
  const std::vector<Case> cases = {
      {"PATH=/bin\0COMSPEC=/bin/sh\0\0"s, "/bin/sh"},
      {"COMSPEC=first\0COMSPEC=second\0\0"s, "first"},
      // An occurrence inside another entry counts when it comes first.
      {"X=1COMSPEC=inner\0COMSPEC=/bin/sh\0\0"s, "inner"},
      {"MYCOMSPEC=/x/y\0\0"s, "/x/y"},
      // Exact comparison, case included.
      {"comspec=/bin/sh\0\0"s, ""},
      {"COMSPEC\0\0"s, ""},
      {"COMSPEC=\0\0"s, ""},
      {""s, ""},
      // "COMSPEC=" ends at byte 253: found; the value is cut at the end of the window.
      {pad + "COMSPEC=/bin/sh\0"s, "/b"},
      // "COMSPEC=" would end at byte 256: not found.
      {pad + "XXX" + "COMSPEC=/bin/sh\0"s, ""},
      // A value runs to the end of a block without a NUL.
      {"COMSPEC=/bin/sh"s, "/bin/sh"},
      // The value is cut to 80 characters.
      {"COMSPEC=" + std::string(90, 'v') + "\0\0"s, std::string(80, 'v')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.block.substr(0, 40)));
    EXPECT_EQ(LookUp(c.block, "COMSPEC"), c.value);
  }
}

}  // namespace
}  // namespace tovrik
