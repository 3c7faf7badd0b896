/*
 * Obtains a run's buffers and tables through one step that records each block, and gives them all
 * back on destruction.
 */
#include "run_memory.h"

#include <new>

namespace kwendar {

RunMemory::~RunMemory() {
  // The newest block goes first; no destructor runs for the tables built in the blocks.
  while (obtainedCount_ > 0)
    dos_.releaseMemory(obtained_[--obtainedCount_]);
}

void* RunMemory::obtain(std::size_t bytes) {
  void* block = dos_.obtainMemory(bytes);
  if (block != nullptr) obtained_[obtainedCount_++] = block;
  return block;
}

template <class Element>
bool RunMemory::obtainBuffer(Element*& buffer, std::size_t bytes) {
  buffer = static_cast<Element*>(obtain(bytes));
  return buffer != nullptr;
}

template <class Table>
bool RunMemory::obtainTable(Table*& table) {
  void* block = obtain(sizeof(Table));
  if (block == nullptr) return false;
  // Default initialization leaves plain integer arrays unset, so such a table must be written
  // before it is read.
  table = new (block) Table;
  return true;
}

bool RunMemory::obtainBuffers() {
  // The chain stops at the first failure; blocks already obtained stay recorded until the
  // destructor releases them.
  return obtainBuffer(blockBuffer_, kBlockBufferBytes) &&
         obtainBuffer(codeRingStorage_, kCodeRingStorageBytes) &&
         obtainBuffer(byteRingStorage_, kByteRingStorageBytes);
}

bool RunMemory::obtainEncoderTables() {
  return obtainTable(phrases_) && obtainTable(leaves_) && obtainTable(index_);
}

bool RunMemory::obtainDecoderTables() {
  return obtainTable(leaves_) && obtainTable(window_);
}

}  // namespace kwendar
