#include "block_io.h"

#include <algorithm>
#include <cstdio>

#include "file_format.h"

namespace kwendar {
namespace {

// Reads `count` bytes into the ring from `from` on; a short read ends the input.
// The count read, or -1.
std::int32_t readIntoRing(BlockIo& io, ByteRing& ring, std::int16_t from, std::int32_t count) {
  const std::int32_t got = io.input.read(ring.storage + from, count);
  if (got < 0) return -1;
  io.run.inputCount += got;
  if (got < count) ring.ended = 1;
  return got;
}

// Packs the codes from `code` to `end` into groups in the block buffer, holding back the last one
// when it has no partner yet. A full block is written only when a further group must go
// in. false when a block write fails.
bool packCodes(BlockIo& io, const std::uint16_t* code, const std::uint16_t* const end) {
  RunState& run = io.run;
  if (code == end) return true;
  std::uint16_t first = run.heldCode;
  if (run.halfPending == 0) first = *code++;
  while (code != end) {
    if (run.blockFill == static_cast<std::int16_t>(kBlockBufferBytes)) {
      run.outputCount += static_cast<std::int32_t>(kBlockBufferBytes);
      const std::int32_t put = io.dos.write(run.outputHandle, io.blockBuffer,
                                            static_cast<std::int32_t>(kBlockBufferBytes));
      if (put != static_cast<std::int32_t>(kBlockBufferBytes)) return false;
      run.blockFill = 0;
    }
    // As many whole groups as the codes and the block have room for, in one go.
    const auto room = (static_cast<int>(kBlockBufferBytes) - run.blockFill) / kGroupBytes;
    const auto groups = static_cast<int>(std::min<std::ptrdiff_t>(room, (end - code + 1) / 2));
    std::uint8_t* group = io.blockBuffer + run.blockFill;
    for (int done = 1; done < groups; ++done) {
      packGroup(group, first, code[0]);
      first = code[1];
      code += 2;
      group += kGroupBytes;
    }
    packGroup(group, first, *code++);
    run.blockFill = static_cast<std::int16_t>(run.blockFill + groups * kGroupBytes);
    if (code == end) {
      run.halfPending = 0;
      return true;
    }
    first = *code++;
  }
  run.heldCode = first;
  run.halfPending = 1;
  return true;
}

}  // namespace

void progressTick(BlockIo& io) {
  RunState& run = io.run;
  if (run.noisy == 0) return;
  io.dos.write(kStandardError, &run.progressDigit, 1);
  run.progressDigit = run.progressDigit == '9' ? '0' : static_cast<char>(run.progressDigit + 1);
}

void reportRun(BlockIo& io) {
  const RunState& run = io.run;
  if (run.noisy != 0) io.dos.writeError("\n");
  if (run.statistics == 0) return;
  // An empty input has no ratio; it is shown as 0.
  const double ratio =
      run.inputCount == 0 ? 0.0 : static_cast<double>(run.outputCount) / run.inputCount;
  char line[96];
  const int length = std::snprintf(line, sizeof line, "Input = %lld, Output = %lld, Ratio = %f\n",
                                   static_cast<long long>(run.inputCount),
                                   static_cast<long long>(run.outputCount), ratio);
  io.dos.writeError(std::string_view(line, static_cast<std::size_t>(length)));
}

std::int16_t fillInputRing(BlockIo& io, ByteRing& ring) {
  progressTick(io);
  const std::int16_t stop = ring.head == 0 ? ring.last : static_cast<std::int16_t>(ring.head - 1);
  if (stop == ring.tail) return 0;
  const std::int16_t end = stop == 0 ? ring.last : static_cast<std::int16_t>(stop - 1);
  if (end >= ring.tail) {
    const std::int32_t got = readIntoRing(io, ring, ring.tail, end - ring.tail + 1);
    if (got < 0) return -1;
    ring.tail = static_cast<std::int16_t>((ring.tail + got) % (ring.last + 1));
    return 0;
  }
  const std::int32_t asked = ring.last - ring.tail + 1;
  const std::int32_t got = readIntoRing(io, ring, ring.tail, asked);
  if (got < 0) return -1;
  ring.tail = static_cast<std::int16_t>((ring.tail + got) % (ring.last + 1));
  if (got < asked) return 0;
  const std::int32_t wrapped = readIntoRing(io, ring, 0, end + 1);
  if (wrapped < 0) return -1;
  ring.tail = static_cast<std::int16_t>(wrapped);
  return 0;
}

std::int16_t drainCodeRing(BlockIo& io, CodeRing& ring) {
  const std::uint16_t* const slots = ring.storage;
  if (ring.head <= ring.tail) {
    if (!packCodes(io, slots + ring.head, slots + ring.tail)) return -1;
  } else if (!packCodes(io, slots + ring.head, slots + ring.last + 1) ||
             !packCodes(io, slots, slots + ring.tail)) {
    return -1;
  }
  ring.head = ring.tail;
  return 0;
}

std::int16_t putCode(BlockIo& io, CodeRing& ring, std::uint16_t code) {
  while (ringFull(ring)) {
    if (drainCodeRing(io, ring) != 0) return -1;
  }
  ring.storage[ring.tail] = code;
  ring.tail = nextSlot(ring, ring.tail);
  return 0;
}

std::int32_t readCode(BlockIo& io) {
  RunState& run = io.run;
  if (run.halfPending != 0) {
    run.halfPending = 0;
    return run.heldCode;
  }
  if (run.inputEnded != 0) return kEndCode;
  if (run.blockFill >= run.blockCount) {
    const std::int32_t got =
        io.input.read(io.blockBuffer, static_cast<std::int32_t>(kBlockBufferBytes));
    if (got < 0) return -1;
    run.blockCount = static_cast<std::int16_t>(got);
    run.inputCount += got;
    if (got == 0) {
      run.inputEnded = 1;
      return kEndCode;
    }
    run.blockFill = 0;
  }
  // One or two bytes left of a group can only be the cut-off end of the data.
  if (run.blockCount - run.blockFill < kGroupBytes) {
    run.inputEnded = 1;
    return kEndCode;
  }
  const std::uint8_t* group = io.blockBuffer + run.blockFill;
  run.blockFill = static_cast<std::int16_t>(run.blockFill + kGroupBytes);
  run.heldCode = secondCode(group);
  run.halfPending = 1;
  return firstCode(group);
}

std::int16_t fillCodeRing(BlockIo& io, CodeRing& ring) {
  progressTick(io);
  RunState& run = io.run;
  const int slots = ring.last + 1;
  std::uint16_t* const storage = ring.storage;
  int tail = ring.tail;
  for (;;) {
    const int free = (ring.head - tail - 1 + slots) % slots;
    if (free == 0) break;
    // Whole groups of the block go in two codes at a time while the ring has room for both
    // before its end; readCode handles everything else the same way, one code at a time.
    const int groups = run.halfPending == 0 && run.inputEnded == 0
                           ? std::min((run.blockCount - run.blockFill) / kGroupBytes,
                                      std::min(free, slots - tail) / 2)
                           : 0;
    if (groups > 0) {
      const std::uint8_t* group = io.blockBuffer + run.blockFill;
      const std::uint8_t* const end = group + groups * kGroupBytes;
      std::uint16_t* to = storage + tail;
      std::uint16_t first = 0;
      std::uint16_t second = 0;
      while (group != end) {
        first = firstCode(group);
        second = secondCode(group);
        group += kGroupBytes;
        to[0] = first;
        to[1] = second;
        to += 2;
        if (first == kEndCode || second == kEndCode) break;
      }
      run.blockFill = static_cast<std::int16_t>(group - io.blockBuffer);
      tail = static_cast<int>(to - storage);
      if (first == kEndCode) {
        // Nothing goes in behind the end code: the second code of its group is held back.
        --tail;
        run.heldCode = second;
        run.halfPending = 1;
      }
      if (tail == slots) tail = 0;
      if (first == kEndCode || second == kEndCode) break;
      continue;
    }
    const std::int32_t code = readCode(io);
    if (code < 0) {
      ring.tail = static_cast<std::int16_t>(tail);
      return -1;
    }
    storage[tail] = static_cast<std::uint16_t>(code);
    tail = tail + 1 == slots ? 0 : tail + 1;
    if (code == kEndCode) break;
  }
  ring.tail = static_cast<std::int16_t>(tail);
  return 0;
}

std::int16_t drainOutputRing(BlockIo& io, ByteRing& ring) {
  if (ringEmpty(ring)) return 0;
  RunState& run = io.run;
  const std::int16_t end = ring.tail == 0 ? ring.last : static_cast<std::int16_t>(ring.tail - 1);
  const auto writeSlots = [&](std::int16_t from, std::int16_t to) {
    const std::int32_t count = to - from + 1;
    if (io.dos.write(run.outputHandle, ring.storage + from, count) != count) return false;
    run.outputCount += count;
    return true;
  };
  if (ring.head <= end) {
    if (!writeSlots(ring.head, end)) return -1;
  } else {
    if (!writeSlots(ring.head, ring.last)) return -1;
    if (!writeSlots(0, end)) return -1;
  }
  ring.head = ring.tail;
  return 0;
}

}  // namespace kwendar
