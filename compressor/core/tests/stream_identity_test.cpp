// The coders' streams are fixed: compressed files, restored data, partial output and
// statuses after faults must stay byte for byte what they were when these digests were
// recorded, whatever is done to the coders' internals. The inputs are long enough to
// recycle dictionary entries thousands of times.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fake_run.h"
#include "sample_bytes.h"

namespace kwendar {
namespace {

using Bytes = std::vector<std::uint8_t>;

// FNV-1a, 64 bits.
std::uint64_t digest(const Bytes& bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const std::uint8_t byte : bytes)
    hash = (hash ^ byte) * 1099511628211ULL;
  return hash;
}

std::uint64_t digest(const std::string& text) {
  return digest(Bytes(text.begin(), text.end()));
}

// Words of a vocabulary that grows with the text, in lines.
Bytes text(std::size_t length) {
  std::mt19937 random(11);
  Bytes bytes;
  while (bytes.size() < length) {
    const unsigned rank = random() % (1500 + static_cast<unsigned>(bytes.size() / 400));
    const std::string number = std::to_string(rank * 7919 % 100003);
    const std::string_view end = random() % 7 == 0 ? ",\r\n" : " ";
    bytes.push_back('w');
    bytes.insert(bytes.end(), number.begin(), number.end());
    bytes.insert(bytes.end(), end.begin(), end.end());
  }
  bytes.resize(length);
  return bytes;
}

// Like an executable: instruction-like bytes with small little-endian offsets, tables of
// 64-bit addresses, zero padding and symbol names.
Bytes binary(std::size_t length) {
  std::mt19937 random(12);
  static const std::uint8_t opcodes[] = {0x48, 0x89, 0x8B, 0xE8, 0x0F, 0x85, 0xC3, 0x55,
                                         0x41, 0x31, 0xFF, 0x83, 0x74, 0x75, 0xEB, 0x90};
  Bytes bytes;
  std::uint64_t address = 0x555555554000ULL;
  while (bytes.size() < length) {
    switch (random() % 4) {
      case 0:
        for (unsigned i = random() % 400; i > 0; --i) {
          bytes.push_back(opcodes[random() % 16 & random() % 16]);
          if (random() % 3 == 0) {
            const std::uint32_t offset = random() % 4096;
            for (int b = 0; b < 4; ++b)
              bytes.push_back(static_cast<std::uint8_t>(offset >> (8 * b)));
          }
        }
        break;
      case 1:
        for (unsigned i = random() % 64; i > 0; --i) {
          address += 8 * (1 + random() % 32);
          for (int b = 0; b < 8; ++b)
            bytes.push_back(static_cast<std::uint8_t>(address >> (8 * b)));
        }
        break;
      case 2:
        bytes.insert(bytes.end(), random() % 300, 0);
        break;
      default: {
        std::string name = "_ZN6kwendar";
        name += std::to_string(random() % 500);
        name += "symbol";
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back(0);
      }
    }
  }
  bytes.resize(length);
  return bytes;
}

// Runs of one of a few byte values, of lengths from 1 to 20000.
Bytes runs(std::size_t length) {
  std::mt19937 random(13);
  Bytes bytes;
  while (bytes.size() < length) {
    const unsigned run = random() % 7 == 0 ? 1 + random() % 20000 : 1 + random() % 40;
    bytes.insert(bytes.end(), run,
                 static_cast<std::uint8_t>("\0 \xFF"
                                           "A"[random() % 4]));
  }
  bytes.resize(length);
  return bytes;
}

struct Sample {
  const char* name;
  Bytes input;
  Bytes file;  // compressed
};

void addSample(std::vector<Sample>& list, const char* name, Bytes input) {
  FakeRun packing(input);
  EXPECT_EQ(packing.compress(), 0) << name;
  list.push_back({name, std::move(input), packing.output()});
}

// Made once: the inputs take a while to make and to compress.
const std::vector<Sample>& samples() {
  static const std::vector<Sample> made = [] {
    std::vector<Sample> list;
    addSample(list, "text", text(2'000'000));
    addSample(list, "binary", binary(1'500'000));
    addSample(list, "random", randomBytes(600'000, 14));
    addSample(list, "compressed text", list[0].file);
    addSample(list, "runs", runs(3'000'000));
    addSample(list, "two alternating bytes", alternatingBytes(8'000'000));
    return list;
  }();
  return made;
}

const Sample& sample(const char* name) {
  for (const Sample& s : samples()) {
    if (std::string(s.name) == name) return s;
  }
  ADD_FAILURE() << "no sample " << name;
  return samples().front();
}

TEST(KwendarStreams, CompressedFilesAreTheRecordedOnes) {
  struct Case {
    const char* sample;
    std::size_t size;
    std::uint64_t digest;
  };
  const Case cases[] = {
      {"text", 811683, 11492252458781406794U},
      {"binary", 689199, 8639132067409177615U},
      {"random", 853158, 14537106930660089193U},
      {"compressed text", 1133496, 4537625321233395910U},
      {"runs", 9702, 14157484167673432637U},
      {"two alternating bytes", 9138, 13480842419781490686U},
  };
  for (const Case& c : cases) {
    const Bytes& input = sample(c.sample).input;
    const Bytes& file = sample(c.sample).file;
    // Far more steps than entry codes: thousands of them recycled one.
    EXPECT_GT((file.size() - 6) / 3 * 2, 3839u + 2000) << c.sample;
    EXPECT_EQ(file.size(), c.size) << c.sample;
    EXPECT_EQ(digest(file), c.digest) << c.sample << ": {\"" << c.sample << "\", " << file.size()
                                      << ", " << digest(file) << "U},";
    FakeRun unpacking(file);
    ASSERT_EQ(unpacking.decompress(), 0) << c.sample;
    EXPECT_TRUE(unpacking.output() == input) << c.sample;
  }
}

// What a run leaves behind: its status, the output file as far as it was written, and
// everything on standard error (messages, progress digits, statistics).
struct Outcome {
  std::int16_t status;
  std::size_t size;
  std::uint64_t output;
  std::uint64_t errors;
};

std::string row(const std::string& name, const Outcome& outcome) {
  return "{\"" + name + "\", {" + std::to_string(outcome.status) + ", " +
         std::to_string(outcome.size) + ", " + std::to_string(outcome.output) + "U, " +
         std::to_string(outcome.errors) + "U}},";
}

void expectOutcome(const std::string& name, const Outcome& actual, const Outcome& expected) {
  EXPECT_EQ(actual.status, expected.status) << row(name, actual);
  EXPECT_EQ(actual.size, expected.size) << row(name, actual);
  EXPECT_EQ(actual.output, expected.output) << row(name, actual);
  EXPECT_EQ(actual.errors, expected.errors) << row(name, actual);
}

enum class Direction { Compress, Decompress };

struct Fault {
  enum Kind { None, FailRead, FailWrite, ShortWrite, LimitReads, ReadAhead } kind = None;
  int call = 0;            // the read or write that fails or is short
  std::int32_t bytes = 0;  // what a short write puts out; the most a limited read gives
};

// A run with /n and /s on a sample, or on its compressed file to decompress.
Outcome runWith(Direction direction, const Bytes& input, Fault fault) {
  FakeRun fake(input);
  fake.run.noisy = 1;
  fake.run.statistics = 1;
  const DosHandle in = fake.run.inputHandle;
  const DosHandle out = fake.run.outputHandle;
  switch (fault.kind) {
    case Fault::None:
      break;
    case Fault::FailRead:
      fake.dos.failRead(in, fault.call);
      break;
    case Fault::FailWrite:
      fake.dos.failWrite(out, fault.call);
      break;
    case Fault::ShortWrite:
      fake.dos.shortWrite(out, fault.call, fault.bytes);
      break;
    case Fault::LimitReads:
      fake.dos.limitReads(in, fault.bytes);
      break;
    case Fault::ReadAhead:
      fake.readAhead();
      break;
  }
  const std::int16_t status =
      direction == Direction::Compress ? fake.compress() : fake.decompress();
  return {status, fake.output().size(), digest(fake.output()), digest(fake.errors())};
}

const Bytes& inputOf(Direction direction, const char* name) {
  return direction == Direction::Compress ? sample(name).input : sample(name).file;
}

TEST(KwendarStreams, FaultsLeaveTheRecordedOutcome) {
  constexpr Direction C = Direction::Compress;
  constexpr Direction D = Direction::Decompress;
  struct Case {
    const char* name;
    Direction direction;
    const char* sample;
    Fault fault;
    Outcome expected;
  };
  // clang-format off
  const Case cases[] = {
      {"compress, no fault", C, "text", {}, {0, 811683, 11492252458781406794U, 16191518610512858654U}},
      {"compress, read 1 fails", C, "text", {Fault::FailRead, 1}, {101, 0, 14695981039346656037U, 13502730829355329301U}},
      {"compress, read 300 fails", C, "binary", {Fault::FailRead, 300}, {102, 139776, 5468439570453913301U, 7258625656244192151U}},
      {"compress, write 1 fails", C, "runs", {Fault::FailWrite, 1}, {110, 0, 14695981039346656037U, 7051783421674550685U}},
      {"compress, write 200 fails", C, "text", {Fault::FailWrite, 200}, {110, 305664, 14372008351390218510U, 14870387265854514415U}},
      {"compress, write 77 short", C, "random", {Fault::ShortWrite, 77, 1000}, {110, 117736, 7233242353392576273U, 15380541497266839226U}},
      {"compress, reads of 1000 bytes", C, "binary", {Fault::LimitReads, 0, 1000}, {0, 786, 16696194089031674907U, 16264513966687285749U}},
      {"compress, read ahead", C, "two alternating bytes", {Fault::ReadAhead}, {0, 9138, 13480842419781490686U, 7998123368347293080U}},
      {"decompress, no fault", D, "binary", {}, {0, 1500000, 8787508390018573443U, 530727467941200321U}},
      {"decompress, read 2 fails", D, "text", {Fault::FailRead, 2}, {201, 0, 14695981039346656037U, 10902212557246259372U}},
      {"decompress, read 400 fails", D, "random", {Fault::FailRead, 400}, {201, 429870, 686415787113495232U, 16926546190559089590U}},
      {"decompress, write 1 fails", D, "text", {Fault::FailWrite, 1}, {203, 0, 14695981039346656037U, 5414450306860900781U}},
      {"decompress, write 333 fails", D, "binary", {Fault::FailWrite, 333}, {203, 339968, 17506810833986682933U, 12671326286592872280U}},
      {"decompress, write 1200 fails", D, "runs", {Fault::FailWrite, 1200}, {203, 1228200, 7841604670577651549U, 6245246650257427531U}},
      {"decompress, write 3 short", D, "text", {Fault::ShortWrite, 3, 1000}, {203, 3048, 2532107157064182044U, 3622053856292872352U}},
      {"decompress, reads of 1000 bytes", D, "two alternating bytes", {Fault::LimitReads, 0, 1000}, {205, 109892, 10346005919751029613U, 7063464182861612723U}},
      {"decompress, read ahead", D, "compressed text", {Fault::ReadAhead}, {0, 811683, 11492252458781406794U, 17796367601401791807U}},
  };
  // clang-format on
  for (const Case& c : cases) {
    expectOutcome(c.name, runWith(c.direction, inputOf(c.direction, c.sample), c.fault),
                  c.expected);
  }
}

// A failed write at every call: the statuses tell where the ring was drained (202 before the
// first byte of a phrase, 203 inside one; 250 and 251 at the compressor's end).
TEST(KwendarStreams, FailedWritesLeaveTheRecordedOutcomes) {
  struct Case {
    Direction direction;
    const char* sample;
    int calls;
    const char* statuses;
    std::uint64_t outputs;  // digest of the outcomes' rows
  };
  const Case cases[] = {
      {Direction::Compress, "runs", 8, "110 110 110 110 110 110 251 0", 9559477381312715594U},
      {Direction::Decompress, "random", 24,
       "202 202 202 203 203 202 202 202 202 202 202 202 202 202 202 202 202 202 202 202 202 202 "
       "202 202",
       17186774695082917334U},
      {Direction::Decompress, "text", 24,
       "203 203 203 203 203 203 203 203 203 202 202 203 203 203 203 203 203 203 203 203 203 203 "
       "203 203",
       7141641654840612003U},
  };
  for (const Case& c : cases) {
    std::string statuses;
    std::string rows;
    for (int call = 1; call <= c.calls; ++call) {
      const Outcome outcome =
          runWith(c.direction, inputOf(c.direction, c.sample), {Fault::FailWrite, call});
      if (call != 1) statuses += ' ';
      statuses += std::to_string(outcome.status);
      rows += row(std::to_string(call), outcome);
    }
    EXPECT_EQ(statuses, c.statuses) << c.sample;
    EXPECT_EQ(digest(rows), c.outputs) << c.sample << ": " << digest(rows) << "U";
  }
}

// Damaged and cut files decode as far as they did; a cut file ends as data that ends early.
TEST(KwendarStreams, DamagedFilesLeaveTheRecordedOutcome) {
  struct Case {
    const char* name;
    const char* sample;
    std::size_t at;  // the byte changed, or the length cut to
    int value;       // its new value; -1: the file is cut at `at`
    Outcome expected;
  };
  // clang-format off
  const Case cases[] = {
      {"text, byte 5000 zero", "text", 5000, 0, {204, 14329, 16197272213622126819U, 2990834075998681065U}},
      {"text, byte 700001 0xFF", "text", 700001, 0xFF, {204, 1752232, 8955267111906712894U, 1420488547091293451U}},
      {"binary, byte 123456 0x10", "binary", 123456, 0x10, {204, 286580, 3900735745732748532U, 18189295338765163446U}},
      {"runs, byte 3000 0x7F", "runs", 3000, 0x7F, {204, 1400148, 10940620894220686213U, 7200868735150198419U}},
      {"random, byte 400000 0xFE", "random", 400000, 0xFE, {204, 296815, 6287703400598348290U, 16029235295578642007U}},
      {"text, cut at 300001", "text", 300001, -1, {205, 740879, 16514769590308749760U, 10189139209442922409U}},
      {"two alternating bytes, cut at 5000", "two alternating bytes", 5000, -1, {205, 2770561, 8290648435345643231U, 9566274043759781589U}},
  };
  // clang-format on
  for (const Case& c : cases) {
    Bytes file = sample(c.sample).file;
    ASSERT_LT(c.at, file.size()) << c.name;
    if (c.value < 0) {
      file.resize(c.at);
    } else {
      file[c.at] = static_cast<std::uint8_t>(c.value);
    }
    expectOutcome(c.name, runWith(Direction::Decompress, file, {}), c.expected);
  }
}

}  // namespace
}  // namespace kwendar
