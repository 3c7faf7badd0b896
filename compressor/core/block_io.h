// The block layer between the coders' rings and the run's handles: filling and draining
// the rings, packing and unpacking code groups through the block buffer, progress digits and
// the end-of-run report.
#pragma once

#include <cstdint>

#include "dos_handles.h"
#include "rings.h"
#include "run_input.h"
#include "run_memory.h"
#include "run_state.h"

namespace kwendar {

struct BlockIo;

// Encoder input: reads into the free slots of an input ring; a short read sets `ended`.
std::int16_t fillInputRing(BlockIo& io, ByteRing& ring);
// Packs every queued code into the block buffer, writing each full block before it is reused.
std::int16_t drainCodeRing(BlockIo& io, CodeRing& ring);
// Appends a code to the encoder's code ring, draining the ring first while it is full.
std::int16_t putCode(BlockIo& io, CodeRing& ring, std::uint16_t code);
// The next code of the input, 0 at its end, -1 on a read error.
std::int32_t readCode(BlockIo& io);
// Decoder input: queues codes until the ring is full or a 0 has been queued.
std::int16_t fillCodeRing(BlockIo& io, CodeRing& ring);
// Writes every queued byte of an output ring.
std::int16_t drainOutputRing(BlockIo& io, ByteRing& ring);

// With /n: writes the next progress digit to standard error.
void progressTick(BlockIo& io);
// At the end of a successful run: ends the progress digits, and with /s writes the
// statistics line.
void reportRun(BlockIo& io);

// The steps above as the coder cores call them.
struct BlockIo final : ByteRingFiller, CodeRingDrainer, CodeRingFiller, ByteRingDrainer {
  BlockIo(RunState& state, DosHandles& handles, RunInput& source, std::uint8_t* block)
      : run(state), dos(handles), input(source), blockBuffer(block) {}

  std::int16_t fill(ByteRing& ring) override { return fillInputRing(*this, ring); }
  std::int16_t drain(CodeRing& ring) override { return drainCodeRing(*this, ring); }
  std::int16_t fill(CodeRing& ring) override { return fillCodeRing(*this, ring); }
  std::int16_t drain(ByteRing& ring) override { return drainOutputRing(*this, ring); }

  RunState& run;
  DosHandles& dos;
  RunInput& input;
  std::uint8_t* const blockBuffer;  // kBlockBufferBytes
};

}  // namespace kwendar
