// Feeds arbitrary bytes to the zip reader: it finds the image in them and
// unpacks it, or says why not, never past its limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "compressed_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kLimit = 4 << 20;
  std::vector<uint8_t> out;
  std::string innerName;
  tarvin::unzipImage({data, size}, kLimit, out, innerName);
  if (out.size() > kLimit) __builtin_trap();
  return 0;
}
