/*
 * Fills the program's DiskSurvey through DOS calls: drive space first, then the transfer area's
 * address, the volume label and the directory tree. The order matters, because both searches read
 * their results from the transfer area found before them. The calls share one register pair in the
 * workspace, so a result must be used before the next call. An error prompt may run inside a call,
 * so the abandon flag is tested after each one and ends the survey early.
 */
#include "disk_survey.h"

#include <cstring>

#include "data_segment.h"
#include "interrupts.h"

namespace tarvin {
namespace {

constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrVolumeLabel = 0x08;

SurveyWorkspace& workspace(Program& program) {
  return program.data.survey;
}

// INT 21h with the survey's register pair; the carry value.
uint16_t dos(Program& program, uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
  // The record is cleared first so that no register of an earlier call leaks into this one. DS is
  // the program's data segment, which lets callers pass a plain dataOffset in DX.
  SurveyWorkspace& ws = workspace(program);
  ws.in = InterruptRegisters{};
  ws.in.ax = ax;
  ws.in.cx = cx;
  ws.in.dx = dx;
  ws.in.ds = programSegments(program).data;
  return callInterrupt(program, 0x21, ws.in, ws.out);
}

uint32_t readLittleEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Relies on walkLevel having checked that the table has a free row.
void recordFile(Program& program, const uint8_t* record) {
  FileTable& files = program.data.diskSurvey.files;
  FileEntry& entry = files.rows[files.count];
  std::memcpy(entry.name, record + kSearchNameOffset, sizeof entry.name - 1);
  entry.name[sizeof entry.name - 1] = '\0';
  uint64_t size = readLittleEndian32(record + kSearchSizeOffset);
  // Rounds up: 1025 bytes give 2K, and an empty file gives 0K. The 64-bit sum cannot wrap for
  // sizes near 4 GB.
  entry.sizeK = static_cast<int32_t>((size + 1023) / 1024);
  entry.dosDate =
      static_cast<uint16_t>(record[kSearchDateOffset] | record[kSearchDateOffset + 1] << 8);
  ++files.count;
}

// Builds "path\name" in `out` when the pattern of that directory will fit
// its buffers too; false for a path too long to search.
bool joinPath(char* out, const char* path, const char* name) {
  size_t pathLength = std::strlen(path);
  const void* end = std::memchr(name, '\0', 13);
  size_t nameLength = end ? static_cast<size_t>(static_cast<const char*>(end) - name) : 13;
  // The sizeof counts the pattern's NUL, so path and name together may have at most 64 characters
  // in the 70-byte buffer.
  if (pathLength + 1 + nameLength + sizeof "\\*.*" > kWalkPathSize) return false;
  std::memcpy(out, path, pathLength);
  out[pathLength] = '\\';
  std::memcpy(out + pathLength + 1, name, nameLength);
  out[pathLength + 1 + nameLength] = '\0';
  return true;
}

void walkLevel(Program& program, const char* path, WalkFrame& frame) {
  SurveyWorkspace& ws = workspace(program);
  const FileTable& files = program.data.diskSurvey.files;
  std::strcpy(frame.pattern, path);
  std::strcat(frame.pattern, "\\*.*");
  // With the directory attribute DOS returns ordinary files and subdirectories, but no hidden or
  // system files.
  uint16_t failed = dos(program, 0x4E00, kAttrDirectory, dataOffset(program, frame.pattern));
  if (workAbandoned(program.data.state)) return;
  // The record is kept in this level's frame because a nested walk overwrites the transfer area.
  std::memcpy(frame.record, ws.transferArea, kSearchRecordSize);
  for (;;) {
    if (failed) return;
    // Once the table is full, each level returns here in turn and the remaining files are left
    // out.
    if (files.count >= kFileTableRows) return;
    const char* name = reinterpret_cast<const char*>(frame.record + kSearchNameOffset);
    if (frame.record[kSearchAttributeOffset] & kAttrDirectory) {
      // Skipping names with a leading dot keeps the walk out of "." and "..", which would lead
      // back to directories already being walked. The depth test guarantees a free frame; a path
      // too long to search is passed over.
      if (name[0] != '.' && ws.depth < kWalkLevels && joinPath(frame.subPath, path, name)) {
        walkDirectory(program, frame.subPath);
        if (workAbandoned(program.data.state)) return;
        // The nested search used the transfer area; find-next continues
        // from what it holds.
        std::memcpy(ws.transferArea, frame.record, kSearchRecordSize);
      }
    } else {
      recordFile(program, frame.record);
    }
    failed = dos(program, 0x4F00);
    if (workAbandoned(program.data.state)) return;
    std::memcpy(frame.record, ws.transferArea, kSearchRecordSize);
  }
}

void findVolumeLabel(Program& program, uint8_t driveNumber) {
  SurveyWorkspace& ws = workspace(program);
  ExtendedFcb& fcb = ws.fcb;
  std::memset(&fcb, 0, sizeof fcb);
  fcb.marker = 0xFF;
  fcb.attribute = kAttrVolumeLabel;
  fcb.drive = driveNumber;
  std::memset(fcb.name, '?', sizeof fcb.name);
  dos(program, 0x1100, 0, dataOffset(program, &fcb));
}

}  // namespace

// Each level takes its own frame, so the caller's subPath, which is `path` here, and its search
// record survive the recursion. The depth is restored however walkLevel ends.
void walkDirectory(Program& program, const char* path) {
  SurveyWorkspace& ws = workspace(program);
  WalkFrame& frame = ws.frames[ws.depth];
  ++ws.depth;
  walkLevel(program, path, frame);
  --ws.depth;
}

uint16_t surveyDiskette(Program& program) {
  SurveyWorkspace& ws = workspace(program);
  DiskSurvey& survey = program.data.diskSurvey;
  char letter = program.data.state.driveLetter;
  // DOS counts drives from 1 in these calls: 'A' gives 1, 'B' gives 2.
  uint8_t driveNumber = static_cast<uint8_t>(letter - 'A' + 1);

  dos(program, 0x3600, 0, driveNumber);
  if (workAbandoned(program.data.state)) return 1;
  if (ws.out.ax == 0xFFFF) return 1;
  // DOS returns sectors per cluster in AX, free clusters in BX, bytes per sector in CX and all
  // clusters in DX. With 2, 101, 512 and 354 this makes 354K in total, 101K free and, rounded from
  // 28.5, 29 percent.
  uint64_t sectorsPerCluster = ws.out.ax;
  uint64_t bytesPerCluster = sectorsPerCluster * ws.out.cx;
  uint64_t totalBytes = ws.out.dx * bytesPerCluster;
  uint64_t freeBytes = ws.out.bx * bytesPerCluster;
  survey.totalK = static_cast<int32_t>(totalBytes / 1024);
  survey.freeK = static_cast<int32_t>(freeBytes / 1024);
  // An empty or unreadable geometry has no share to speak of.
  survey.freePercent =
      totalBytes == 0 ? 0 : static_cast<int32_t>((freeBytes * 100 + totalBytes / 2) / totalBytes);

  dos(program, 0x2F00);
  if (workAbandoned(program.data.state)) return 1;
  ws.transferArea = resolveMemory(program, ws.out.es, ws.out.bx, kSearchRecordSize);
  if (ws.transferArea == nullptr) return 1;

  survey.volumeLabel[0] = '\0';
  findVolumeLabel(program, driveNumber);
  if (workAbandoned(program.data.state)) return 1;
  // AL is 0 when a label was found. The name follows 8 bytes of extended block header: marker,
  // five reserved bytes, attribute and drive.
  if ((ws.out.ax & 0xFF) == 0) {
    std::memcpy(survey.volumeLabel, ws.transferArea + 8, 11);
    survey.volumeLabel[11] = '\0';
  }

  survey.files.count = 0;
  // The root goes without a backslash because walkLevel appends "\*.*", making "A:\*.*".
  ws.rootPath[0] = letter;
  ws.rootPath[1] = ':';
  ws.rootPath[2] = '\0';
  ws.depth = 0;
  walkDirectory(program, ws.rootPath);
  return workAbandoned(program.data.state) ? 1 : 0;
}

}  // namespace tarvin
