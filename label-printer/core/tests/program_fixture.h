// Shared set-up of the in-process tests: a test machine with the program
// loaded and started on it, and the printer bytes of the fixed sequences.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "data_segment.h"
#include "main_loop.h"
#include "test_machine.h"

namespace tarvin {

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

// Writes `text` over the cells of `rows` (80-byte code page 437 rows) from
// 1-based row and column.
inline void put(std::vector<std::string>& rows, int row, int column, const std::string& text) {
  std::string& cells = rows[static_cast<size_t>(row - 1)];
  std::copy(text.begin(), text.end(), cells.begin() + (column - 1));
}

// The menu screen as drawMenuScreen leaves it with `drives` drives and the
// choices of the start (A:, "Filename.ext, size, date", "None"), as rows of
// code page 437 bytes.
inline std::vector<std::string> menuScreen(int drives) {
  std::vector<std::string> rows(25, std::string(80, ' '));
  put(rows, 2, 1, "\xC9" + std::string(33, '\xCD') + "\xBB");
  for (int row = 3; row <= 23; ++row) {
    put(rows, row, 1, "\xBA");
    put(rows, row, 35, "\xBA");
  }
  put(rows, 24, 1, "\xC8" + std::string(33, '\xCD') + "\xBC");
  put(rows, 9, 1, "\xC7" + std::string(33, '\xC4') + "\xB6");
  put(rows, 17, 1, "\xC7" + std::string(33, '\xC4') + "\xB6");
  put(rows, 3, 6, "Drive");
  put(rows, 5, 3, "==>A:<==");
  for (int drive = 1; drive < drives; ++drive) {
    put(rows, 5 + drive % 4, drive < 4 ? 6 : 16,
        std::string(1, static_cast<char>('A' + drive)) + ":");
  }
  put(rows, 10, 6, "Format");
  put(rows, 12, 6, "Sample label");
  put(rows, 13, 6, "Filename");
  put(rows, 14, 6, "Filename.ext");
  put(rows, 15, 6, "Filename.ext, size");
  put(rows, 16, 3, "==>Filename.ext, size, date <==");
  put(rows, 18, 6, "Heading");
  put(rows, 20, 3, "==>None");
  put(rows, 20, 28, "<==");
  put(rows, 21, 6, "QOR Internal Use Only");
  put(rows, 22, 6, "QOR Confidential");
  put(rows, 5, 45, "Press the \x18 and \x19 keys to");
  put(rows, 6, 45, "move the cursor to an option.");
  put(rows, 8, 45, "Press the return key (\x11\xC4\xD9)");
  put(rows, 9, 45, "to select an option.");
  put(rows, 11, 45, "Press the space bar to");
  put(rows, 12, 45, "print a label.");
  put(rows, 14, 45, "Press the Esc key to");
  put(rows, 15, 45, "end the program.");
  put(rows, 17, 45, "Press the F10 key to");
  put(rows, 18, 45, "override the volume label.");
  return rows;
}

class ProgramTest : public ::testing::Test {
 protected:
  // Loads and starts the program; drives are configured before, since the
  // start-up counts them.
  void start() { startProgram(program); }

  ProgramState& state() { return program.data.state; }

  TestMachine machine;
  Program program{machine};
};

}  // namespace tarvin
