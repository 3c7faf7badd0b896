// The PC's 80 by 25 text screen (page 0): character and attribute cells, the
// cursor and its shape, and the BIOS teletype behaviour that console output
// uses (carriage return, line feed, backspace, wrap and scroll).
#pragma once

#include <array>
#include <cstdint>

namespace tarvin {

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr uint16_t kDefaultCursorShape = 0x0607;
  static constexpr uint16_t kCursorOffBit = 0x2000;

  // Positions are 0-based here, as the BIOS takes them.
  const Cell& cell(int row, int column) const { return cells_[row][column]; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  uint16_t cursorShape() const { return cursorShape_; }
  bool cursorVisible() const { return (cursorShape_ & kCursorOffBit) == 0; }

  // Moves the cursor; positions off the screen are clamped to its edge.
  void setCursor(int row, int column);
  void setCursorShape(uint16_t shape) { cursorShape_ = shape; }

  // `count` copies of the character and attribute from the cursor onward,
  // row after row, stopping at the end of the screen. The cursor stays.
  void writeAtCursor(uint8_t character, uint8_t attribute, int count);

  // Scrolls the window up by `lines` (0 blanks it), filling with blanks of
  // `attribute`. The window is clipped to the screen.
  void scrollUp(int top, int left, int bottom, int right, int lines, uint8_t attribute);

  // Teletype output of one character, keeping the attribute of the cell it
  // lands on: 7 bell (no change), 8 backspace, 10 line feed, 13 carriage
  // return; others are written and advance the cursor, wrapping to the next
  // row and scrolling the screen up at the bottom.
  void teletype(uint8_t character);

 private:
  void lineFeed();

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  uint16_t cursorShape_ = kDefaultCursorShape;
};

// Where `screen` goes on a terminal of `rows` by `columns`: the first screen
// row shown in the terminal's top row, or -1 when the screen does not fit.
// One row short, row 1 is left out while nothing shows on it, which is
// always so in the label printer's menu.
int firstShownRow(const TextScreen& screen, int rows, int columns);

// The fewest rows of a terminal on which `screen` shows (firstShownRow).
int rowsNeeded(const TextScreen& screen);

}  // namespace tarvin
