#include "encode_stream.h"

#include <cstring>

#include "run_state.h"

namespace kwendar {
namespace {

// Takes a recycled entry out of its bucket's chain.
void unlinkEntry(HashIndex& index, std::uint16_t bucket, std::uint16_t entry) {
  if (index[bucket].bucketHead == entry) {
    index[bucket].bucketHead = index[entry].chainNext;
    return;
  }
  std::uint16_t before = index[bucket].bucketHead;
  while (index[before].chainNext != entry)
    before = index[before].chainNext;
  index[before].chainNext = index[entry].chainNext;
}

// prefix and suffix as one word, in the layout of a PhraseRecord.
std::uint32_t recordKey(const PhraseRecord& record) {
  std::uint32_t key;
  std::memcpy(&key, &record, sizeof key);
  return key;
}

std::uint32_t pairKey(std::uint16_t prefix, std::uint16_t suffix) {
  return recordKey(PhraseRecord{prefix, suffix});
}

// The entry (prefix, suffix) of `wanted` in its bucket, or 0. A found entry moves to the
// front of its chain: phrases that were just extended tend to be extended again soon.
std::uint16_t findEntry(HashIndex& index, const PhraseTable& phrases, std::uint16_t bucket,
                        std::uint32_t wanted) {
  std::uint16_t candidate = index[bucket].bucketHead;
  if (candidate == 0 || recordKey(phrases[candidate]) == wanted) return candidate;
  std::uint16_t before;
  do {
    before = candidate;
    candidate = index[candidate].chainNext;
  } while (candidate != 0 && recordKey(phrases[candidate]) != wanted);
  if (candidate != 0) {
    index[before].chainNext = index[candidate].chainNext;
    index[candidate].chainNext = index[bucket].bucketHead;
    index[bucket].bucketHead = candidate;
  }
  return candidate;
}

}  // namespace

std::int16_t encodeStream(ByteRingCallback fill, CodeRingCallback drain, PhraseTable& phrases,
                          LeafList& leaves, HashIndex& index, ByteRing& input, CodeRing& codes) {
  resetDictionary(leaves);
  std::int16_t nextFree = kFirstEntryCode;
  for (HashRecord& record : index)
    record.bucketHead = 0;

  while (ringEmpty(input) && input.ended == 0) {
    if (fill(input) != 0) return StatusReadFirstFailed;
  }
  std::uint16_t cur = kEndCode;
  if (!ringEmpty(input)) {
    cur = static_cast<std::uint16_t>(input.storage[input.head] + 1);
    input.head = nextSlot(input, input.head);
  }

  // The positions of both rings are kept in locals over the loop and stored back around the
  // callbacks. Bytes are taken through a pointer up to the end of the run of queued bytes
  // that lies before the ring's end or its tail.
  const std::uint8_t* const bytes = input.storage;
  const std::uint8_t* next = bytes + input.head;
  const std::uint8_t* stop = bytes + (input.tail >= input.head ? input.tail : input.last + 1);
  std::uint16_t* const codeSlots = codes.storage;
  const std::int16_t codeLast = codes.last;
  std::int16_t codeTail = codes.tail;
  while (cur != kEndCode) {
    const Allocation allocation = allocateCode(leaves, phrases, nextFree);
    const std::uint16_t entry = allocation.code;
    if (allocation.recycled && phrases[entry].suffix != 0) {
      unlinkEntry(index, bucketOf(phrases[entry].prefix, phrases[entry].suffix), entry);
    }

    std::uint16_t match = cur;
    std::uint16_t suffix;
    std::uint16_t bucket;
    for (;;) {
      if (next == stop) {
        auto head = static_cast<std::int16_t>(next - bytes);
        if (head == input.last + 1) head = 0;
        if (head == input.tail) {
          input.head = head;
          while (ringEmpty(input) && input.ended == 0) {
            if (fill(input) != 0) return StatusReadFailed;
          }
          head = input.head;
        }
        next = bytes + head;
        stop = bytes + (input.tail >= head ? input.tail : input.last + 1);
      }
      if (next == stop) {
        suffix = kEndCode;
      } else {
        suffix = static_cast<std::uint16_t>(*next++ + 1);
      }
      bucket = bucketOf(match, suffix);
      // A leaf is the prefix of no entry, so there is nothing to look up.
      if (leaves[match].newer >= 0) break;
      const std::uint16_t found = findEntry(index, phrases, bucket, pairKey(match, suffix));
      if (found == 0) break;
      match = found;
    }

    addDependent(leaves, match);
    addLeaf(leaves, entry);
    phrases[entry] = PhraseRecord{match, suffix};
    index[entry].chainNext = index[bucket].bucketHead;
    index[bucket].bucketHead = entry;

    const std::int16_t afterTail =
        codeTail == codeLast ? 0 : static_cast<std::int16_t>(codeTail + 1);
    if (afterTail == codes.head) {
      codes.tail = codeTail;
      while (ringFull(codes)) {
        if (drain(codes) != 0) return StatusCodeWriteFailed;
      }
      codeTail = codes.tail;
    }
    codeSlots[codeTail] = match;
    codeTail = codeTail == codeLast ? 0 : static_cast<std::int16_t>(codeTail + 1);
    cur = suffix;
  }
  codes.tail = codeTail;
  auto head = static_cast<std::int16_t>(next - bytes);
  if (head == input.last + 1) head = 0;
  input.head = head;
  return 0;
}

}  // namespace kwendar
