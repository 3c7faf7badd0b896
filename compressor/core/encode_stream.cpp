#include "encode_stream.h"

#include "run_state.h"

namespace kwendar {

std::int16_t encodeStream(ByteRingFiller& source, CodeRingDrainer& sink, PhraseTable& phrases,
                          LeafList& leaves, HashIndex& index, ByteRing& input, CodeRing& codes) {
  resetDictionary(leaves);
  std::int16_t nextFree = kFirstEntryCode;
  clearIndex(index, phrases);

  while (ringEmpty(input) && input.ended == 0) {
    if (source.fill(input) != 0) return StatusReadFirstFailed;
  }
  std::uint32_t cur = kEndCode;
  if (!ringEmpty(input)) {
    cur = input.storage[input.head] + 1U;
    input.head = nextSlot(input, input.head);
  }

  // The positions of both rings are kept in locals over the loop and stored back around the
  // callbacks. Bytes are taken through a pointer up to the end of the run of queued bytes
  // that lies before the ring's end or its tail; codes go in while `codeRoom`, the slots
  // left before the ring is full, is not 0.
  const std::uint8_t* const bytes = input.storage;
  const std::uint8_t* next = bytes + input.head;
  const std::uint8_t* stop = bytes + (input.tail >= input.head ? input.tail : input.last + 1);
  std::uint16_t* const codeSlots = codes.storage;
  const int codeSlotCount = codes.last + 1;
  int codeTail = codes.tail;
  int codeRoom = freeSlots(codes);
  while (cur != kEndCode) {
    std::uint32_t entry;
    if (nextFree == kNoFreeCode) [[likely]] {
      entry = recycleOldestLeaf(leaves, phrases);
      const PhraseRecord old = phrases[entry];
      removeEntry(index, bucketOf(old.prefix, old.suffix), entry);
    } else {
      entry = takeFreeCode(leaves, nextFree);
    }

    std::uint32_t match = cur;
    std::uint32_t suffix;
    std::uint32_t bucket;
    for (;;) {
      if (next == stop) [[unlikely]] {
        std::int16_t head = slotAt(input, next);
        if (head == input.tail) {
          input.head = head;
          while (ringEmpty(input) && input.ended == 0) {
            if (source.fill(input) != 0) return StatusReadFailed;
          }
          head = input.head;
        }
        next = bytes + head;
        stop = bytes + (input.tail >= head ? input.tail : input.last + 1);
        if (next == stop) {  // the end of the input
          suffix = kEndCode;
          bucket = bucketOf(match, suffix);
          break;
        }
      }
      suffix = *next++ + 1U;
      bucket = bucketOf(match, suffix);
      const std::uint32_t found = findEntry(
          index, phrases, bucket,
          recordKey({static_cast<std::uint16_t>(match), static_cast<std::uint16_t>(suffix)}));
      if (found == 0) break;
      match = found;
    }

    addDependent(leaves, static_cast<std::uint16_t>(match));
    addLeaf(leaves, static_cast<std::uint16_t>(entry));
    phrases[entry] = {static_cast<std::uint16_t>(match), static_cast<std::uint16_t>(suffix)};
    insertEntry(index, bucket, entry);

    if (codeRoom == 0) {
      codes.tail = static_cast<std::int16_t>(codeTail);
      while (ringFull(codes)) {
        if (sink.drain(codes) != 0) return StatusCodeWriteFailed;
      }
      codeTail = codes.tail;
      codeRoom = freeSlots(codes);
    }
    codeSlots[codeTail] = static_cast<std::uint16_t>(match);
    codeTail = codeTail + 1 == codeSlotCount ? 0 : codeTail + 1;
    --codeRoom;
    cur = suffix;
  }
  codes.tail = static_cast<std::int16_t>(codeTail);
  input.head = slotAt(input, next);
  return 0;
}

}  // namespace kwendar
