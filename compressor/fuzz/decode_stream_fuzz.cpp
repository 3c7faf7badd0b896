// The decoder core on any code stream: it ends with 0 or StatusInvalidData, never reads or
// writes outside its tables and rings, and never loops without end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "decode_stream.h"
#include "run_state.h"

namespace {

using namespace kwendar;

struct Source {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t position;
};

// Two bytes make a code; 13 bits, so codes beyond 4095 come too. The end of the data is 0.
std::int16_t fillCodes(void* context, CodeRing& ring) {
  auto& source = *static_cast<Source*>(context);
  while (!ringFull(ring)) {
    std::uint16_t code = 0;
    if (source.position + 2 <= source.size) {
      code = static_cast<std::uint16_t>(
          (source.data[source.position] | source.data[source.position + 1] << 8) & 0x1FFF);
      source.position += 2;
    }
    ring.storage[ring.tail] = code;
    ring.tail = nextSlot(ring, ring.tail);
    if (code == 0) break;
  }
  return 0;
}

std::int16_t drainBytes(void* context, ByteRing& ring) {
  *static_cast<std::size_t*>(context) +=
      static_cast<std::size_t>((ring.tail - ring.head + ring.last + 1) % (ring.last + 1));
  ring.head = ring.tail;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks the ring sizes, so that wrapping and draining are reached.
  const std::int16_t outputLast = data[0] & 1 ? 2047 : static_cast<std::int16_t>(1 + data[0] % 61);
  const std::int16_t codeLast = data[0] & 2 ? 1023 : static_cast<std::int16_t>(1 + data[0] % 7);
  auto phrases = std::make_unique<PhraseTable>();
  auto leaves = std::make_unique<LeafList>();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(outputLast) + 1);
  std::vector<std::uint16_t> codes(static_cast<std::size_t>(codeLast) + 1);
  ByteRing output{bytes.data(), outputLast, 0, 0, 0};
  CodeRing input{codes.data(), codeLast, 0, 0};
  Source source{data + 1, size - 1, 0};
  std::size_t written = 0;
  const std::int16_t status =
      decodeStream({fillCodes, &source}, {drainBytes, &written}, *phrases, *leaves, output, input);
  if (status != 0 && status != StatusInvalidData) std::abort();
  if (status == 0 && output.ended == 0) std::abort();
  return 0;
}
