#include "compress_file.h"

#include "block_io.h"
#include "encode_stream.h"
#include "file_format.h"
#include "file_stamp.h"
#include "run_failure.h"

namespace kwendar {

std::int16_t compressFile(RunState& run, RunMemory& memory, RunInput& input, DosHandles& dos) {
  if (!memory.obtainEncoderTables()) {
    dos.writeError("Storage allocation failed\n");
    return StatusNoStorage;
  }
  run.outputCount = 0;
  run.inputCount = 0;

  // A stamp DOS refuses is left as zero words, which no restored file will take.
  FileStamp stamp;
  readFileStamp(dos, run.inputHandle, stamp);
  std::uint8_t* header = memory.blockBuffer();
  header[0] = kSignature0;
  header[1] = kSignature1;
  header[2] = static_cast<std::uint8_t>(stamp.time & 255);
  header[3] = static_cast<std::uint8_t>(stamp.time >> 8);
  header[4] = static_cast<std::uint8_t>(stamp.date & 255);
  header[5] = static_cast<std::uint8_t>(stamp.date >> 8);

  const DosHandle stampHandle = duplicateHandle(dos, run.outputHandle);
  run.blockFill = kHeaderBytes;
  run.halfPending = 0;

  CodeRing codes{memory.codeRingStorage(), kEncoderCodeLast, 0, 0};
  ByteRing bytes{memory.byteRingStorage(), kEncoderInputLast, 0, 0, 0};

  BlockIo io(run, dos, input, memory.blockBuffer());
  const std::int16_t status =
      encodeStream(io, io, memory.phrases(), memory.leaves(), memory.index(), bytes, codes);
  if (status != 0) return failRun(dos, status);

  // The first 0 ends the data; the second completes the last group when it is half full,
  // and is otherwise held back and never written.
  if (putCode(io, codes, kEndCode) != 0 || putCode(io, codes, kEndCode) != 0 ||
      drainCodeRing(io, codes) != 0) {
    return failRun(dos, StatusFinalWriteFailed);
  }
  const std::int32_t written = dos.write(run.outputHandle, memory.blockBuffer(), run.blockFill);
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
