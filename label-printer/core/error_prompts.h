// Ctrl-Break is ignored; a DOS critical error (drive not ready, unreadable
// diskette, printer fault) is answered by a prompt in the lower right corner
// of the screen, whose answer reaches the program through `startOver` and
// `quitRequested` and reaches DOS as the action in AL.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc.h"

namespace tarvin {

class Program;

// Where the prompts show: rows 23 to 25 from column 38, 42 columns wide.
inline constexpr int kMessageRow = 23;
inline constexpr int kMessageColumn = 38;
inline constexpr int kMessageWidth = 42;

enum CriticalErrorAction : uint8_t {
  ActionIgnore = 0,
  ActionRetry = 1,
};

struct CriticalErrorState {
  uint16_t errorCode;       // DOS's critical-error code (DI's low byte)
  uint16_t errorDriveWord;  // AX at entry: flags in the high byte, drive in the low
  uint16_t action;          // the CriticalErrorAction handed back in AL
};

// The program's code segment: the entries its interrupt vectors point at.
inline constexpr uint16_t kBreakHandlerEntry = 0;
inline constexpr uint16_t kCriticalErrorEntry = 1;
inline constexpr size_t kCodeEntryCount = 2;
// Each entry carries `program`, the program whose handler it runs.
std::array<CodeEntry, kCodeEntryCount> codeEntries(Program& program);

// Points INT 23h at a handler that returns at once and INT 24h at the
// critical-error handler.
void installBreakHandlers(Program& program);

// Shows the text for `errorCode`, waits for Return or Esc, sets the flags and
// the action. A printer fault answered with either also has the printer
// stream drop what is still to be printed (see PrinterStream).
void criticalErrorPrompt(Program& program);

// Blanks one of the prompts' rows, from kMessageColumn.
void blankMessageRow(Program& program, int row);

}  // namespace tarvin
