// The program's data segment: every static record of the program in one
// standard-layout block that the PC maps at DS, so that a pointer DOS is
// given (DS:DX) is the record's offset in this block; and the program object
// that owns it, which every part of the program is handed.
#pragma once

#include <cstdint>
#include <type_traits>

#include "disk_survey.h"
#include "error_prompts.h"
#include "label_printing.h"
#include "menu.h"
#include "notices.h"
#include "pc.h"
#include "printer_stream.h"
#include "program_state.h"
#include "screen_keyboard.h"

namespace tarvin {

struct DataSegment {
  ProgramState state;
  PrinterStream printer;
  MenuState menu;
  CriticalErrorState criticalError;
  uint16_t savedCursorShape;
  SurveyWorkspace survey;  // with the directory walk's levels
  DiskSurvey diskSurvey;
  LabelGrid labelGrid;
  NoticeState notices;
};
static_assert(std::is_standard_layout_v<DataSegment>);
static_assert(sizeof(DataSegment) + 127 <= 0x10000, "data and stack share one 64K segment");

// The label printer loaded on one PC: its data segment and the PC its
// interrupts go to. It stays where it was made, since the PC keeps pointers
// into its data segment and its code entries point at it.
class Program {
 public:
  explicit Program(Pc& pc) : pc_(pc) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Pc& pc() const { return pc_; }

  DataSegment data{};
  ProgramSegments segments;  // where the PC loaded the program

 private:
  Pc& pc_;
};

// Offset of `p` (inside program.data) from the start of the data segment.
uint16_t dataOffset(const Program& program, const void* p);

}  // namespace tarvin
