// The work memory of one run, obtained from DOS memory and given back when the run ends:
// the block buffer and the two ring stores, then the coder tables of the direction taken.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos_handles.h"
#include "hash_index.h"
#include "phrase_dictionary.h"
#include "phrase_window.h"

namespace kwendar {

inline constexpr std::size_t kBlockBufferBytes = 1536;  // 512 code groups
inline constexpr std::size_t kCodeRingStorageBytes = 2050;
inline constexpr std::size_t kByteRingStorageBytes = 2049;
inline constexpr std::size_t kCodeRingSlots = kCodeRingStorageBytes / sizeof(std::uint16_t);

// The highest slot index of each ring the drivers lay over the ring stores.
inline constexpr std::int16_t kEncoderInputLast = kByteRingStorageBytes - 1;
inline constexpr std::int16_t kEncoderCodeLast = kCodeRingSlots - 1;
inline constexpr std::int16_t kDecoderOutputLast = 2047;
inline constexpr std::int16_t kDecoderCodeLast = 1023;

class RunMemory {
 public:
  explicit RunMemory(DosHandles& dos) : dos_(dos) {}
  // Gives back what was obtained, the last obtained first.
  ~RunMemory();
  RunMemory(const RunMemory&) = delete;
  RunMemory& operator=(const RunMemory&) = delete;

  // Each obtains its blocks in order, false as soon as one cannot be had.
  bool obtainBuffers();        // block buffer, code ring store, byte ring store
  bool obtainEncoderTables();  // phrases, leaves, index
  bool obtainDecoderTables();  // leaves, window (which holds the decoder's phrases)

  std::uint8_t* blockBuffer() const { return blockBuffer_; }
  std::uint16_t* codeRingStorage() const { return codeRingStorage_; }
  std::uint8_t* byteRingStorage() const { return byteRingStorage_; }
  PhraseTable& phrases() const { return *phrases_; }
  LeafList& leaves() const { return *leaves_; }
  HashIndex& index() const { return *index_; }
  PhraseWindow& window() const { return *window_; }

 private:
  // A block recorded for giving back, or nullptr.
  void* obtain(std::size_t bytes);
  template <class Element>
  bool obtainBuffer(Element*& buffer, std::size_t bytes);
  template <class Table>
  bool obtainTable(Table*& table);

  static constexpr int kMostBlocks = 6;

  DosHandles& dos_;
  void* obtained_[kMostBlocks] = {};
  int obtainedCount_ = 0;
  std::uint8_t* blockBuffer_ = nullptr;
  std::uint16_t* codeRingStorage_ = nullptr;
  std::uint8_t* byteRingStorage_ = nullptr;
  // The records are written as entries are made; nothing is cleared when they are obtained.
  PhraseTable* phrases_ = nullptr;
  LeafList* leaves_ = nullptr;
  HashIndex* index_ = nullptr;
  PhraseWindow* window_ = nullptr;
};

}  // namespace kwendar
