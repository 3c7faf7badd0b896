/*
 * Tests the largest unit first, and integer division drops the remainder, so 1048575 bytes read as
 * "1023 KB".
 */
#include "size_words.h"

namespace tarvin {

std::string sizeInWords(uint64_t bytes) {
  constexpr uint64_t kKilobyte = 1024;
  constexpr uint64_t kMegabyte = kKilobyte * kKilobyte;
  if (bytes >= kMegabyte) return std::to_string(bytes / kMegabyte) + " MB";
  if (bytes >= kKilobyte) return std::to_string(bytes / kKilobyte) + " KB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace tarvin
