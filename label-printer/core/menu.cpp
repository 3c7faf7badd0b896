#include "menu.h"

#include <cstring>

#include "data_segment.h"
#include "main_loop.h"
#include "notices.h"
#include "screen_keyboard.h"

namespace tarvin {
namespace {

constexpr int16_t kFormatCount = 5;
constexpr int16_t kHeadingCount = 3;
constexpr int16_t kLeaveMark = 100;  // added to the item when the menu is left

// Frame characters of code page 437.
constexpr uint8_t kDoubleHorizontal = 205;
constexpr uint8_t kSingleHorizontal = 196;

void writeAt(int row, int column, const char* text) {
  setCursor(row, column);
  consoleWrite(text);
}

void drawRule(int row, uint8_t left, uint8_t middle, uint8_t right) {
  setCursor(row, 1);
  consolePutRaw(left);
  for (int i = 0; i < 33; ++i)
    consolePutRaw(middle);
  consolePutRaw(right);
}

void drawMarkers(const MenuColumnTable& table, int item, const char* left, const char* right) {
  writeAt(table.row[item], table.leftMarkerColumn[item], left);
  writeAt(table.row[item], table.rightMarkerColumn[item], right);
}

void highlight(const MenuColumnTable& table, int item, uint8_t attribute) {
  putAttrString(table.row[item], table.leftMarkerColumn[item] + 3, table.texts[item], attribute);
}

// Esc cancels the entry: a name typed earlier in this visit stays in effect.
void enterVolumeName() {
  ProgramState& state = dataSegment.state;
  setCursor(20, 45);
  consolePrintf("Volume Name (11 chars): ");
  showCursor();
  if (readLine(state.volumeName, sizeof state.volumeName) != nullptr) {
    upcaseCopy(state.volumeName, state.volumeName);
    state.volumeOverride = 1;
  }
  hideCursor();
  setCursor(20, 45);
  consolePrintf("%35s", "");
}

}  // namespace

const MenuColumnTable MenuColumns[3] = {
    {&dataSegment.state.driveCount,
     {"A:", "B:", "C:", "D:", "E:", "F:", "G:", "H:"},
     {3, 3, 3, 3, 13, 13, 13, 13},
     {8, 8, 8, 8, 18, 18, 18, 18},
     {5, 6, 7, 8, 5, 6, 7, 8},
     &ProgramState::driveIndex},
    {&kFormatCount,
     {"Sample label", "Filename", "Filename.ext", "Filename.ext, size", "Filename.ext, size, date"},
     {3, 3, 3, 3, 3},
     {31, 31, 31, 31, 31},
     {12, 13, 14, 15, 16},
     &ProgramState::formatIndex},
    {&kHeadingCount,
     {"None", "QOR Internal Use Only", "QOR Confidential"},
     {3, 3, 3},
     {28, 28, 28},
     {20, 21, 22},
     &ProgramState::headingIndex},
};

void drawMenuScreen() {
  clearScreen();
  drawRule(2, 201, kDoubleHorizontal, 187);
  for (int row = 3; row <= 23; ++row) {
    setCursor(row, 1);
    consolePutRaw(kFrameVertical);
    setCursor(row, kFrameRight);
    consolePutRaw(kFrameVertical);
  }
  drawRule(24, 200, kDoubleHorizontal, 188);
  drawRule(9, 199, kSingleHorizontal, 182);
  drawRule(17, 199, kSingleHorizontal, 182);

  writeAt(3, 6, "Drive");
  writeAt(10, 6, "Format");
  writeAt(18, 6, "Heading");

  for (const MenuColumnTable& table : MenuColumns) {
    int16_t chosen = dataSegment.state.*table.chosen;
    for (int i = 0; i < *table.count; ++i) {
      writeAt(table.row[i], table.leftMarkerColumn[i] + 3, table.texts[i]);
      if (i == chosen) drawMarkers(table, i, "==>", "<==");
    }
  }

  setCursor(5, 45);
  consolePrintf("Press the %c and %c keys to", 24, 25);
  setCursor(6, 45);
  consolePrintf("move the cursor to an option.");
  setCursor(8, 45);
  consolePrintf("Press the return key (%c%c%c)", 17, 196, 217);
  setCursor(9, 45);
  consolePrintf("to select an option.");
  setCursor(11, 45);
  consolePrintf("Press the space bar to");
  setCursor(12, 45);
  consolePrintf("print a label.");
  setCursor(14, 45);
  consolePrintf("Press the Esc key to");
  setCursor(15, 45);
  consolePrintf("end the program.");
  setCursor(17, 45);
  consolePrintf("Press the F10 key to");
  setCursor(18, 45);
  consolePrintf("override the volume label.");
}

int16_t runMenuColumn(const MenuColumnTable& table, int16_t startItem) {
  const int16_t count = *table.count;
  int16_t i = startItem == -1 ? static_cast<int16_t>(count - 1) : startItem;
  // Outside the Drive column the drive line shows the chosen drive.
  const bool driveColumn = &table == &MenuColumns[0];
  do {
    highlight(table, i, kAttrHighlight);
    showDriveLine(driveColumn ? i : dataSegment.state.driveIndex);
    uint16_t key = readKey();
    highlight(table, i, kAttrNormal);
    dismissNotices();
    switch (key) {
      case keycode::Down:
        ++i;
        break;
      case keycode::Up:
        --i;
        break;
      case keycode::Return: {
        int16_t& chosen = dataSegment.state.*table.chosen;
        drawMarkers(table, chosen, "   ", "   ");
        chosen = i;
        drawMarkers(table, i, "==>", "<==");
        break;
      }
      case keycode::Space:
        i += kLeaveMark;
        break;
      case keycode::Esc:
        dataSegment.menu.menuQuit = 1;
        i += kLeaveMark;
        break;
      case keycode::F10:
        enterVolumeName();
        break;
      default:
        break;
    }
  } while (i >= 0 && i < count);
  return i < 0 ? -1 : i;
}

void runMenu() {
  ProgramState& state = dataSegment.state;
  MenuState& menu = dataSegment.menu;
  menu.menuQuit = 0;
  if (state.redrawMenu) {
    drawMenuScreen();
    state.redrawMenu = 0;
    menu.menuColumn = 1;
    menu.menuRow = 0;
  }
  showNotices();
  if (menu.menuRow >= kLeaveMark) menu.menuRow -= kLeaveMark;
  state.volumeOverride = 0;

  for (;;) {
    menu.menuRow = runMenuColumn(MenuColumns[menu.menuColumn - 1], menu.menuRow);
    if (menu.menuRow >= kLeaveMark) break;
    if (menu.menuRow == -1) {
      --menu.menuColumn;
    } else {
      ++menu.menuColumn;
      menu.menuRow = 0;
    }
    if (menu.menuColumn <= 0) {
      menu.menuColumn = 1;
      menu.menuRow = 0;
    }
    if (menu.menuColumn > 3) {
      menu.menuColumn = 3;
      menu.menuRow = kHeadingCount - 1;
    }
  }

  if (menu.menuQuit) endProgram();
  setCursor(23, 1);
  state.driveLetter = static_cast<char>('A' + state.driveIndex);
  state.labelFormat = state.formatIndex;
  state.headingInEffect = state.headingIndex;
  std::strcpy(state.headingText, MenuColumns[2].texts[state.headingIndex]);
}

}  // namespace tarvin
