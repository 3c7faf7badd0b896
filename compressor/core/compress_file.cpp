// The compression run: header, encoder core, end codes, last block, stamp and report.
#include <cstring>

#include "block_io.h"
#include "code_groups.h"
#include "encode_stream.h"
#include "run_failure.h"
#include "run_state.h"
#include "run_tables.h"

namespace kwendar {

std::int16_t compressFile(RunState& run, DosHandles& dos) {
  RunTable<PhraseTable> phrases(dos);
  RunTable<LeafList> leaves(dos);
  RunTable<HashIndex> index(dos);
  if (!phrases.obtained() || !leaves.obtained() || !index.obtained()) {
    dos.writeError("Storage allocation failed\n");
    return StatusNoStorage;
  }
  run.outputCount = 0;
  run.inputCount = run.preReadCount;

  // A stamp DOS refuses is left as zero words, which no restored file will take.
  FileStamp stamp;
  readFileStamp(dos, run.inputHandle, stamp);
  std::uint8_t* header = run.blockBuffer;
  header[0] = kSignature0;
  header[1] = kSignature1;
  header[2] = static_cast<std::uint8_t>(stamp.time & 255);
  header[3] = static_cast<std::uint8_t>(stamp.time >> 8);
  header[4] = static_cast<std::uint8_t>(stamp.date & 255);
  header[5] = static_cast<std::uint8_t>(stamp.date >> 8);

  const DosHandle stampHandle = duplicateHandle(dos, run.outputHandle);
  run.blockFill = kHeaderBytes;
  run.halfPending = 0;

  CodeRing codes{run.codeRingStorage, kEncoderCodeLast, 0, 0};
  ByteRing input{run.byteRingStorage, kEncoderInputLast, 0, run.preReadCount, 0};
  if (run.preReadCount != 0) std::memcpy(run.byteRingStorage, run.preReadBytes, kPreReadBytes);

  BlockIo io{run, dos};
  const std::int16_t status = encodeStream(ringCallback<ByteRing, fillInputRing>(io),
                                           ringCallback<CodeRing, drainCodeRing>(io), *phrases,
                                           *leaves, *index, input, codes);
  if (status != 0) return failRun(dos, status);

  // The first 0 ends the data; the second completes the last group when it is half full,
  // and is otherwise held back and never written.
  if (putCode(io, codes, kEndCode) != 0 || putCode(io, codes, kEndCode) != 0 ||
      drainCodeRing(io, codes) != 0) {
    return failRun(dos, StatusFinalWriteFailed);
  }
  const std::int32_t written = dos.write(run.outputHandle, run.blockBuffer, run.blockFill);
  if (written != run.blockFill || dos.flush(run.outputHandle) != 0) {
    return failRun(dos, StatusLastBlockShort);
  }
  run.outputCount += written;

  dos.close(run.outputHandle);
  applyFileStamp(dos, stampHandle, stamp);
  reportRun(io);
  return 0;
}

}  // namespace kwendar
