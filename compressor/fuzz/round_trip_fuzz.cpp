// Any bytes compress and decompress back to themselves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fake_run.h"

namespace {

std::vector<std::uint8_t> runOnce(const std::vector<std::uint8_t>& in, bool compress) {
  kwendar::testing::FakeRun fake(in);
  if ((compress ? fake.compress() : fake.decompress()) != 0) std::abort();
  return fake.output();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> original(data, data + size);
  if (runOnce(runOnce(original, true), false) != original) std::abort();
  return 0;
}
