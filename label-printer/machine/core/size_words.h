// A size limit as the user reads it in a reason: "256 MB", "97 KB", "512 bytes".
#pragma once

#include <cstdint>
#include <string>

namespace tarvin {

// `bytes` in whole binary megabytes or kilobytes, rounded down, or in bytes below a kilobyte.
std::string sizeInWords(uint64_t bytes);

}  // namespace tarvin
