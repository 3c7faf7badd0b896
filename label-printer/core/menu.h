// The selection menu: drive, label format and heading in three framed
// columns, help on the right, a highlight that walks one chain of items, and
// markers on the chosen item of each column.
#pragma once

#include <cstdint>

#include "program_state.h"

namespace tarvin {

class Program;

inline constexpr int kMenuMaxItems = 8;

struct MenuColumnTable {
  int16_t (*count)(const ProgramState& state);  // the Drive column offers `driveCount` items
  const char* texts[kMenuMaxItems];
  int16_t leftMarkerColumn[kMenuMaxItems];   // "==>"; the text starts 3 columns further right
  int16_t rightMarkerColumn[kMenuMaxItems];  // "<=="
  int16_t row[kMenuMaxItems];
  int16_t ProgramState::*chosen;  // the field holding the chosen item's index
};

// Kept between visits.
struct MenuState {
  int16_t menuColumn;  // 1 to 3
  int16_t menuRow;     // item index; plus 100 while the menu is not running
  int16_t menuQuit;    // Esc was pressed
};

// The three columns: Drive, Format, Heading.
extern const MenuColumnTable MenuColumns[3];

// Runs the menu until the space bar is pressed and fills the label fields
// of ProgramState; false when Esc was pressed to end the program.
bool runMenu(Program& program);

// Moves the highlight within `table` from `startItem` (-1: the last item).
// Returns -1 after Up from the first item, the count after Down from the
// last, or 100 plus the item when the space bar or Esc was pressed.
int16_t runMenuColumn(Program& program, const MenuColumnTable& table, int16_t startItem);

void drawMenuScreen(Program& program);

}  // namespace tarvin
