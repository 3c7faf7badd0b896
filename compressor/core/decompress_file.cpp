// Data that ends before its end code was cut short: what it holds is written out all the
// same, and the run fails.
#include "decompress_file.h"

#include "block_io.h"
#include "decode_stream.h"
#include "file_format.h"
#include "file_stamp.h"
#include "run_failure.h"

namespace kwendar {
namespace {

FileStamp stampAt(const std::uint8_t* bytes) {
  FileStamp stamp;
  stamp.time = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
  stamp.date = static_cast<std::uint16_t>(bytes[2] | bytes[3] << 8);
  return stamp;
}

}  // namespace

std::int16_t decompressFile(RunState& run, RunMemory& memory, RunInput& input, DosHandles& dos) {
  const DosHandle stampHandle = duplicateHandle(dos, run.outputHandle);
  run.halfPending = 0;
  ByteRing output{memory.byteRingStorage(), kDecoderOutputLast, 0, 0, 0};
  CodeRing codes{memory.codeRingStorage(), kDecoderCodeLast, 0, 0};

  std::uint8_t* const block = memory.blockBuffer();
  const std::int32_t got = input.read(block, static_cast<std::int32_t>(kBlockBufferBytes));
  if (got < 0) {
    writeFailure(dos, "input error\n", dos.failureReason());
    return StatusInputError;
  }
  run.blockCount = static_cast<std::int16_t>(got);
  run.inputCount = got;
  run.outputCount = 0;
  if (got < kHeaderBytes) {
    dos.writeError("input file must be at least 6 bytes long\n");
    return StatusInputTooShort;
  }
  if (block[0] != kSignature0 || block[1] != kSignature1) {
    dos.writeError("This file was not encoded by KWENDAR\n");
    return StatusNotCompressed;
  }
  const FileStamp stamp = stampAt(block + 2);
  run.blockFill = kHeaderBytes;

  if (!memory.obtainDecoderTables()) {
    dos.writeError("Storage allocation failed\n");
    return StatusNoStorage;
  }

  BlockIo io(run, dos, input, block);
  const std::int16_t status = decodeStream(io, io, memory.leaves(), memory.window(), output, codes);
  if (status != 0) return failRun(dos, status);

  if (drainOutputRing(io, output) != 0 || dos.flush(run.outputHandle) != 0) {
    return failRun(dos, StatusFinalWriteFailed);
  }
  // The block reader marks the end of the input only when it gave the end code for it: the
  // real end code stops the reading before.
  if (run.inputEnded != 0) return failRun(dos, StatusDataEndsEarly);
  dos.close(run.outputHandle);
  applyFileStamp(dos, stampHandle, stamp);
  reportRun(io);
  return 0;
}

}  // namespace kwendar
