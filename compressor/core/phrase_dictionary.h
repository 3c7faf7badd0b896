// The phrase dictionary that the encoder and the decoder build by the same steps. Codes
// 1..256 are the byte values; entries 257..4095 each extend a phrase by one byte. Once
// every entry code is in use, a new entry takes the code of the oldest leaf, the entry that
// has gone longest without any other entry extending it.
#pragma once

#include <array>
#include <cstdint>

#include "code_groups.h"

namespace kwendar {

inline constexpr int kCodeCount = 4096;

struct PhraseRecord {
  std::uint16_t prefix;  // the code whose phrase this entry extends
  std::uint16_t suffix;  // byte code of the appended byte; 0: none
};
// Indexed by code; records 0..256 are not entries. Never cleared: written as entries are made.
using PhraseTable = std::array<PhraseRecord, kCodeCount>;

// Record 0 heads the circular list of leaves (older = newest leaf, newer = oldest leaf).
// A byte code has newer = -1 - dependents; an entry with dependents has newer = -dependents;
// a leaf has newer >= 0 and is linked through older and newer (0 = the head record); a free
// code has the next free code in older (-1 after the last).
struct LeafRecord {
  std::int16_t older;
  std::int16_t newer;
};
using LeafList = std::array<LeafRecord, kCodeCount>;

inline constexpr std::int16_t kNoFreeCode = -1;

// Code for the entry of a step, and whether it was taken from the oldest leaf.
struct Allocation {
  std::uint16_t code;
  bool recycled;
};

// Prepares the leaf list for a run; the coder then sets nextFree to kFirstEntryCode.
void resetDictionary(LeafList& leaves);

// Puts x at the newest end of the leaf list.
inline void addLeaf(LeafList& leaves, std::uint16_t x) {
  const std::int16_t newest = leaves[0].older;
  leaves[x].older = newest;
  leaves[static_cast<std::uint16_t>(newest)].newer = static_cast<std::int16_t>(x);
  leaves[0].older = static_cast<std::int16_t>(x);
  leaves[x].newer = 0;
}

// Records that one more entry has m as its prefix; a leaf leaves the list.
inline void addDependent(LeafList& leaves, std::uint16_t m) {
  LeafRecord& record = leaves[m];
  if (record.newer < 0) {
    --record.newer;
    return;
  }
  const auto older = static_cast<std::uint16_t>(record.older);
  const auto newer = static_cast<std::uint16_t>(record.newer);
  leaves[newer].older = static_cast<std::int16_t>(older);
  leaves[older].newer = static_cast<std::int16_t>(newer);
  record.newer = -1;
}

// A fresh code while any is left, else the oldest leaf, whose PhraseTable record still
// holds its old prefix and suffix. Its prefix loses a dependent and may become a leaf.
inline Allocation allocateCode(LeafList& leaves, const PhraseTable& phrases,
                               std::int16_t& nextFree) {
  if (nextFree != kNoFreeCode) {
    const auto code = static_cast<std::uint16_t>(nextFree);
    nextFree = leaves[code].older;
    return {code, false};
  }
  const auto code = static_cast<std::uint16_t>(leaves[0].newer);
  const std::int16_t after = leaves[code].newer;
  leaves[static_cast<std::uint16_t>(after)].older = 0;
  leaves[0].newer = after;
  const std::uint16_t prefix = phrases[code].prefix;
  if (++leaves[prefix].newer == 0) addLeaf(leaves, prefix);
  return {code, true};
}

}  // namespace kwendar
