// Start-up, the main loop and the orderly end.
#include "main_loop.h"

#include <cstdlib>
#include <span>

#include "data_segment.h"
#include "interrupts.h"
#include "notices.h"
#include "program.h"

namespace tarvin {
namespace {

constexpr uint16_t kMinimumStack = 127;

[[noreturn]] void exitProgram(uint8_t status) {
  InterruptRegisters in;
  in.ax = static_cast<uint16_t>(0x4C00 | status);
  InterruptRegisters out;
  callInterrupt(0x21, in, out);
  std::abort();  // function 4Ch does not come back
}

// Bytes DOS granted from the data segment upward, from the PSP's word at
// offset 2 (the segment just past the program's memory).
int32_t grantedDataBytes() {
  const ProgramSegments& segments = programSegments();
  const uint8_t* word = resolveMemory(segments.psp, 2, 2);
  if (word == nullptr) return 0;
  int32_t end = word[0] | word[1] << 8;
  return (end - segments.data) * 16;
}

}  // namespace

bool workAbandoned() {
  return dataSegment.state.startOver || dataSegment.state.quitRequested;
}

int16_t countDrives() {
  InterruptRegisters in;
  InterruptRegisters out;
  in.ax = 0x1900;
  callInterrupt(0x21, in, out);
  in.ax = 0x0E00;
  in.dx = out.ax & 0xFF;
  callInterrupt(0x21, in, out);
  return static_cast<int16_t>(out.ax & 0xFF);
}

void startProgram(Pc& pc) {
  attachMachine(pc, codeEntries(),
                std::span<uint8_t>(reinterpret_cast<uint8_t*>(&dataSegment), sizeof dataSegment));
  if (grantedDataBytes() < static_cast<int32_t>(sizeof dataSegment + kMinimumStack)) {
    consoleWrite("not enough memory\n");
    exitProgram(2);
  }
  dataSegment = DataSegment{};

  ProgramState& state = dataSegment.state;
  dataSegment.printer = openPrinterStream();
  state.driveIndex = 0;
  state.formatIndex = FormatNameExtSizeDate;
  state.headingIndex = 0;
  hideCursor();
  installBreakHandlers();
  int16_t drives = countDrives();
  // DOS always has a drive A:; the menu offers A: to H: at most.
  state.driveCount = drives >= 8 ? 8 : (drives < 1 ? 1 : drives);
  state.redrawMenu = 1;
  state.quitRequested = 0;
  state.startOver = 0;
}

void endProgram() {
  resetPrinter();
  clearScreen();
  setCursor(1, 1);
  showCursor();
  exitProgram(0);
}

void runTarvin(Pc& pc) {
  startProgram(pc);
  ProgramState& state = dataSegment.state;
  for (;;) {
    runMenu();
    bool printed = true;
    if (state.labelFormat == FormatSample) {
      printSampleLabel();
    } else if (surveyDiskette() == 0) {
      printLabel();
    } else {
      printed = false;
      // DOS refused the drive without a prompt: there is none behind the letter.
      if (!workAbandoned()) noteDriveNotAvailable(state.driveLetter);
    }
    if (printed && !workAbandoned()) noteLabelPrinted();
    if (state.startOver) state.redrawMenu = 1;
    state.startOver = 0;
    if (state.quitRequested) endProgram();
    dataSegment.printer.dropOutput = 0;
  }
}

}  // namespace tarvin
