// The user's choices, the fields of the label in progress and the flags that
// steer the main loop. One instance lives in the data segment.
#pragma once

#include <cstdint>

namespace tarvin {

// Label formats in the order of the menu's Format column.
enum LabelFormat : int16_t {
  FormatSample = 0,
  FormatName = 1,
  FormatNameExt = 2,
  FormatNameExtSize = 3,
  FormatNameExtSizeDate = 4,
};

struct ProgramState {
  int16_t driveCount;    // drives offered in the menu, A: upward, at most 8
  int16_t driveIndex;    // chosen drive, 0 = A:
  int16_t formatIndex;   // chosen LabelFormat
  int16_t headingIndex;  // chosen heading, 0 = none
  char driveLetter;      // drive to survey, set when the menu is left to print
  int16_t labelFormat;   // format in effect for this label (may be lowered)
  int16_t headingInEffect;
  char headingText[22];
  int16_t volumeOverride;  // a name typed with F10 during this menu visit
  char volumeName[12];
  int16_t redrawMenu;
  int16_t startOver;      // an error prompt was answered with Return
  int16_t quitRequested;  // an error prompt was answered with Esc
};

// True when an error prompt asked to abandon the work in progress.
inline bool workAbandoned(const ProgramState& state) {
  return state.startOver || state.quitRequested;
}

}  // namespace tarvin
