/*
 * Packs bytes in one in-memory run and unpacks them in a second, expecting both to succeed and the
 * default file stamp to survive.
 */
#include "fake_run.h"

#include <gtest/gtest.h>

namespace kwendar::testing {

std::vector<std::uint8_t> roundTrip(const std::vector<std::uint8_t>& input) {
  FakeRun packing(input);
  EXPECT_EQ(packing.compress(), 0);
  FakeRun unpacking(packing.output());
  EXPECT_EQ(unpacking.decompress(), 0);
  EXPECT_EQ(unpacking.outputFile->stamp.time, kMarch1986.time);
  EXPECT_EQ(unpacking.outputFile->stamp.date, kMarch1986.date);
  return unpacking.output();
}

}  // namespace kwendar::testing
