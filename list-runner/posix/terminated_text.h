#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace tovrik {

// Names and texts come as views; the system calls want them NUL-terminated, in fixed storage.
template <std::size_t Size>
bool CopyTerminated(std::string_view text, std::array<char, Size>& out) {
  if (text.size() >= Size || text.find('\0') != std::string_view::npos) return false;
  std::memcpy(out.data(), text.data(), text.size());
  out[text.size()] = '\0';
  return true;
}

using PathBuffer = std::array<char, 4096>;

}  // namespace tovrik
