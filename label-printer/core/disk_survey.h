// The diskette survey: total and free space, the volume label, and every
// ordinary file of the directory tree (name, size in K, date) in walk order.
#pragma once

#include <cstdint>

#include "pc.h"

namespace tarvin {

class Program;

struct FileEntry {
  char name[13];     // as the directory search returns it: NAME.EXT, upper case
  int32_t sizeK;     // size in K, rounded up
  uint16_t dosDate;  // bits 0-4 day, 5-8 month, 9-15 years since 1980
};

inline constexpr uint16_t kFileTableRows = 400;

struct FileTable {
  FileEntry rows[kFileTableRows];
  uint16_t count;
};

struct DiskSurvey {
  char volumeLabel[12];  // the label's 11 characters as stored, or empty
  int32_t totalK;
  int32_t freeK;
  int32_t freePercent;  // rounded to the nearest whole number
  FileTable files;
};

// DOS's search record in the disk transfer area (find first / find next).
inline constexpr uint16_t kSearchRecordSize = 43;
inline constexpr uint16_t kSearchAttributeOffset = 21;
inline constexpr uint16_t kSearchDateOffset = 24;
inline constexpr uint16_t kSearchSizeOffset = 26;
inline constexpr uint16_t kSearchNameOffset = 30;

// One level of the directory walk: its search pattern and the path handed to
// a subdirectory (both addressed by DOS), and its copy of the search record.
inline constexpr int kWalkPathSize = 70;
struct WalkFrame {
  char pattern[kWalkPathSize];
  char subPath[kWalkPathSize];
  uint8_t record[kSearchRecordSize];
};

// A path of "X:" and levels of at least "\N" whose pattern ("\*.*" and NUL)
// fits its buffer is at most this many levels below the root.
inline constexpr int kWalkLevels = 1 + (kWalkPathSize - 2 - 5) / 2;

// Extended file control block for the volume-label search (function 11h).
struct ExtendedFcb {
  uint8_t marker;  // FFh
  uint8_t reserved[5];
  uint8_t attribute;
  uint8_t drive;  // 1 = A:
  char name[11];
  uint8_t rest[25];
};

struct SurveyWorkspace {
  InterruptRegisters in;
  InterruptRegisters out;
  ExtendedFcb fcb;
  char rootPath[3];
  int16_t depth;  // levels of the walk in progress
  WalkFrame frames[kWalkLevels];
  uint8_t* transferArea;  // DOS's current disk transfer area
};

// Surveys the drive named by `driveLetter`: 0 when DiskSurvey is filled, 1
// when DOS rejected the drive or an error prompt asked to abandon the work.
uint16_t surveyDiskette(Program& program);

// Adds the files of `path` (a drive and directory without trailing
// backslash, in the data segment) and of every directory below it.
void walkDirectory(Program& program, const char* path);

}  // namespace tarvin
