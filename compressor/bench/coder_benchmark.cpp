// Throughput of the encoder and decoder cores over in-memory rings, per kind of input.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "decode_stream.h"
#include "encode_stream.h"

namespace {

using namespace kwendar;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kInputBytes = 4 << 20;

Bytes fileOrEmpty(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Source text: the system's C headers when present, else generated words.
Bytes text() {
  Bytes bytes;
  for (const char* path :
       {"/usr/include/stdio.h", "/usr/include/stdlib.h", "/usr/include/string.h",
        "/usr/include/unistd.h", "/usr/include/math.h", "/usr/include/signal.h"}) {
    const Bytes file = fileOrEmpty(path);
    bytes.insert(bytes.end(), file.begin(), file.end());
  }
  std::mt19937 random(1);
  while (bytes.size() < kInputBytes) {
    const std::string word = "word" + std::to_string(random() % 3000) + (random() % 8 ? " " : "\n");
    bytes.insert(bytes.end(), word.begin(), word.end());
  }
  // Repeat what there is up to the size, as a larger source tree would.
  for (std::size_t i = 0; bytes.size() < kInputBytes; ++i)
    bytes.push_back(bytes[i]);
  bytes.resize(kInputBytes);
  return bytes;
}

Bytes randomBytes() {
  std::mt19937 random(2);
  Bytes bytes(kInputBytes);
  for (auto& byte : bytes)
    byte = static_cast<std::uint8_t>(random());
  return bytes;
}

Bytes runs() {
  std::mt19937 random(3);
  Bytes bytes;
  while (bytes.size() < kInputBytes)
    bytes.insert(bytes.end(), random() % 5000, random() % 3);
  bytes.resize(kInputBytes);
  return bytes;
}

const Bytes& input(int kind) {
  static const Bytes inputs[] = {text(), randomBytes(), runs()};
  return inputs[kind];
}

const char* const kKindNames[] = {"text", "random", "runs"};

struct Tables {
  std::unique_ptr<PhraseTable> phrases = std::make_unique<PhraseTable>();
  std::unique_ptr<LeafList> leaves = std::make_unique<LeafList>();
  std::unique_ptr<HashIndex> index = std::make_unique<HashIndex>();
};

struct ByteSource {
  const Bytes* bytes;
  std::size_t position;
};

std::int16_t fillBytes(void* context, ByteRing& ring) {
  auto& source = *static_cast<ByteSource*>(context);
  const int slots = ring.last + 1;
  const int free = (ring.head - ring.tail - 1 + slots) % slots;
  const int room = std::min(free, slots - ring.tail);
  const std::size_t given =
      std::min<std::size_t>(source.bytes->size() - source.position, static_cast<std::size_t>(room));
  std::memcpy(ring.storage + ring.tail, source.bytes->data() + source.position, given);
  source.position += given;
  ring.tail = static_cast<std::int16_t>((ring.tail + static_cast<int>(given)) % slots);
  if (source.position == source.bytes->size()) ring.ended = 1;
  return 0;
}

std::int16_t collectCodes(void* context, CodeRing& ring) {
  auto& codes = *static_cast<std::vector<std::uint16_t>*>(context);
  for (; ring.head != ring.tail; ring.head = nextSlot(ring, ring.head)) {
    codes.push_back(ring.storage[ring.head]);
  }
  return 0;
}

struct CodeSource {
  const std::vector<std::uint16_t>* codes;
  std::size_t position;
};

std::int16_t fillCodes(void* context, CodeRing& ring) {
  auto& source = *static_cast<CodeSource*>(context);
  while (!ringFull(ring)) {
    const std::uint16_t code =
        source.position < source.codes->size() ? (*source.codes)[source.position++] : 0;
    ring.storage[ring.tail] = code;
    ring.tail = nextSlot(ring, ring.tail);
    if (code == 0) break;
  }
  return 0;
}

std::int16_t discardBytes(void*, ByteRing& ring) {
  benchmark::DoNotOptimize(ring.storage[ring.head]);
  ring.head = ring.tail;
  return 0;
}

std::vector<std::uint16_t> encode(const Bytes& bytes, Tables& tables) {
  std::vector<std::uint8_t> byteStorage(2049);
  std::vector<std::uint16_t> codeStorage(1025);
  ByteRing in{byteStorage.data(), 2048, 0, 0, 0};
  CodeRing out{codeStorage.data(), 1024, 0, 0};
  ByteSource source{&bytes, 0};
  std::vector<std::uint16_t> codes;
  codes.reserve(bytes.size());
  encodeStream({fillBytes, &source}, {collectCodes, &codes}, *tables.phrases, *tables.leaves,
               *tables.index, in, out);
  collectCodes(&codes, out);
  return codes;
}

void encodeCore(benchmark::State& state) {
  const Bytes& bytes = input(static_cast<int>(state.range(0)));
  Tables tables;
  for (auto _ : state)
    benchmark::DoNotOptimize(encode(bytes, tables).size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.SetLabel(kKindNames[state.range(0)]);
}

void decodeCore(benchmark::State& state) {
  const Bytes& bytes = input(static_cast<int>(state.range(0)));
  Tables tables;
  const std::vector<std::uint16_t> codes = encode(bytes, tables);
  std::vector<std::uint8_t> byteStorage(2048);
  std::vector<std::uint16_t> codeStorage(1024);
  for (auto _ : state) {
    ByteRing out{byteStorage.data(), 2047, 0, 0, 0};
    CodeRing in{codeStorage.data(), 1023, 0, 0};
    CodeSource source{&codes, 0};
    benchmark::DoNotOptimize(decodeStream({fillCodes, &source}, {discardBytes, nullptr},
                                          *tables.phrases, *tables.leaves, out, in));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.SetLabel(kKindNames[state.range(0)]);
}

BENCHMARK(encodeCore)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeCore)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
