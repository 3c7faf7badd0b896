// Feeds arbitrary bytes to the gzip reader: it unpacks them or says why not,
// never past its limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "compressed_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kLimit = 4 << 20;
  std::vector<uint8_t> out;
  tarvin::gunzip({data, size}, kLimit, out);
  if (out.size() > kLimit) __builtin_trap();
  return 0;
}
