#include "error_prompts.h"

#include "data_segment.h"
#include "interrupts.h"
#include "notices.h"
#include "screen_keyboard.h"

namespace tarvin {
namespace {

constexpr uint16_t kCodeNotReady = 2;
constexpr uint16_t kCharacterDeviceFlag = 0x8000;  // in errorDriveWord

void ignoreBreak(InterruptRegisters&) {}

void criticalErrorHandler(InterruptRegisters& registers) {
  // Only AL changes: DOS gets every other register back as it passed it.
  CriticalErrorState& error = dataSegment.criticalError;
  error.errorCode = registers.di & 0xFF;
  error.errorDriveWord = registers.ax;
  criticalErrorPrompt();
  registers.ax = static_cast<uint16_t>((registers.ax & 0xFF00) | error.action);
}

constexpr CodeEntry kCodeEntries[] = {ignoreBreak, criticalErrorHandler};
static_assert(kCodeEntries[kBreakHandlerEntry] == ignoreBreak);
static_assert(kCodeEntries[kCriticalErrorEntry] == criticalErrorHandler);

void setVector(uint8_t number, uint16_t entry) {
  InterruptRegisters in;
  in.ax = static_cast<uint16_t>(0x2500 | number);
  in.ds = programSegments().code;
  in.dx = entry;
  InterruptRegisters out;
  callInterrupt(0x21, in, out);
}

// Returns whether the host's reason for an unreadable disk went on the row
// above the prompt.
bool showText(uint16_t code, bool printer, char driveLetter) {
  constexpr const char* kStartOverLine = "Press return to start over or Esc to quit.";
  setCursor(kMessageRow, kMessageColumn);
  switch (code) {
    case kCodeNotReady:
      if (printer) {
        consolePrintf("The printer is not ready.");
        setCursor(kMessageRow + 1, kMessageColumn);
        consolePrintf("Press return to retry or Esc to quit.");
      } else {
        consolePrintf("Drive %c: is not ready.  Make it ready", driveLetter);
        setCursor(kMessageRow + 1, kMessageColumn);
        consolePrintf("and press return or press Esc to quit");
      }
      return false;
    case 4:
    case 6:
    case 7:
    case 8:
    case 12:
      consolePrintf("The diskette in %c: could not be read.", driveLetter);
      setCursor(kMessageRow + 1, kMessageColumn);
      consolePrintf("It may be unformatted or a non-DOS disk.");
      setCursor(kMessageRow + 2, kMessageColumn);
      consolePrintf("%s", kStartOverLine);
      return showDriveFault(static_cast<int16_t>(driveLetter - 'A'));
    case 9:
      consolePrintf("The printer is out of paper.");
      break;
    default:
      consolePrintf("An error has occurred in DOS. (%d)", code);
      break;
  }
  setCursor(kMessageRow + 1, kMessageColumn);
  consolePrintf("%s", kStartOverLine);
  return false;
}

}  // namespace

std::span<const CodeEntry> codeEntries() {
  return kCodeEntries;
}

void installBreakHandlers() {
  setVector(0x23, kBreakHandlerEntry);
  setVector(0x24, kCriticalErrorEntry);
}

void criticalErrorPrompt() {
  CriticalErrorState& error = dataSegment.criticalError;
  char driveLetter = static_cast<char>('A' + (error.errorDriveWord & 0xFF));
  bool printer = (error.errorDriveWord & kCharacterDeviceFlag) != 0;
  const bool reasonShown = showText(error.errorCode, printer, driveLetter);

  uint8_t key;
  do {
    key = readKey() & 0xFF;
  } while (key != keycode::Return && key != keycode::Esc);

  for (int row = kMessageRow; row < kMessageRow + 3; ++row)
    blankMessageRow(row);
  if (reasonShown) blankMessageRow(kDriveFaultRow);

  ProgramState& state = dataSegment.state;
  error.action = ActionIgnore;
  if (key == keycode::Esc) {
    state.quitRequested = 1;
  } else if (error.errorCode == kCodeNotReady) {
    error.action = ActionRetry;
    return;
  } else {
    state.startOver = 1;
  }
  // The user gave up on this output: one answer is enough for it.
  if (printer) dataSegment.printer.dropOutput = 1;
}

void blankMessageRow(int row) {
  setCursor(row, kMessageColumn);
  consolePrintf("%*s", kMessageWidth, "");
}

}  // namespace tarvin
