/*
 * Backs the emulated PC's memory with separate blocks rather than one flat array. Segment:offset
 * pairs become linear addresses and are matched against the vector table, the PSP and the caller's
 * data segment. Code has no bytes here, so far pointers into it are looked up as table indexes.
 */
#include "real_memory.h"

#include <algorithm>

#include "dos_registers.h"

namespace tarvin {
namespace {

// One block of mapped memory, by linear address.
bool contains(uint32_t base, size_t size, uint32_t address, uint32_t length) {
  // Subtracting instead of adding base and size keeps the 32-bit arithmetic from wrapping.
  return address >= base && address - base <= size && size - (address - base) >= length;
}

}  // namespace

RealMemory::RealMemory() {
  psp_[0] = 0xCD;  // INT 20h, as every PSP begins
  psp_[1] = 0x20;
  psp_[0x81] = 0x0D;  // empty command tail
  writeMemoryTop();
}

ProgramSegments RealMemory::load(std::span<const CodeEntry> codeEntries,
                                 std::span<uint8_t> dataSegment) {
  code_.assign(codeEntries.begin(), codeEntries.end());
  // A view, not a copy: the caller's buffer must outlive its use here.
  data_ = dataSegment.first(std::min<size_t>(dataSegment.size(), kFullSegment));
  writeMemoryTop();
  return ProgramSegments{kPspSegment, kCodeSegment, kDataSegment};
}

void RealMemory::setGrantedMemory(uint32_t bytes) {
  grantedBytes_ = std::min(bytes, kFullSegment);
  writeMemoryTop();
}

void RealMemory::writeMemoryTop() {
  // A full 64 KB grant gives 0x0810 + 0x1000 = 0x1810.
  writeWord(&psp_[2], static_cast<uint16_t>(kDataSegment + grantedBytes_ / 16));
}

uint8_t* RealMemory::resolve(uint16_t segment, uint16_t offset, uint16_t length) {
  if (uint32_t{offset} + length > kFullSegment) return nullptr;
  // Different pairs can name one byte: 0800:0100 and 0810:0000 are both linear 0x8100, the first
  // data byte.
  const uint32_t address = uint32_t{segment} * 16 + offset;
  if (contains(0, vectorTable_.size(), address, length)) return vectorTable_.data() + address;
  const uint32_t pspBase = uint32_t{kPspSegment} * 16;
  if (contains(pspBase, psp_.size(), address, length)) return psp_.data() + (address - pspBase);
  const uint32_t dataBase = uint32_t{kDataSegment} * 16;
  if (!data_.empty() && contains(dataBase, data_.size(), address, length)) {
    return data_.data() + (address - dataBase);
  }
  return nullptr;
}

FarPointer RealMemory::vector(uint8_t number) const {
  const uint8_t* entry = &vectorTable_[number * 4];
  return FarPointer{readWord(entry + 2), readWord(entry)};
}

void RealMemory::setVector(uint8_t number, FarPointer target) {
  uint8_t* entry = &vectorTable_[number * 4];
  writeWord(entry, target.offset);
  writeWord(entry + 2, target.segment);
}

CodeEntry RealMemory::entryAt(FarPointer target) const {
  // The segment must match exactly; an equivalent address through another segment yields the empty
  // entry.
  if (target.segment != kCodeSegment || target.offset >= code_.size()) return {};
  return code_[target.offset];
}

}  // namespace tarvin
