// Size limits as a reason names them: whole binary megabytes or kilobytes, or bytes.
#include "size_words.h"

#include <gtest/gtest.h>

namespace tarvin {
namespace {

TEST(SizeWords, WholeMegabytesKilobytesOrBytes) {
  struct Case {
    uint64_t bytes;
    const char* words;
  };
  const Case cases[] = {
      {uint64_t{256} << 20, "256 MB"},
      {(uint64_t{1} << 20) + 1, "1 MB"},
      {(uint64_t{1} << 20) - 1, "1023 KB"},
      {99999, "97 KB"},
      {1024, "1 KB"},
      {1023, "1023 bytes"},
      {1, "1 byte"},
      {0, "0 bytes"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sizeInWords(c.bytes), c.words) << c.bytes;
}

}  // namespace
}  // namespace tarvin
