/*
 * Collects facts about a print request in NoticeState and writes them on the menu screen once that
 * request is over. The note functions store text or numbers; showNotices draws them when the menu
 * opens, and dismissNotices wipes both screen and state at the next key. The drive line and the
 * drive fault bypass this store and go straight to the screen. Wording about drives and the
 * printer comes from a host service, whose answers share the one hostText buffer, so an answer has
 * to be used before the next question.
 */
#include "notices.h"

#include <cstdio>
#include <cstring>

#include "data_segment.h"
#include "interrupts.h"
#include "screen_keyboard.h"

namespace tarvin {
namespace {

NoticeState& notices(Program& program) {
  return program.data.notices;
}

// Asks the host service for a text into hostText, at most `room` bytes with
// the NUL; false when it has nothing to tell.
bool askHost(Program& program, uint8_t function, uint8_t drive, size_t room) {
  InterruptRegisters in;
  in.ax = static_cast<uint16_t>(function << 8);
  in.dx = drive;
  in.cx = static_cast<uint16_t>(room);
  // ES:DI points at hostText within the data segment, and CX tells the service how much of it may
  // be filled.
  in.es = programSegments(program).data;
  in.di = dataOffset(program, notices(program).hostText);
  InterruptRegisters out;
  return callInterrupt(program, kHostService, in, out) == 0;
}

// The pen the connector of a lowered format is drawn with.
struct ConnectorPen {
  uint8_t horizontal;
  uint8_t upAndRight;
  uint8_t vertical;
  uint8_t leftAndDown;
  uint8_t arrow;
};
constexpr ConnectorPen kConnectorLines{0xC4, 0xC0, 0xB3, 0xBF, 0x11};
// The same path in spaces: drawing with this pen is how the connector is erased.
constexpr ConnectorPen kConnectorBlanks{' ', ' ', ' ', ' ', ' '};

// From the message at row 20 to the right-hand marker of `format`'s entry.
void drawConnector(Program& program, int16_t format, const ConnectorPen& pen) {
  auto put = [&program](int row, int column, uint8_t c) {
    setCursor(program, row, column);
    consolePutRaw(program, c);
  };
  // Matches the rows of the menu's Format column: format 2 is on row 14, so the vertical part runs
  // from row 19 up to 15 and turns left on 14.
  int entryRow = 12 + format;
  for (int column = 44; column >= 41; --column)
    put(20, column, pen.horizontal);
  put(20, 40, pen.upAndRight);
  for (int row = 19; row > entryRow; --row)
    put(row, 40, pen.vertical);
  put(entryRow, 40, pen.leftAndDown);
  for (int column = 39; column >= 32; --column)
    put(entryRow, column, pen.horizontal);
  put(entryRow, 31, pen.arrow);
}

}  // namespace

void showDriveLine(Program& program, int16_t driveIndex) {
  constexpr size_t kPrefix = sizeof "A: is " - 1;
  const char letter = static_cast<char>('A' + driveIndex);
  char line[sizeof "A: is " + sizeof notices(program).hostText];
  // The prefix takes 6 of the 35 columns, so the host is given room for 29 characters and a NUL.
  if (askHost(program, kDescribeDrive, static_cast<uint8_t>(driveIndex),
              kDriveLineWidth - kPrefix + 1)) {
    std::snprintf(line, sizeof line, "%c: is %s", letter, notices(program).hostText);
  } else {
    std::snprintf(line, sizeof line, "%c: is not available", letter);
  }
  setCursor(program, kDriveLineRow, kDriveLineColumn);
  // Padding to the full width removes the rest of a longer line shown for another drive.
  consolePrintf(program, "%-*.*s", kDriveLineWidth, kDriveLineWidth, line);
}

bool showDriveFault(Program& program, int16_t driveIndex) {
  if (!askHost(program, kDescribeDriveFault, static_cast<uint8_t>(driveIndex),
               sizeof notices(program).hostText)) {
    return false;
  }
  setCursor(program, kDriveFaultRow, kMessageColumn);
  consolePrintf(program, "%-*s", kMessageWidth, notices(program).hostText);
  return true;
}

void noteFormatChange(Program& program, int16_t format, int16_t limit) {
  // A stored 0 stands for no change, so the sample format cannot be noted here.
  notices(program).formatChange = format;
  notices(program).formatChangeLimit = limit;
}

void noteNamesOnLabel(Program& program, int16_t onLabel, int16_t onDiskette, bool surveyFull) {
  notices(program).namesOnLabel = onLabel;
  notices(program).namesOnDiskette = onDiskette;
  notices(program).surveyFull = surveyFull ? 1 : 0;
}

void noteLabelPrinted(Program& program) {
  constexpr const char* kPrinted = "Label printed to ";
  NoticeState& state = notices(program);
  // A printer that words the notice itself ("Label sent to QUEUE (job 5)") gives it whole;
  // the others name where the label went, in the room the words leave.
  if (askHost(program, kDescribeLastFormNotice, 0, sizeof state.hostText)) {
    std::snprintf(state.lines[0], sizeof state.lines[0], "%s", state.hostText);
  } else if (askHost(program, kDescribeLastForm, 0,
                     sizeof state.hostText - std::strlen(kPrinted))) {
    // The 17 characters of kPrinted came off the room asked for, so words and place together fit
    // kMessageWidth. With no answer to either question lines[0] is left as it was, and an empty
    // line is not shown.
    std::snprintf(state.lines[0], sizeof state.lines[0], "%s%s", kPrinted, state.hostText);
  }
  // Written when names were left off, for example "40 of 52 or more names fit on the label." after
  // a survey that filled its table.
  if (state.namesOnLabel < state.namesOnDiskette) {
    std::snprintf(state.lines[1], sizeof state.lines[1], "%d of %d%s names fit on the label.",
                  state.namesOnLabel, state.namesOnDiskette, state.surveyFull ? " or more" : "");
  }
}

void noteDriveNotAvailable(Program& program, char driveLetter) {
  std::snprintf(notices(program).lines[0], sizeof notices(program).lines[0],
                "Drive %c: is not available.", driveLetter);
}

void showNotices(Program& program) {
  NoticeState& state = notices(program);
  if (state.formatChange != 0) {
    showFormatChange(program, state.formatChange, state.formatChangeLimit);
  }
  for (int k = 0; k < kNoticeRows; ++k) {
    if (state.lines[k][0] == '\0') continue;
    setCursor(program, kMessageRow + k, kMessageColumn);
    consolePrintf(program, "%.*s", kMessageWidth, state.lines[k]);
  }
}

void dismissNotices(Program& program) {
  NoticeState& state = notices(program);
  // The menu showed every noted notice when it was entered.
  if (state.formatChange != 0) eraseFormatChange(program, state.formatChange);
  for (int k = 0; k < kNoticeRows; ++k) {
    if (state.lines[k][0] != '\0') blankMessageRow(program, kMessageRow + k);
  }
  // Forgetting the counts and texts as well keeps them from turning up again at the next menu
  // visit.
  state = NoticeState{};
}

void showFormatChange(Program& program, int16_t format, int16_t limit) {
  setCursor(program, 20, 45);
  consolePrintf(program, "Selection changed because there");
  setCursor(program, 21, 45);
  consolePrintf(program, "are more than %d files", limit);
  drawConnector(program, format, kConnectorLines);
}

void eraseFormatChange(Program& program, int16_t format) {
  // 31 blanks cover the longer of the two message lines, "Selection changed because there".
  for (int row = 20; row <= 21; ++row) {
    setCursor(program, row, 45);
    consolePrintf(program, "%31s", "");
  }
  drawConnector(program, format, kConnectorBlanks);
  // The connector crossed the frame on its way to the entry.
  setCursor(program, 12 + format, kFrameRight);
  consolePutRaw(program, kFrameVertical);
}

}  // namespace tarvin
