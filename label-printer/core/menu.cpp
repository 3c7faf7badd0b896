/*
 * Walks a highlight through the drives, formats and headings as one chain, then copies the choices
 * into the label fields of ProgramState. runMenu keeps the position in MenuState and hands one
 * column at a time to runMenuColumn, whose return value tells it to step to a neighbouring column
 * or to stop. Both work from MenuColumns, which holds a column's texts, its screen positions and
 * the field that Return writes. A redraw also puts the highlight back on the first drive; notices
 * go up after it, since clearing the screen would wipe them.
 */
#include "menu.h"

#include <cstring>

#include "data_segment.h"
#include "notices.h"
#include "screen_keyboard.h"

namespace tarvin {
namespace {

constexpr int16_t kFormatCount = 5;
constexpr int16_t kHeadingCount = 3;
// Larger than any item count, so one value can carry both the exit and the item: 102 means the
// menu was left on item 2.
constexpr int16_t kLeaveMark = 100;  // added to the item when the menu is left

// Frame characters of code page 437.
constexpr uint8_t kDoubleHorizontal = 205;
constexpr uint8_t kSingleHorizontal = 196;

void writeAt(Program& program, int row, int column, const char* text) {
  setCursor(program, row, column);
  consoleWrite(program, text);
}

// Puts one corner, 33 middle characters and the other corner in columns 1 to 35, relying on DOS to
// advance the cursor.
void drawRule(Program& program, int row, uint8_t left, uint8_t middle, uint8_t right) {
  setCursor(program, row, 1);
  consolePutRaw(program, left);
  for (int i = 0; i < 33; ++i)
    consolePutRaw(program, middle);
  consolePutRaw(program, right);
}

void drawMarkers(Program& program, const MenuColumnTable& table, int item, const char* left,
                 const char* right) {
  writeAt(program, table.row[item], table.leftMarkerColumn[item], left);
  writeAt(program, table.row[item], table.rightMarkerColumn[item], right);
}

void highlight(Program& program, const MenuColumnTable& table, int item, uint8_t attribute) {
  putAttrString(program, table.row[item], table.leftMarkerColumn[item] + 3, table.texts[item],
                attribute);
}

// Esc cancels the entry: a name typed earlier in this visit stays in effect.
void enterVolumeName(Program& program) {
  ProgramState& state = program.data.state;
  setCursor(program, 20, 45);
  consolePrintf(program, "Volume Name (11 chars): ");
  showCursor(program);
  if (readLine(program, state.volumeName, sizeof state.volumeName) != nullptr) {
    upcaseCopy(state.volumeName, state.volumeName);
    state.volumeOverride = 1;
  }
  hideCursor(program);
  // The 24 characters of the prompt and at most 11 typed ones make up the 35 columns blanked here.
  setCursor(program, 20, 45);
  consolePrintf(program, "%35s", "");
}

}  // namespace

// The order matters: runMenuColumn knows the Drive column by index 0, and runMenu takes the
// heading text from index 2. The Format rows, 12 to 16, must agree with the 12 + format by which
// the notices find an entry.
const MenuColumnTable MenuColumns[3] = {
    {[](const ProgramState& state) { return state.driveCount; },
     {"A:", "B:", "C:", "D:", "E:", "F:", "G:", "H:"},
     {3, 3, 3, 3, 13, 13, 13, 13},
     {8, 8, 8, 8, 18, 18, 18, 18},
     {5, 6, 7, 8, 5, 6, 7, 8},
     &ProgramState::driveIndex},
    {[](const ProgramState&) { return kFormatCount; },
     {"Sample label", "Filename", "Filename.ext", "Filename.ext, size", "Filename.ext, size, date"},
     {3, 3, 3, 3, 3},
     {31, 31, 31, 31, 31},
     {12, 13, 14, 15, 16},
     &ProgramState::formatIndex},
    {[](const ProgramState&) { return kHeadingCount; },
     {"None", "QOR Internal Use Only", "QOR Confidential"},
     {3, 3, 3},
     {28, 28, 28},
     {20, 21, 22},
     &ProgramState::headingIndex},
};

void drawMenuScreen(Program& program) {
  clearScreen(program);
  drawRule(program, 2, 201, kDoubleHorizontal, 187);
  for (int row = 3; row <= 23; ++row) {
    setCursor(program, row, 1);
    consolePutRaw(program, kFrameVertical);
    setCursor(program, row, kFrameRight);
    consolePutRaw(program, kFrameVertical);
  }
  drawRule(program, 24, 200, kDoubleHorizontal, 188);
  drawRule(program, 9, 199, kSingleHorizontal, 182);
  drawRule(program, 17, 199, kSingleHorizontal, 182);

  writeAt(program, 3, 6, "Drive");
  writeAt(program, 10, 6, "Format");
  writeAt(program, 18, 6, "Heading");

  for (const MenuColumnTable& table : MenuColumns) {
    int16_t chosen = program.data.state.*table.chosen;
    for (int i = 0; i < table.count(program.data.state); ++i) {
      writeAt(program, table.row[i], table.leftMarkerColumn[i] + 3, table.texts[i]);
      if (i == chosen) drawMarkers(program, table, i, "==>", "<==");
    }
  }

  setCursor(program, 5, 45);
  consolePrintf(program, "Press the %c and %c keys to", 24, 25);
  setCursor(program, 6, 45);
  consolePrintf(program, "move the cursor to an option.");
  setCursor(program, 8, 45);
  consolePrintf(program, "Press the return key (%c%c%c)", 17, 196, 217);
  setCursor(program, 9, 45);
  consolePrintf(program, "to select an option.");
  setCursor(program, 11, 45);
  consolePrintf(program, "Press the space bar to");
  setCursor(program, 12, 45);
  consolePrintf(program, "print a label.");
  setCursor(program, 14, 45);
  consolePrintf(program, "Press the Esc key to");
  setCursor(program, 15, 45);
  consolePrintf(program, "end the program.");
  setCursor(program, 17, 45);
  consolePrintf(program, "Press the F10 key to");
  setCursor(program, 18, 45);
  consolePrintf(program, "override the volume label.");
}

int16_t runMenuColumn(Program& program, const MenuColumnTable& table, int16_t startItem) {
  const int16_t count = table.count(program.data.state);
  int16_t i = startItem == -1 ? static_cast<int16_t>(count - 1) : startItem;
  // Outside the Drive column the drive line shows the chosen drive.
  const bool driveColumn = &table == &MenuColumns[0];
  do {
    highlight(program, table, i, kAttrHighlight);
    showDriveLine(program, driveColumn ? i : program.data.state.driveIndex);
    uint16_t key = readKey(program);
    highlight(program, table, i, kAttrNormal);
    // Erasing must come before the key acts: the F10 prompt uses row 20 from column 45, where the
    // message of a lowered format may stand.
    dismissNotices(program);
    switch (key) {
      case keycode::Down:
        ++i;
        break;
      case keycode::Up:
        --i;
        break;
      case keycode::Return: {
        int16_t& chosen = program.data.state.*table.chosen;
        drawMarkers(program, table, chosen, "   ", "   ");
        chosen = i;
        drawMarkers(program, table, i, "==>", "<==");
        break;
      }
      case keycode::Space:
        // Pushes i past count to end the loop while keeping the item, so the next visit can resume
        // there.
        i += kLeaveMark;
        break;
      case keycode::Esc:
        program.data.menu.menuQuit = 1;
        i += kLeaveMark;
        break;
      case keycode::F10:
        enterVolumeName(program);
        break;
      default:
        break;
    }
  } while (i >= 0 && i < count);
  return i < 0 ? -1 : i;
}

bool runMenu(Program& program) {
  ProgramState& state = program.data.state;
  MenuState& menu = program.data.menu;
  menu.menuQuit = 0;
  if (state.redrawMenu) {
    drawMenuScreen(program);
    state.redrawMenu = 0;
    // menuColumn must be 1 to 3 before the loop below indexes the table with it.
    menu.menuColumn = 1;
    menu.menuRow = 0;
  }
  showNotices(program);
  if (menu.menuRow >= kLeaveMark) menu.menuRow -= kLeaveMark;
  // Cleared on each visit, so a name typed with F10 applies to one print request, though its text
  // stays in volumeName.
  state.volumeOverride = 0;

  for (;;) {
    menu.menuRow = runMenuColumn(program, MenuColumns[menu.menuColumn - 1], menu.menuRow);
    if (menu.menuRow >= kLeaveMark) break;
    // On the way up menuRow stays -1, which starts the column before at its last item; on the way
    // down the next column starts at item 0.
    if (menu.menuRow == -1) {
      --menu.menuColumn;
    } else {
      ++menu.menuColumn;
      menu.menuRow = 0;
    }
    // The chain does not wrap: Up from the first drive and Down from the last heading stay where
    // they are.
    if (menu.menuColumn <= 0) {
      menu.menuColumn = 1;
      menu.menuRow = 0;
    }
    if (menu.menuColumn > 3) {
      menu.menuColumn = 3;
      menu.menuRow = kHeadingCount - 1;
    }
  }

  if (menu.menuQuit) return false;
  setCursor(program, 23, 1);
  state.driveLetter = static_cast<char>('A' + state.driveIndex);
  state.labelFormat = state.formatIndex;
  state.headingInEffect = state.headingIndex;
  // The longest heading has 21 characters and with its NUL fills headingText exactly; a longer one
  // needs a larger field.
  std::strcpy(state.headingText, MenuColumns[2].texts[state.headingIndex]);
  return true;
}

}  // namespace tarvin
