// Start-up, the main loop and the orderly end.
#include "main_loop.h"

#include <exception>
#include <memory>

#include "data_segment.h"
#include "interrupts.h"
#include "notices.h"
#include "program.h"

namespace tarvin {
namespace {

constexpr uint16_t kMinimumStack = 127;

[[noreturn]] void exitProgram(Program& program, uint8_t status) {
  InterruptRegisters in;
  in.ax = static_cast<uint16_t>(0x4C00 | status);
  InterruptRegisters out;
  callInterrupt(program, 0x21, in, out);
  std::terminate();  // function 4Ch does not come back
}

// Bytes DOS granted from the data segment upward, from the PSP's word at
// offset 2 (the segment just past the program's memory).
int32_t grantedDataBytes(Program& program) {
  const ProgramSegments& segments = programSegments(program);
  const uint8_t* word = resolveMemory(program, segments.psp, 2, 2);
  if (word == nullptr) return 0;
  int32_t end = word[0] | word[1] << 8;
  return (end - segments.data) * 16;
}

}  // namespace

void startProgram(Program& program) {
  attachMachine(program, codeEntries(program));
  if (grantedDataBytes(program) < static_cast<int32_t>(sizeof program.data + kMinimumStack)) {
    consoleWrite(program, "not enough memory\n");
    exitProgram(program, 2);
  }
  program.data = DataSegment{};

  ProgramState& state = program.data.state;
  program.data.printer = openPrinterStream();
  state.driveIndex = 0;
  state.formatIndex = FormatNameExtSizeDate;
  state.headingIndex = 0;
  hideCursor(program);
  installBreakHandlers(program);
  int16_t drives = countDrives(program);
  // DOS always has a drive A:; the menu offers A: to H: at most.
  state.driveCount = drives >= 8 ? 8 : (drives < 1 ? 1 : drives);
  state.redrawMenu = 1;
  state.quitRequested = 0;
  state.startOver = 0;
}

void endProgram(Program& program) {
  resetPrinter(program);
  clearScreen(program);
  setCursor(program, 1, 1);
  showCursor(program);
  exitProgram(program, 0);
}

void runTarvin(Pc& pc) {
  // On the heap: the data segment is up to 64 KB.
  const auto owned = std::make_unique<Program>(pc);
  Program& program = *owned;
  startProgram(program);
  ProgramState& state = program.data.state;
  for (;;) {
    if (!runMenu(program)) endProgram(program);
    bool printed = true;
    if (state.labelFormat == FormatSample) {
      printSampleLabel(program);
    } else if (surveyDiskette(program) == 0) {
      printLabel(program);
    } else {
      printed = false;
      // DOS refused the drive without a prompt: there is none behind the letter.
      if (!workAbandoned(state)) noteDriveNotAvailable(program, state.driveLetter);
    }
    if (printed && !workAbandoned(state)) noteLabelPrinted(program);
    if (state.startOver) state.redrawMenu = 1;
    state.startOver = 0;
    if (state.quitRequested) endProgram(program);
    program.data.printer.dropOutput = 0;
  }
}

}  // namespace tarvin
