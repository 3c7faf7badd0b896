#include "notices.h"

#include <cstdio>
#include <cstring>

#include "data_segment.h"
#include "interrupts.h"
#include "label_printing.h"
#include "screen_keyboard.h"

namespace tarvin {
namespace {

NoticeState& notices() {
  return dataSegment.notices;
}

// Asks the host service for a text into hostText, at most `room` bytes with
// the NUL; false when it has nothing to tell.
bool askHost(uint8_t function, uint8_t drive, size_t room) {
  InterruptRegisters in;
  in.ax = static_cast<uint16_t>(function << 8);
  in.dx = drive;
  in.cx = static_cast<uint16_t>(room);
  in.es = programSegments().data;
  in.di = dataOffset(notices().hostText);
  InterruptRegisters out;
  return callInterrupt(kHostService, in, out) == 0;
}

}  // namespace

void showDriveLine(int16_t driveIndex) {
  constexpr size_t kPrefix = sizeof "A: is " - 1;
  const char letter = static_cast<char>('A' + driveIndex);
  char line[sizeof "A: is " + sizeof notices().hostText];
  if (askHost(kDescribeDrive, static_cast<uint8_t>(driveIndex), kDriveLineWidth - kPrefix + 1)) {
    std::snprintf(line, sizeof line, "%c: is %s", letter, notices().hostText);
  } else {
    std::snprintf(line, sizeof line, "%c: is not available", letter);
  }
  setCursor(kDriveLineRow, kDriveLineColumn);
  consolePrintf("%-*.*s", kDriveLineWidth, kDriveLineWidth, line);
}

bool showDriveFault(int16_t driveIndex) {
  if (!askHost(kDescribeDriveFault, static_cast<uint8_t>(driveIndex), sizeof notices().hostText)) {
    return false;
  }
  setCursor(kDriveFaultRow, kMessageColumn);
  consolePrintf("%-*s", kMessageWidth, notices().hostText);
  return true;
}

void noteFormatChange(int16_t format, int16_t limit) {
  notices().formatChange = format;
  notices().formatChangeLimit = limit;
}

void noteNamesOnLabel(int16_t onLabel, int16_t onDiskette, bool surveyFull) {
  notices().namesOnLabel = onLabel;
  notices().namesOnDiskette = onDiskette;
  notices().surveyFull = surveyFull ? 1 : 0;
}

void noteLabelPrinted() {
  constexpr const char* kPrinted = "Label printed to ";
  NoticeState& state = notices();
  // A printer that words the notice itself ("Label sent to QUEUE (job 5)") gives it whole;
  // the others name where the label went, in the room the words leave.
  if (askHost(kDescribeLastFormNotice, 0, sizeof state.hostText)) {
    std::snprintf(state.lines[0], sizeof state.lines[0], "%s", state.hostText);
  } else if (askHost(kDescribeLastForm, 0, sizeof state.hostText - std::strlen(kPrinted))) {
    std::snprintf(state.lines[0], sizeof state.lines[0], "%s%s", kPrinted, state.hostText);
  }
  if (state.namesOnLabel < state.namesOnDiskette) {
    std::snprintf(state.lines[1], sizeof state.lines[1], "%d of %d%s names fit on the label.",
                  state.namesOnLabel, state.namesOnDiskette, state.surveyFull ? " or more" : "");
  }
}

void noteDriveNotAvailable(char driveLetter) {
  std::snprintf(notices().lines[0], sizeof notices().lines[0], "Drive %c: is not available.",
                driveLetter);
}

void showNotices() {
  NoticeState& state = notices();
  if (state.formatChange != 0) {
    showFormatChange(state.formatChange, state.formatChangeLimit);
  }
  for (int k = 0; k < kNoticeRows; ++k) {
    if (state.lines[k][0] == '\0') continue;
    setCursor(kMessageRow + k, kMessageColumn);
    consolePrintf("%.*s", kMessageWidth, state.lines[k]);
  }
}

void dismissNotices() {
  NoticeState& state = notices();
  // The menu showed every noted notice when it was entered.
  if (state.formatChange != 0) eraseFormatChange(state.formatChange);
  for (int k = 0; k < kNoticeRows; ++k) {
    if (state.lines[k][0] != '\0') blankMessageRow(kMessageRow + k);
  }
  state = NoticeState{};
}

}  // namespace tarvin
