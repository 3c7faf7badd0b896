/*
 * Holds the 25 by 80 grid of cells and changes it through cursor writes, window scrolls and
 * teletype output. The cursor stays inside the grid, because setCursor clamps it and teletype
 * wraps it, so the writing code can index cells from it directly. Teletype output reaches scrollUp
 * through lineFeed once the cursor is on the bottom row. The two free functions at the end read
 * the grid to decide how it fits a terminal.
 */
#include "text_screen.h"

#include <algorithm>

namespace tarvin {

void TextScreen::setCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 0, kRows - 1);
  cursorColumn_ = std::clamp(column, 0, kColumns - 1);
}

void TextScreen::writeAtCursor(uint8_t character, uint8_t attribute, int count) {
  // Counting cells in one run lets a write cross rows: from row 0, column 79, two copies land on
  // positions 79 and 80, the latter being row 1, column 0.
  int position = cursorRow_ * kColumns + cursorColumn_;
  for (int k = 0; k < count && position < kRows * kColumns; ++k, ++position) {
    cells_[position / kColumns][position % kColumns] = Cell{character, attribute};
  }
}

void TextScreen::scrollUp(int top, int left, int bottom, int right, int lines, uint8_t attribute) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, kRows - 1);
  right = std::min(right, kColumns - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;
  // Going from the top down reads each source row before it is overwritten. With lines equal to
  // height every source lies below bottom, so the whole window turns blank.
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      const int source = row + lines;
      cells_[row][column] = source <= bottom ? cells_[source][column] : Cell{' ', attribute};
    }
  }
}

void TextScreen::lineFeed() {
  if (cursorRow_ < kRows - 1) {
    ++cursorRow_;
    return;
  }
  // The new bottom line takes the attribute of the cell under the cursor.
  scrollUp(0, 0, kRows - 1, kColumns - 1, 1, cells_[cursorRow_][cursorColumn_].attribute);
}

void TextScreen::teletype(uint8_t character) {
  switch (character) {
    case 7:
      return;
    case 8:
      if (cursorColumn_ > 0) --cursorColumn_;
      return;
    case 10:
      lineFeed();
      return;
    case 13:
      cursorColumn_ = 0;
      return;
    default:
      // The wrap comes right after column 79 is written, not before the next character, so a
      // character in the bottom right corner scrolls the screen at once.
      cells_[cursorRow_][cursorColumn_].character = character;
      if (++cursorColumn_ == kColumns) {
        cursorColumn_ = 0;
        lineFeed();
      }
  }
}

int firstShownRow(const TextScreen& screen, int rows, int columns) {
  if (columns < TextScreen::kColumns || rows < TextScreen::kRows - 1) return -1;
  if (rows >= TextScreen::kRows) return 0;
  for (int column = 0; column < TextScreen::kColumns; ++column) {
    const Cell& cell = screen.cell(0, column);
    const bool blank = cell.character == ' ' || cell.character == 0;
    // The mask picks the background bits: a blank with attribute 70h shows as a block, while one
    // with 07h shows nothing.
    if (!blank || (cell.attribute & 0x70) != 0) return -1;
  }
  return 1;
}

int rowsNeeded(const TextScreen& screen) {
  const int oneShort = TextScreen::kRows - 1;
  return firstShownRow(screen, oneShort, TextScreen::kColumns) < 0 ? TextScreen::kRows : oneShort;
}

}  // namespace tarvin
