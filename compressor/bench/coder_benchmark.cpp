// Throughput of the encoder and decoder cores over in-memory rings, per kind of input.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ring_feeders.h"
#include "sample_bytes.h"

namespace {

using namespace kwendar;
using Bytes = std::vector<std::uint8_t>;

// 4 * 1,048,576 = 4,194,304 bytes, the exact length of each kind of input.
constexpr std::size_t kInputBytes = 4 << 20;

// A path that cannot be opened gives an empty vector, since the iterator is at its end at once.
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
    // Words run from word0 to word2999, and a newline follows about one in eight.
    const std::string word = "word" + std::to_string(random() % 3000) + (random() % 8 ? " " : "\n");
    bytes.insert(bytes.end(), word.begin(), word.end());
  }
  // Repeat what there is up to the size, as a larger source tree would.
  for (std::size_t i = 0; bytes.size() < kInputBytes; ++i)
    bytes.push_back(bytes[i]);
  bytes.resize(kInputBytes);
  return bytes;
}

// Runs of 0 to 4999 equal bytes with values 0 to 2; neighbours that draw the same value join into
// a longer run.
Bytes runs() {
  std::mt19937 random(3);
  Bytes bytes;
  while (bytes.size() < kInputBytes)
    bytes.insert(bytes.end(), random() % 5000, random() % 3);
  // The last run may overshoot the size, so it is cut back.
  bytes.resize(kInputBytes);
  return bytes;
}

// The first call builds all three inputs, before the caller's timed loop starts. The kind is not
// checked, so it must be 0 to 2, in the order of kKindNames.
const Bytes& input(int kind) {
  static const Bytes inputs[] = {text(), randomBytes(kInputBytes, 2), runs()};
  return inputs[kind];
}

const char* const kKindNames[] = {"text", "random", "runs"};

void encodeCore(benchmark::State& state) {
  const Bytes& bytes = input(static_cast<int>(state.range(0)));
  CoderTables tables;
  for (auto _ : state)
    benchmark::DoNotOptimize(encodeBytes(bytes, tables).codes.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.SetLabel(kKindNames[state.range(0)]);
}

void decodeCore(benchmark::State& state) {
  const Bytes& bytes = input(static_cast<int>(state.range(0)));
  CoderTables tables;
  // Encoded ahead of the loop, so only decoding is timed.
  const std::vector<std::uint16_t> codes = encodeBytes(bytes, tables).codes;
  for (auto _ : state) {
    benchmark::DoNotOptimize(decodeCodes(codes, tables, kDecoderRings, DecodedBytes::Count).length);
  }
  // Counts decoded bytes, not codes, so the rate compares with the encoder's.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.SetLabel(kKindNames[state.range(0)]);
}

// Both ends of the range are included, giving kinds 0, 1 and 2.
BENCHMARK(encodeCore)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeCore)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
