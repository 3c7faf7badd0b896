// The program's data segment: every static record of the program in one
// standard-layout block that the PC maps at DS, so that a pointer DOS is
// given (DS:DX) is the record's offset in this block.
#pragma once

#include <cstdint>
#include <type_traits>

#include "disk_survey.h"
#include "error_prompts.h"
#include "label_printing.h"
#include "menu.h"
#include "notices.h"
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

extern DataSegment dataSegment;

// Offset of `p` (inside dataSegment) from the start of the data segment.
uint16_t dataOffset(const void* p);

}  // namespace tarvin
