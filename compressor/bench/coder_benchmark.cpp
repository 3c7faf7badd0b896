// Throughput of the encoder and decoder cores over in-memory rings, per kind of input, and of
// the recycling of leaves alone. With KWENDAR_BENCH_CORPUS naming a file, that file is a
// fourth kind of input, read whole.
#include <benchmark/benchmark.h>

#include <cstdlib>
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

const char* corpusPath() {
  return std::getenv("KWENDAR_BENCH_CORPUS");
}

const Bytes& input(int kind) {
  static const Bytes inputs[] = {text(), randomBytes(kInputBytes, 2), runs(),
                                 corpusPath() != nullptr ? fileOrEmpty(corpusPath()) : Bytes()};
  return inputs[kind];
}

const char* const kKindNames[] = {"text", "random", "runs", "corpus"};
constexpr int kGeneratedKinds = 3;

// The time per code, shown beside the bytes per second.
void countCodes(benchmark::State& state, std::size_t codes) {
  state.counters["per_code"] =
      benchmark::Counter(static_cast<double>(state.iterations() * codes),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void encodeCore(benchmark::State& state) {
  const Bytes& bytes = input(static_cast<int>(state.range(0)));
  CoderTables tables;
  std::size_t codes = 0;
  for (auto _ : state) {
    codes = encodeBytes(bytes, tables).codes.size();
    benchmark::DoNotOptimize(codes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  countCodes(state, codes);
  state.SetLabel(kKindNames[state.range(0)]);
}

void decodeCore(benchmark::State& state) {
  const Bytes& bytes = input(static_cast<int>(state.range(0)));
  CoderTables tables;
  const std::vector<std::uint16_t> codes = encodeBytes(bytes, tables).codes;
  for (auto _ : state) {
    benchmark::DoNotOptimize(decodeCodes(codes, tables, kDecoderRings, DecodedBytes::Count).length);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  countCodes(state, codes.size());
  state.SetLabel(kKindNames[state.range(0)]);
}

// The steps both coders take for every code to keep the leaves in their exact recycling order,
// and nothing else: no bytes are looked up or written. What a coder does besides comes on top.
void recycleLeaves(benchmark::State& state) {
  const Bytes& bytes = input(static_cast<int>(state.range(0)));
  CoderTables tables;
  const std::vector<std::uint16_t> codes = encodeBytes(bytes, tables).codes;
  PhraseTable& phrases = *tables.phrases;
  LeafList& leaves = *tables.leaves;
  for (auto _ : state) {
    resetDictionary(leaves);
    std::int16_t nextFree = kFirstEntryCode;
    for (const std::uint16_t code : codes) {
      if (code == kEndCode) break;
      const Allocation allocation = allocateCode(leaves, phrases, nextFree);
      addDependent(leaves, code);
      addLeaf(leaves, allocation.code);
      phrases[allocation.code].prefix = code;
    }
    benchmark::DoNotOptimize(leaves.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  countCodes(state, codes.size());
  state.SetLabel(kKindNames[state.range(0)]);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const int kinds = corpusPath() != nullptr ? kGeneratedKinds + 1 : kGeneratedKinds;
  using Core = void (*)(benchmark::State&);
  for (const auto& [name, function] : {std::pair<const char*, Core>{"encodeCore", encodeCore},
                                       {"decodeCore", decodeCore},
                                       {"recycleLeaves", recycleLeaves}}) {
    benchmark::RegisterBenchmark(name, function)
        ->DenseRange(0, kinds - 1)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
