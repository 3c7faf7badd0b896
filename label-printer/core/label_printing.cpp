/*
 * Lays out the surveyed files as a label of ten rows and sends it to the printer stream, or prints
 * a sample label of the same shape. printLabel first settles a format that can hold the files,
 * then sorts the table and places each name in the zeroed grid, and last prints the heading and
 * the rows. It works on the survey's table in place, so the table's order, and for the shortest
 * format its names, are changed afterwards. An error prompt during output can abandon the label
 * between lines.
 */
#include "label_printing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data_segment.h"
#include "interrupts.h"
#include "notices.h"
#include "screen_keyboard.h"

namespace tarvin {
namespace {

// Ten rows of C columns make 10 * C slots stored row by row, and W is one less than that. Stepping
// back by W from just past the end thus lands at the top of the next column.
struct FormatGeometry {
  int columns;  // C: names across the label
  int wrap;     // W: the placement steps back by this much past the last slot
};

// Indexed by LabelFormat; the sample label has no layout of names.
constexpr FormatGeometry kGeometry[] = {{0, 0}, {6, 59}, {4, 39}, {3, 29}, {2, 19}};
constexpr int kLabelRows = 10;

const char kFirstLineSpacing[] = "\x1b\x33\x1b";
const char kRowSpacing[] = "\x1b\x33\x11";

const PrinterStream& printer(Program& program) {
  return program.data.printer;
}

// The grid is zeroed for each label, so an empty name marks a slot that was never filled.
bool holdsName(const FileEntry& slot) {
  return slot.name[0] != '\0';
}

// Years from 2000 on are 100 or more here: 105 prints as 05.
int twoDigitYear(int yearsSince1900) {
  return yearsSince1900 % 100;
}

void formatRow(char* line, size_t size, int16_t format, const FileEntry* slot) {
  switch (format) {
    case FormatName:
      std::snprintf(line, size, " %-8s %-8s %-8s %-8s %-8s %-8s\n", slot[0].name, slot[1].name,
                    slot[2].name, slot[3].name, slot[4].name, slot[5].name);
      return;
    case FormatNameExt:
      std::snprintf(line, size, " %-12s %-12s %-12s %-12s\n", slot[0].name, slot[1].name,
                    slot[2].name, slot[3].name);
      return;
    case FormatNameExtSize:
      // The rightmost filled slot chooses the line, so that empty slots print no "0K". Columns
      // fill from left to right, so a filled slot has filled ones on its left in the same row.
      if (holdsName(slot[2])) {
        std::snprintf(line, size, " %-12s %3dK %-12s %3dK %-12s %3dK\n", slot[0].name,
                      slot[0].sizeK, slot[1].name, slot[1].sizeK, slot[2].name, slot[2].sizeK);
      } else if (holdsName(slot[1])) {
        std::snprintf(line, size, " %-12s %3dK %-12s %3dK\n", slot[0].name, slot[0].sizeK,
                      slot[1].name, slot[1].sizeK);
      } else if (holdsName(slot[0])) {
        std::snprintf(line, size, " %-12s %3dK\n", slot[0].name, slot[0].sizeK);
      } else {
        std::snprintf(line, size, " \n");
      }
      return;
    default: {  // FormatNameExtSizeDate
      DosDate a = unpackDosDate(slot[0].dosDate);
      DosDate b = unpackDosDate(slot[1].dosDate);
      if (holdsName(slot[1])) {
        std::snprintf(line, size, " %-12s %3dK %02d/%02d/%02d %-12s %3dK %02d/%02d/%02d\n",
                      slot[0].name, slot[0].sizeK, a.month, a.day, twoDigitYear(a.year),
                      slot[1].name, slot[1].sizeK, b.month, b.day, twoDigitYear(b.year));
      } else if (holdsName(slot[0])) {
        std::snprintf(line, size, " %-12s %3dK %02d/%02d/%02d\n", slot[0].name, slot[0].sizeK,
                      a.month, a.day, twoDigitYear(a.year));
      } else {
        std::snprintf(line, size, " \n");
      }
      return;
    }
  }
}

// Fills the grid column by column from the sorted table, each name once,
// until it is full; returns the number of different names.
int placeNames(Program& program, uint16_t n, const FormatGeometry& geometry) {
  FileEntry* rows = program.data.diskSurvey.files.rows;
  FileEntry* slots = program.data.labelGrid.slots;
  // Sorting brings equal names together, so comparing neighbours is enough to find duplicates. Any
  // cutting of extensions must come before this, as it can make names equal.
  std::sort(rows, rows + n, [](const FileEntry& a, const FileEntry& b) {
    return std::strcmp(a.name, b.name) < 0;  // byte-wise, unsigned
  });
  // Past the last slot the step would wrap into the first column again.
  const int capacity = geometry.columns * kLabelRows;
  // Needs at least one row; printLabel does not call this for an empty table.
  slots[0] = rows[0];
  int names = 1;
  int p = geometry.columns;
  for (int i = 0; i + 1 < n; ++i) {
    if (std::strcmp(rows[i + 1].name, rows[i].name) == 0) continue;
    if (names < capacity) {
      slots[p] = rows[i + 1];
      p += geometry.columns;
      // With six columns p runs 6, 12 and so on to 54; the next step gives 60, which is past 59
      // and becomes 1, the top of the second column.
      if (p > geometry.wrap) p -= geometry.wrap;
    }
    // Names beyond the capacity are still counted, so the caller can report how many did not fit.
    ++names;
  }
  return names;
}

struct Today {
  int month;
  int day;
  int year;  // modulo 100
};

Today today(Program& program) {
  InterruptRegisters in;
  in.ax = 0x2A00;
  InterruptRegisters out;
  callInterrupt(program, 0x21, in, out);
  // DOS returns the month in DH, the day in DL and the full year in CX: DX 030Fh with CX 1987 is
  // 03/15/87.
  return Today{out.dx >> 8, out.dx & 0xFF, out.cx % 100};
}

}  // namespace

DosDate unpackDosDate(uint16_t dosDate) {
  // The year is counted from 1900. 0E6Fh unpacks to day 15, month 3 and year 7 + 80 = 87.
  return DosDate{static_cast<int16_t>(dosDate & 0x1F), static_cast<int16_t>(dosDate >> 5 & 0x0F),
                 static_cast<int16_t>((dosDate >> 9) + 80)};
}

// Cuts the names in the survey table itself, so README.TXT and README.DOC both become README and
// later share one slot. The extensions are gone until the next survey.
void cutExtensions(Program& program, uint16_t count) {
  FileEntry* rows = program.data.diskSurvey.files.rows;
  for (uint16_t i = 0; i < count; ++i) {
    char* dot = std::strchr(rows[i].name, '.');
    if (dot != nullptr) *dot = '\0';
  }
}

void setUpPrinter(Program& program) {
  printText(program, printer(program), "\x1b\x43");
  // A zero byte inside a string would end the text early, so it is sent on its own.
  printByte(program, printer(program), 0x00);
  printByte(program, printer(program), 0x01);
  printText(program, printer(program), "\x1b\x53\x01");
  printByte(program, printer(program), 0x0F);
}

void resetPrinter(Program& program) {
  printByte(program, printer(program), 0x1B);
  printByte(program, printer(program), 0x32);
  printText(program, printer(program), "\x1b\x43\x42");
  printText(program, printer(program), "\x1b\x54");
  printByte(program, printer(program), 0x12);
}

void announceFormatChange(Program& program, int16_t format, int16_t limit) {
  showFormatChange(program, format, limit);
  noteFormatChange(program, format, limit);
  program.data.state.redrawMenu = 1;
  // The new format is stored in the program's state, so it stays in effect after this label, and
  // printLabel's later limit tests already see it.
  program.data.state.labelFormat = format;
}

void printLabel(Program& program) {
  ProgramState& state = program.data.state;
  const DiskSurvey& survey = program.data.diskSurvey;
  uint16_t n = survey.files.count;

  std::memset(&program.data.labelGrid, 0, sizeof program.data.labelGrid);
  // The limits are the slots of the next wider format: 40, 30 and 20. Testing the largest first
  // announces one change at most: 45 files in the widest-entry format go straight to FormatName,
  // and the other two tests then fail. The count is of files, before duplicates are merged.
  if (n > 40 && state.labelFormat > FormatName) announceFormatChange(program, FormatName, 40);
  if (n > 30 && state.labelFormat > FormatNameExt) announceFormatChange(program, FormatNameExt, 30);
  if (n > 20 && state.labelFormat > FormatNameExtSize)
    announceFormatChange(program, FormatNameExtSize, 20);
  // Keeps the sample format and unknown values away from the geometry table, whose first row has
  // no columns.
  if (state.labelFormat < FormatName || state.labelFormat > FormatNameExtSizeDate) return;
  if (state.labelFormat == FormatName) cutExtensions(program, n);
  const FormatGeometry& geometry = kGeometry[state.labelFormat];
  // With no files the grid stays empty and the label still gets its heading and ten blank rows.
  const int names = n > 0 ? placeNames(program, n, geometry) : 0;
  // Reports the names placed, the names found and whether the table was full: 65 different names
  // in six columns give 60 and 65. A full table means the survey may have left files out.
  noteNamesOnLabel(program, static_cast<int16_t>(std::min(names, geometry.columns * kLabelRows)),
                   static_cast<int16_t>(names), n >= kFileTableRows);
  Today date = today(program);

  char line[135];
  setUpPrinter(program);
  printText(program, printer(program), kFirstLineSpacing);
  // A printer fault is answered inside the print calls, so the flags are tested after each part;
  // an abandoned label ends without its form feed.
  if (workAbandoned(program.data.state)) return;

  std::snprintf(line, sizeof line, "%-11s ",
                state.volumeOverride ? state.volumeName : survey.volumeLabel);
  printText(program, printer(program), line);
  if (workAbandoned(program.data.state)) return;

  if (state.headingInEffect != 0) {
    std::snprintf(line, sizeof line, " %-21s  FREE-%ldK", state.headingText,
                  static_cast<long>(survey.freeK));
  } else {
    std::snprintf(line, sizeof line, "Total-%3ldK  Free-%ldK (%ld%%)  ",
                  static_cast<long>(survey.totalK), static_cast<long>(survey.freeK),
                  static_cast<long>(survey.freePercent));
  }
  printText(program, printer(program), line);
  if (workAbandoned(program.data.state)) return;

  std::snprintf(line, sizeof line, " %02d/%02d/%02d\n", date.month, date.day, date.year);
  printText(program, printer(program), line);
  if (workAbandoned(program.data.state)) return;

  printText(program, printer(program), kRowSpacing);
  if (workAbandoned(program.data.state)) return;

  for (int r = 0; r < kLabelRows; ++r) {
    formatRow(line, sizeof line, state.labelFormat,
              &program.data.labelGrid.slots[r * geometry.columns]);
    printText(program, printer(program), line);
    if (workAbandoned(program.data.state)) return;
  }
  printByte(program, printer(program), 0x0C);
}

// Uses the same setup, spacing and row count as printLabel, with six names of eight characters as
// in FormatName, so that the sample takes up the same area as a real label.
void printSampleLabel(Program& program) {
  setUpPrinter(program);
  printText(program, printer(program), kFirstLineSpacing);
  printText(program, printer(program), "XXXXXXXXXXX ");
  printText(program, printer(program), "Total-XXXK  Free-XXXK (XX%)  ");
  printText(program, printer(program), " XX/XX/XX\n");
  printText(program, printer(program), kRowSpacing);
  for (int r = 0; r < kLabelRows; ++r) {
    printText(program, printer(program),
              " XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX\n");
  }
  printByte(program, printer(program), 0x0C);
}

}  // namespace tarvin
