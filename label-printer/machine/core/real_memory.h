// The real-mode memory of the emulated PC: the interrupt vector table at
// 0000:0000, the program segment prefix, the program's data segment, and its
// code segment, whose offset k names code entry k.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "pc.h"

namespace tarvin {

struct FarPointer {
  uint16_t segment = 0;
  uint16_t offset = 0;
};

class RealMemory {
 public:
  static constexpr uint16_t kCodeSegment = 0x0400;
  static constexpr uint16_t kPspSegment = 0x0800;
  static constexpr uint16_t kDataSegment = 0x0810;  // right after the 256-byte PSP
  static constexpr uint16_t kPspSize = 256;
  static constexpr uint32_t kFullSegment = 0x10000;

  RealMemory();

  // Maps the program and fills its PSP (see Pc::load).
  ProgramSegments load(std::span<const CodeEntry> codeEntries, std::span<uint8_t> dataSegment);

  // Memory granted to the program, counted from the start of its data
  // segment, rounded down to whole paragraphs; the PSP's word at offset 2
  // tells the program where it ends. Takes effect now and at the next load.
  void setGrantedMemory(uint32_t bytes);

  // The bytes at segment:offset, or nullptr unless all `length` of them lie
  // in one mapped block without wrapping past the segment's end.
  uint8_t* resolve(uint16_t segment, uint16_t offset, uint16_t length);

  FarPointer vector(uint8_t number) const;
  void setVector(uint8_t number, FarPointer target);

  // The program entry `target` points at, or nullptr when it points elsewhere.
  CodeEntry entryAt(FarPointer target) const;

 private:
  void writeMemoryTop();

  std::array<uint8_t, 1024> vectorTable_{};
  std::array<uint8_t, kPspSize> psp_{};
  std::span<uint8_t> data_;
  std::vector<CodeEntry> code_;
  uint32_t grantedBytes_ = kFullSegment;
};

}  // namespace tarvin
