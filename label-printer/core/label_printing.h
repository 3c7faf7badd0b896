// Everything that goes to the printer: the set-up sequence, one label laid
// out for its format from the survey's results, the sample label, and the
// reset sequence at the end.
#pragma once

#include <cstdint>

#include "disk_survey.h"

namespace tarvin {

class Program;

// The label's slots: slot s is row s / C and column s mod C for a format of
// C columns. An empty name marks an empty slot.
struct LabelGrid {
  FileEntry slots[kFileTableRows];
};

struct DosDate {
  int16_t day;
  int16_t month;
  int16_t year;  // years since 1900
};

void printLabel(Program& program);
void printSampleLabel(Program& program);
void resetPrinter(Program& program);
void setUpPrinter(Program& program);

// Lowers `labelFormat` to `format` for this label and says so on the menu
// screen, with a connector to that format's menu entry.
void announceFormatChange(Program& program, int16_t format, int16_t limit);

// Ends each of the first `count` names of the FileTable at its first '.'.
void cutExtensions(Program& program, uint16_t count);

DosDate unpackDosDate(uint16_t dosDate);

}  // namespace tarvin
