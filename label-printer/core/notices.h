// What the program tells the user beyond its menu and prompts, in places the
// menu screen leaves free: the drive behind the highlighted letter (row 3),
// and notices after a print request that stay until the next key: the
// message of a lowered format with its connector (rows 20 and 21), where the
// label went or that the drive is not available (row 23) and how many names
// the label could hold (row 24). Rows 23 and 24 are the prompts' rows; a
// prompt only comes up after the key that took the notices away.
#pragma once

#include <cstdint>

#include "error_prompts.h"

namespace tarvin {

class Program;

inline constexpr int kDriveLineRow = 3;
inline constexpr int kDriveLineColumn = 45;
inline constexpr int kDriveLineWidth = 35;  // up to column 79
inline constexpr int kNoticeRows = 2;       // from kMessageRow, in the prompts' columns

struct NoticeState {
  int16_t formatChange;  // the lowered format whose message shows again after the redraw, or 0
  int16_t formatChangeLimit;
  int16_t namesOnLabel;              // set for every label: the names it holds...
  int16_t namesOnDiskette;           // ...of the different names the survey recorded
  int16_t surveyFull;                // the survey stopped at the end of the FileTable
  char lines[kNoticeRows][80];       // each shown in kMessageWidth columns
  char hostText[kMessageWidth + 1];  // an answer of the host service
};

// Writes the drive line for drive `driveIndex` (0 = A:): what the host has
// behind the letter, or that there is none.
void showDriveLine(Program& program, int16_t driveIndex);

// The row above the prompts, free while one is up: why the drive of an
// unreadable-disk prompt could not be read, when the host can tell.
inline constexpr int kDriveFaultRow = kMessageRow - 1;

// Writes on kDriveFaultRow why drive `driveIndex` could not be read; false
// (and nothing written) when the host has nothing to add.
bool showDriveFault(Program& program, int16_t driveIndex);

// Facts of the print request in progress, shown by showNotices().
void noteFormatChange(Program& program, int16_t format, int16_t limit);
void noteNamesOnLabel(Program& program, int16_t onLabel, int16_t onDiskette, bool surveyFull);
void noteLabelPrinted(Program& program);
void noteDriveNotAvailable(Program& program, char driveLetter);

// The message of a lowered format with its connector to the format's menu
// entry, and their removal from the menu screen.
void showFormatChange(Program& program, int16_t format, int16_t limit);
void eraseFormatChange(Program& program, int16_t format);

// Puts the noted notices on the menu screen; called when the menu is
// entered, after any redraw.
void showNotices(Program& program);

// Takes the notices off the screen and forgets them; called at every key
// the menu reads, before the key acts.
void dismissNotices(Program& program);

}  // namespace tarvin
