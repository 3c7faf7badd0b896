// The whole decompression of a file image under the faults the input chooses: reads and
// writes that fail, writes that stop short, reads that give few bytes, memory that cannot be
// had, and the header read ahead as the command line does. Any of them gives a clean status;
// what comes out agrees with what the run without faults gives, as far as both go, and is no
// longer when that run wrote all it decoded (it succeeded, or the data ended early); all of it
// when the run succeeds. A run that succeeds closes its output; the tables are always given
// back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fake_run.h"

namespace {

using namespace kwendar;
using Bytes = std::vector<std::uint8_t>;

// The bytes in front of the file image that choose the run.
struct Choices {
  bool readAhead = false;  // the header is read ahead and its signature found
  bool statistics = false;
  bool noisy = false;
  bool failFlush = false;
  bool refuseStamp = false;          // the output takes no time and date
  int failRead = 0;                  // the call-th read of the input fails (0: none)
  int failWrite = 0;                 // the call-th write of the output fails
  int shortWrite = 0;                // the call-th write of the output puts out only...
  std::int32_t shortWriteBytes = 0;  // ...this many bytes
  std::int32_t readLimit = -1;       // every read of the input gives at most this many bytes
  int failMemory = 0;                // the call-th request for memory gives nothing
};
constexpr std::size_t kChoiceBytes = 7;

Choices choose(const std::uint8_t* data) {
  Choices c;
  c.readAhead = data[0] & 1;
  c.statistics = data[0] & 2;
  c.noisy = data[0] & 4;
  c.failFlush = data[0] & 8;
  c.refuseStamp = data[0] & 16;
  c.failRead = data[1];
  c.failWrite = data[2];
  c.shortWrite = data[3];
  c.shortWriteBytes = data[4] * 8;
  c.readLimit = data[5] == 0 ? -1 : data[5];
  c.failMemory = data[6] & 3;
  return c;
}

struct Outcome {
  std::int16_t status;
  Bytes output;
};

Outcome decompress(const Bytes& image, const Choices& c, bool faults) {
  FakeRun fake(image);
  fake.run.statistics = c.statistics;
  fake.run.noisy = c.noisy;
  fake.outputFile->refuseTimeDate = c.refuseStamp;
  if (c.readAhead) fake.readAhead();
  if (faults) {
    const DosHandle in = fake.run.inputHandle;
    const DosHandle out = fake.run.outputHandle;
    fake.dos.failRead(in, c.failRead);
    fake.dos.limitReads(in, c.readLimit);
    fake.dos.failWrite(out, c.failWrite);
    fake.dos.shortWrite(out, c.shortWrite, c.shortWriteBytes);
    if (c.failFlush) fake.dos.failFlush(out);
    fake.dos.failMemory(c.failMemory);
  }
  const std::int16_t status = fake.decompress();
  switch (status) {
    case 0:
      if (fake.dos.isOpen(fake.run.outputHandle)) std::abort();
      break;
    case StatusInputError:
    case StatusInputTooShort:
    case StatusNotCompressed:
    case StatusNoStorage:
    case StatusCodeReadFailed:
    case StatusFirstByteWriteFailed:
    case StatusByteWriteFailed:
    case StatusInvalidData:
    case StatusDataEndsEarly:
    case StatusFinalWriteFailed:
      if (!fake.dos.isOpen(fake.run.outputHandle)) std::abort();
      break;
    default:
      std::abort();
  }
  fake.endRun();
  if (fake.dos.blocksInUse() != 0) std::abort();
  return {status, fake.output()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kChoiceBytes) return 0;
  Choices choices = choose(data);
  Bytes image(data + kChoiceBytes, data + size);
  // The command line reads ahead only to choose the direction, and decompresses only an
  // input that starts with the signature.
  choices.readAhead = choices.readAhead && image.size() >= 6;
  if (choices.readAhead) {
    image[0] = 6;
    image[1] = 255;
  }
  const Outcome clean = decompress(image, choices, false);
  const Outcome faulted = decompress(image, choices, true);
  const std::size_t common = std::min(faulted.output.size(), clean.output.size());
  if (!std::equal(faulted.output.begin(), faulted.output.begin() + common, clean.output.begin())) {
    std::abort();
  }
  // Damaged data and failed reads lose what the output ring still held; data that ends early
  // loses nothing.
  const bool cleanWroteAll = clean.status == 0 || clean.status == StatusDataEndsEarly;
  if (cleanWroteAll && faulted.output.size() > clean.output.size()) std::abort();
  if (faulted.status == 0 && (clean.status != 0 || faulted.output != clean.output)) std::abort();
  return 0;
}
