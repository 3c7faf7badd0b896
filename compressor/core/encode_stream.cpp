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
      // An entry with the end of the input for its suffix is the last one: it is never
      // recycled, and every other suffix is a byte code.
      const PhraseRecord old = phrases[entry];
      if (old.prefix < kFirstEntryCode) {
        index.byteChildren[byteChildSlot(old.prefix, old.suffix - 1U)] = 0;
      } else {
        removeEntry(index, bucketOf(old.prefix, old.suffix), entry);
      }
    } else {
      entry = takeFreeCode(leaves, nextFree);
    }

    std::uint32_t match = cur;
    std::uint32_t suffix;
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
          break;
        }
      }
      const std::uint32_t byte = *next++;
      suffix = byte + 1U;
      const std::uint32_t found = match < kFirstEntryCode
                                      ? index.byteChildren[byteChildSlot(match, byte)]
                                      : findEntry(index, phrases, bucketOf(match, suffix),
                                                  recordKey({static_cast<std::uint16_t>(match),
                                                             static_cast<std::uint16_t>(suffix)}));
      if (found == 0) break;
      match = found;
    }

    addDependent(leaves, static_cast<std::uint16_t>(match));
    addLeaf(leaves, static_cast<std::uint16_t>(entry));
    phrases[entry] = {static_cast<std::uint16_t>(match), static_cast<std::uint16_t>(suffix)};
    // The entry made at the end of the input is never looked up: the run ends with it.
    if (match >= kFirstEntryCode) {
      insertEntry(index, bucketOf(match, suffix), entry);
    } else if (suffix != kEndCode) {
      index.byteChildren[byteChildSlot(match, suffix - 1U)] = static_cast<std::uint16_t>(entry);
    }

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
