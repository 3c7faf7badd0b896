// The decompression run: header check, decoder core, last output, stamp and report.
// Data that ends before its end code was cut short: what it holds is written out all the
// same, and the run fails.

#include "block_io.h"
#include "code_groups.h"
#include "decode_stream.h"
#include "run_failure.h"
#include "run_state.h"
#include "run_tables.h"

namespace kwendar {
namespace {

FileStamp stampAt(const std::uint8_t* bytes) {
  FileStamp stamp;
  stamp.time = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
  stamp.date = static_cast<std::uint16_t>(bytes[2] | bytes[3] << 8);
  return stamp;
}

}  // namespace

std::int16_t decompressFile(RunState& run, DosHandles& dos) {
  const DosHandle stampHandle = duplicateHandle(dos, run.outputHandle);
  run.halfPending = 0;
  ByteRing output{run.byteRingStorage, kDecoderOutputLast, 0, 0, 0};
  CodeRing codes{run.codeRingStorage, kDecoderCodeLast, 0, 0};

  const std::int32_t got =
      dos.read(run.inputHandle, run.blockBuffer, static_cast<std::int32_t>(kBlockBufferBytes));
  if (got < 0) {
    writeFailure(dos, "input error\n", dos.failureReason());
    return StatusInputError;
  }
  run.blockCount = static_cast<std::int16_t>(got);
  run.inputCount = run.preReadCount + got;
  run.outputCount = 0;

  FileStamp stamp;
  if (run.preReadCount != 0) {
    // The command line has read the header ahead and tested its signature.
    stamp = stampAt(run.preReadBytes + 2);
  } else {
    if (got < kHeaderBytes) {
      dos.writeError("input file must be at least 6 bytes long\n");
      return StatusInputTooShort;
    }
    if (run.blockBuffer[0] != kSignature0 || run.blockBuffer[1] != kSignature1) {
      dos.writeError("This file was not encoded by KWENDAR\n");
      return StatusNotCompressed;
    }
    stamp = stampAt(run.blockBuffer + 2);
  }
  run.blockFill = static_cast<std::int16_t>(kHeaderBytes - run.preReadCount);

  RunTable<LeafList> leaves(dos);
  RunTable<PhraseTable> phrases(dos);
  RunTable<PhraseWindow> window(dos);
  if (!leaves.obtained() || !phrases.obtained() || !window.obtained()) {
    dos.writeError("Storage allocation failed\n");
    return StatusNoStorage;
  }

  BlockIo io{run, dos};
  const std::int16_t status = decodeStream(ringCallback<CodeRing, fillCodeRing>(io),
                                           ringCallback<ByteRing, drainOutputRing>(io), *phrases,
                                           *leaves, *window, output, codes);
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
