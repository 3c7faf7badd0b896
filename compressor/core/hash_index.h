// The encoder's index of dictionary entries by prefix and suffix, for constant-time
// look-ups: chains of entries per bucket, linked both ways so that a recycled entry leaves
// its chain in a few stores. With four buckets per entry code most chains hold at most one
// entry. A look-up tests the first entry of the chain with one branch, which fails only at
// the end of a phrase (an empty chain compares the sentinel record 0) or on a collision.
// The first look-up of every phrase, from a byte code, needs no hashing: entries whose
// prefix is a byte code are kept in a table indexed by that code and the byte.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "phrase_dictionary.h"

namespace kwendar {

// Four buckets per entry code: a prefix code fills the top kCodeBits of a bucket number.
inline constexpr int kBucketBits = kCodeBits + 2;
inline constexpr std::uint32_t kBucketCount = 1U << kBucketBits;

// next: the entry after this one in its bucket's chain, 0 at the end; previous: the entry
// before it, or kChainStart when it is the first. Two records belong to no entry and take
// the writes aimed at the neighbours a chain's ends do not have: record kChainStart those
// at the one before the first, record 0 those at the one after the last, so that record
// 0's `next` stays 0.
struct ChainLinks {
  std::uint16_t next;
  std::uint16_t previous;
};
inline constexpr std::uint16_t kChainStart = kCodeCount;

// A row of 256 entries for each byte code (row 0 unused): 128 KB.
inline constexpr std::uint32_t kByteChildCount = kFirstEntryCode << 8;

struct HashIndex {
  // 0: the chain is empty. One more than the buckets: the last takes the writes aimed at
  // the head of a chain that a removal does not change.
  std::array<std::uint16_t, kBucketCount + 1> bucketHead;
  std::array<ChainLinks, kCodeCount + 1> links;  // indexed by code
  // At byteChildSlot(prefix, byte), the entry that extends a byte code by the byte, or 0.
  std::array<std::uint16_t, kByteChildCount> byteChildren;
};

inline std::uint32_t byteChildSlot(std::uint32_t byteCode, std::uint32_t byte) {
  return byteCode << 8 | byte;
}

// Spreads the suffixes over the buckets; indexed by byte code, or 0 for the end of input.
// Multiplicative hashing: the top kBucketBits of the index times 2^32 divided by the golden
// ratio, which puts consecutive indices far apart and evenly over the buckets.
inline constexpr std::uint32_t kGoldenRatioFraction = 2654435761U;
inline constexpr std::array<std::uint16_t, kFirstEntryCode> HashMixTable = [] {
  std::array<std::uint16_t, kFirstEntryCode> table{};
  for (std::uint32_t index = 0; index < table.size(); ++index)
    table[index] = static_cast<std::uint16_t>((index * kGoldenRatioFraction) >> (32 - kBucketBits));
  return table;
}();

// The bucket of the pair (prefix, suffix): the prefix's code bits shifted to the top of the
// bucket number, mixed with the suffix's value. The mixing value does not depend on the
// prefix, so a chain of look-ups waits only for the shift and the exclusive or.
inline std::uint32_t bucketOf(std::uint32_t prefix, std::uint32_t suffix) {
  return prefix << (kBucketBits - kCodeBits) ^ HashMixTable[suffix];
}

// prefix and suffix as one word, in the layout of a PhraseRecord.
inline std::uint32_t recordKey(const PhraseRecord& record) {
  std::uint32_t key;
  std::memcpy(&key, &record, sizeof key);
  return key;
}

// Empties every chain and the table of byte codes' entries. Record 0 of `phrases`, which is no
// entry, gets a prefix of 0, which no look-up asks for: the look-up in an empty chain compares it
// and finds nothing.
inline void clearIndex(HashIndex& index, PhraseTable& phrases) {
  index.bucketHead.fill(0);
  index.byteChildren.fill(0);
  index.links[0].next = 0;
  phrases[0] = {0, 0};
}

// The entry whose record is `wanted` in `bucket`, or 0.
inline std::uint32_t findEntry(const HashIndex& index, const PhraseTable& phrases,
                               std::uint32_t bucket, std::uint32_t wanted) {
  std::uint32_t candidate = index.bucketHead[bucket];
  if (recordKey(phrases[candidate]) == wanted) return candidate;
  for (candidate = index.links[candidate].next; candidate != 0;
       candidate = index.links[candidate].next) {
    if (recordKey(phrases[candidate]) == wanted) return candidate;
  }
  return 0;
}

// Puts `entry` first in the chain of `bucket`.
inline void insertEntry(HashIndex& index, std::uint32_t bucket, std::uint32_t entry) {
  const std::uint16_t first = index.bucketHead[bucket];
  index.links[entry] = {first, kChainStart};
  index.links[first].previous = static_cast<std::uint16_t>(entry);
  index.bucketHead[bucket] = static_cast<std::uint16_t>(entry);
}

// Takes `entry` out of the chain of `bucket`, with the same stores wherever it stands.
inline void removeEntry(HashIndex& index, std::uint32_t bucket, std::uint32_t entry) {
  const ChainLinks links = index.links[entry];
  const bool first = links.previous == kChainStart;
  index.bucketHead[choose(first, static_cast<std::uint16_t>(bucket), kBucketCount)] = links.next;
  index.links[links.previous].next = links.next;
  index.links[links.next].previous = links.previous;
}

}  // namespace kwendar
