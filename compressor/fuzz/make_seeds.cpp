// Writes the seed corpora of the fuzz targets: files made by the compressor from a few
// kinds of input, and the same code streams as the decoder core's input.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "code_groups.h"
#include "fake_run.h"

namespace {

using namespace kwendar;
using Bytes = std::vector<std::uint8_t>;

Bytes compressed(const Bytes& in) {
  testing::FakeRun fake(in);
  if (fake.compress() != 0) return {};
  return fake.output();
}

// The code stream of a compressed file as the core target reads it: a ring-size byte, then
// each code as two bytes, low first.
Bytes codeStream(const Bytes& file) {
  Bytes stream = {3};
  for (std::size_t at = kHeaderBytes; at + kGroupBytes <= file.size(); at += kGroupBytes) {
    for (const std::uint16_t code : {firstCode(&file[at]), secondCode(&file[at])}) {
      stream.push_back(static_cast<std::uint8_t>(code & 255));
      stream.push_back(static_cast<std::uint8_t>(code >> 8));
    }
  }
  return stream;
}

bool save(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FILE_SEED_DIR CODE_SEED_DIR\n", argv[0]);
    return 2;
  }
  Bytes text;
  for (int line = 0; text.size() < 60000; ++line) {
    const std::string words = "line " + std::to_string(line * 37 % 1009) + " of the seed text\n";
    text.insert(text.end(), words.begin(), words.end());
  }
  Bytes runs;
  for (int value = 0; value < 6; ++value)
    runs.insert(runs.end(), 3000u * (value + 1), value);
  Bytes everyByte;
  for (int round = 0; round < 40; ++round) {
    for (int value = 0; value < 256; ++value)
      everyByte.push_back(static_cast<std::uint8_t>(value * (round + 1)));
  }
  const Bytes inputs[] = {{},   {'a'}, {'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b'},
                          text, runs,  everyByte};
  int index = 0;
  for (const Bytes& input : inputs) {
    const Bytes file = compressed(input);
    const std::string name = "/seed" + std::to_string(index++);
    if (file.empty() || !save(argv[1] + name, file) || !save(argv[2] + name, codeStream(file))) {
      std::fprintf(stderr, "cannot write seed %s\n", name.c_str());
      return 1;
    }
  }
  return 0;
}
