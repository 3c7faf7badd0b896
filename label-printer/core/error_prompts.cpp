/*
 * Handles DOS critical errors from the moment DOS raises INT 24h until the user has answered. The
 * handler saves the error in the data segment, criticalErrorPrompt shows a text, waits for a key
 * and leaves an action, and the handler returns that action to DOS. All this happens inside the
 * interrupt call that failed, so the program learns of a wish to stop only through the state flags
 * it tests afterwards.
 */
#include "error_prompts.h"

#include "data_segment.h"
#include "interrupts.h"
#include "notices.h"
#include "screen_keyboard.h"

namespace tarvin {
namespace {

constexpr uint16_t kCodeNotReady = 2;
constexpr uint16_t kCharacterDeviceFlag = 0x8000;  // in errorDriveWord

void ignoreBreak(void*, InterruptRegisters&) {}

void criticalErrorHandler(void* context, InterruptRegisters& registers) {
  Program& program = *static_cast<Program*>(context);
  // Only AL changes: DOS gets every other register back as it passed it.
  CriticalErrorState& error = program.data.criticalError;
  // DOS passes the error code in the low byte of DI, and the drive and device flags in AX; both
  // must be stored before the prompt reads them.
  error.errorCode = registers.di & 0xFF;
  error.errorDriveWord = registers.ax;
  criticalErrorPrompt(program);
  registers.ax = static_cast<uint16_t>((registers.ax & 0xFF00) | error.action);
}

// DOS function 25h takes the vector number in AL and the handler's address in DS:DX. DS is
// therefore the code segment here, not the data segment, and the program must already be attached
// to its PC.
void setVector(Program& program, uint8_t number, uint16_t entry) {
  InterruptRegisters in;
  in.ax = static_cast<uint16_t>(0x2500 | number);
  in.ds = programSegments(program).code;
  in.dx = entry;
  InterruptRegisters out;
  callInterrupt(program, 0x21, in, out);
}

// Returns whether the host's reason for an unreadable disk went on the row
// above the prompt.
bool showText(Program& program, uint16_t code, bool printer, char driveLetter) {
  constexpr const char* kStartOverLine = "Press return to start over or Esc to quit.";
  setCursor(program, kMessageRow, kMessageColumn);
  switch (code) {
    case kCodeNotReady:
      if (printer) {
        consolePrintf(program, "The printer is not ready.");
        setCursor(program, kMessageRow + 1, kMessageColumn);
        consolePrintf(program, "Press return to retry or Esc to quit.");
      } else {
        consolePrintf(program, "Drive %c: is not ready.  Make it ready", driveLetter);
        setCursor(program, kMessageRow + 1, kMessageColumn);
        consolePrintf(program, "and press return or press Esc to quit");
      }
      return false;
    case 4:
    case 6:
    case 7:
    case 8:
    case 12:
      consolePrintf(program, "The diskette in %c: could not be read.", driveLetter);
      setCursor(program, kMessageRow + 1, kMessageColumn);
      consolePrintf(program, "It may be unformatted or a non-DOS disk.");
      setCursor(program, kMessageRow + 2, kMessageColumn);
      consolePrintf(program, "%s", kStartOverLine);
      // The drive is passed counted from 0, so 'B' becomes 1. The result tells criticalErrorPrompt
      // whether one more row needs blanking.
      return showDriveFault(program, static_cast<int16_t>(driveLetter - 'A'));
    case 9:
      consolePrintf(program, "The printer is out of paper.");
      break;
    default:
      consolePrintf(program, "An error has occurred in DOS. (%d)", code);
      break;
  }
  setCursor(program, kMessageRow + 1, kMessageColumn);
  consolePrintf(program, "%s", kStartOverLine);
  return false;
}

}  // namespace

// An entry's index is also the offset that installBreakHandlers puts in the vector, so both must
// use the same constants.
std::array<CodeEntry, kCodeEntryCount> codeEntries(Program& program) {
  std::array<CodeEntry, kCodeEntryCount> entries;
  entries[kBreakHandlerEntry] = CodeEntry{ignoreBreak, &program};
  entries[kCriticalErrorEntry] = CodeEntry{criticalErrorHandler, &program};
  return entries;
}

void installBreakHandlers(Program& program) {
  setVector(program, 0x23, kBreakHandlerEntry);
  setVector(program, 0x24, kCriticalErrorEntry);
}

void criticalErrorPrompt(Program& program) {
  CriticalErrorState& error = program.data.criticalError;
  // The low byte counts drives from 0, so 0 is A:. It matters only for the texts that name a
  // drive.
  char driveLetter = static_cast<char>('A' + (error.errorDriveWord & 0xFF));
  bool printer = (error.errorDriveWord & kCharacterDeviceFlag) != 0;
  const bool reasonShown = showText(program, error.errorCode, printer, driveLetter);

  uint8_t key;
  do {
    key = readKey(program) & 0xFF;
  } while (key != keycode::Return && key != keycode::Esc);

  // All three rows are blanked, whichever text was shown, since the longest one fills them.
  for (int row = kMessageRow; row < kMessageRow + 3; ++row)
    blankMessageRow(program, row);
  if (reasonShown) blankMessageRow(program, kDriveFaultRow);

  ProgramState& state = program.data.state;
  // Ignore is the answer unless Return was pressed for a device that is not ready. It lets DOS
  // finish the failing call, after which the program sees quitRequested or startOver and winds up.
  error.action = ActionIgnore;
  if (key == keycode::Esc) {
    state.quitRequested = 1;
  } else if (error.errorCode == kCodeNotReady) {
    // Returning at once keeps the printer's output, which the retry still needs, and sets no flag.
    error.action = ActionRetry;
    return;
  } else {
    state.startOver = 1;
  }
  // The user gave up on this output: one answer is enough for it.
  if (printer) program.data.printer.dropOutput = 1;
}

void blankMessageRow(Program& program, int row) {
  setCursor(program, row, kMessageColumn);
  // An empty string padded to the message width writes 42 spaces, which overwrite columns 38 to
  // 79.
  consolePrintf(program, "%*s", kMessageWidth, "");
}

}  // namespace tarvin
