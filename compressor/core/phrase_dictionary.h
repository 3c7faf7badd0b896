// The phrase dictionary that the encoder and the decoder build by the same steps. Codes
// 1..256 are the byte values; entries 257..4095 each extend a phrase by one byte. Once
// every entry code is in use, a new entry takes the code of the oldest leaf, the entry that
// has gone longest without any other entry extending it.
#pragma once

#include <array>
#include <cstdint>

#include "file_format.h"

namespace kwendar {

inline constexpr int kCodeCount = 1 << kCodeBits;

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

// `ifTrue` or `ifFalse`, chosen without a branch: where the choice follows no pattern, a
// mispredicted branch costs more than the arithmetic.
inline std::uint16_t choose(bool condition, std::uint16_t ifTrue, std::uint16_t ifFalse) {
  const auto mask = static_cast<std::uint16_t>(-static_cast<int>(condition));
  return static_cast<std::uint16_t>(ifFalse ^ ((ifTrue ^ ifFalse) & mask));
}

// Puts x at the newest end of the leaf list.
inline void addLeaf(LeafList& leaves, std::uint16_t x) {
  const std::int16_t newest = leaves[0].older;
  leaves[x].older = newest;
  leaves[static_cast<std::uint16_t>(newest)].newer = static_cast<std::int16_t>(x);
  leaves[0].older = static_cast<std::int16_t>(x);
  leaves[x].newer = 0;
}

// Records that one more entry has m as its prefix; a leaf leaves the list. Whether m is a
// leaf hardly follows a pattern, so both cases make the same stores: for an m that is not a
// leaf they write m's own fields back unchanged.
inline void addDependent(LeafList& leaves, std::uint16_t m) {
  const LeafRecord record = leaves[m];
  const bool leaf = record.newer >= 0;
  const auto older = static_cast<std::uint16_t>(record.older);
  const auto newer = static_cast<std::uint16_t>(record.newer);
  leaves[choose(leaf, newer, m)].older = record.older;
  leaves[choose(leaf, older, m)].newer = record.newer;
  leaves[m].newer = static_cast<std::int16_t>(choose(leaf, 0xFFFF, newer - 1U));
}

// Takes the next fresh code off the free list.
inline std::uint16_t takeFreeCode(const LeafList& leaves, std::int16_t& nextFree) {
  const auto code = static_cast<std::uint16_t>(nextFree);
  nextFree = leaves[code].older;
  return code;
}

// Takes the oldest leaf off the list, whose record in `phrases` (indexed by code, with a
// `prefix`) still holds its old prefix. Its prefix loses a dependent and may become a leaf.
template <class Phrases>
inline std::uint16_t recycleOldestLeaf(LeafList& leaves, const Phrases& phrases) {
  const auto code = static_cast<std::uint16_t>(leaves[0].newer);
  const std::int16_t after = leaves[code].newer;
  leaves[static_cast<std::uint16_t>(after)].older = 0;
  leaves[0].newer = after;
  // The prefix loses a dependent. Without a branch again: the prefix's `older` means nothing
  // unless it becomes a leaf, and its `newer` is written back when it does not.
  const std::uint16_t prefix = phrases[code].prefix;
  const auto dependents = static_cast<std::int16_t>(leaves[prefix].newer + 1);
  const bool becomesLeaf = dependents == 0;
  const std::int16_t newest = leaves[0].older;
  leaves[prefix].older = newest;
  leaves[prefix].newer = dependents;
  const auto newestCode = static_cast<std::uint16_t>(newest);
  const auto count = static_cast<std::uint16_t>(dependents);
  leaves[choose(becomesLeaf, newestCode, prefix)].newer =
      static_cast<std::int16_t>(choose(becomesLeaf, prefix, count));
  leaves[0].older = static_cast<std::int16_t>(choose(becomesLeaf, prefix, newestCode));
  return code;
}

// A fresh code while any is left, else the oldest leaf.
template <class Phrases>
inline Allocation allocateCode(LeafList& leaves, const Phrases& phrases, std::int16_t& nextFree) {
  if (nextFree != kNoFreeCode) return {takeFreeCode(leaves, nextFree), false};
  return {recycleOldestLeaf(leaves, phrases), true};
}

}  // namespace kwendar
