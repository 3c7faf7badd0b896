// Shared set-up of the in-process tests: a test machine with the program
// loaded and started on it, and the printer bytes of the fixed sequences.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data_segment.h"
#include "main_loop.h"
#include "test_machine.h"

namespace tarvin::test {

namespace keys = ::tarvin::testing::keys;
using ::tarvin::testing::TestMachine;

inline const std::string kSetUp("\x1b\x43\x00\x01\x1b\x53\x01\x0f", 8);
inline const std::string kFirstLineSpacing = "\x1b\x33\x1b";
inline const std::string kRowSpacing = "\x1b\x33\x11";
inline const std::string kFormFeed = "\x0c";
inline const std::string kReset = "\x1b\x32\x1b\x43\x42\x1b\x54\x12";

inline std::string text(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// `s` followed by blanks up to `width` characters.
inline std::string padded(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

inline uint16_t dosDate(int year, int month, int day) {
  return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}

inline FileEntry fileEntry(const char* name, int32_t sizeK, uint16_t date) {
  FileEntry entry{};
  std::snprintf(entry.name, sizeof entry.name, "%s", name);
  entry.sizeK = sizeK;
  entry.dosDate = date;
  return entry;
}

class ProgramTest : public ::testing::Test {
 protected:
  // Loads and starts the program; drives are configured before, since the
  // start-up counts them.
  void start() { startProgram(machine); }

  ProgramState& state() { return dataSegment.state; }

  TestMachine machine;
};

}  // namespace tarvin::test
