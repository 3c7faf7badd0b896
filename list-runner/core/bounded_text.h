#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tovrik {

// A string of 8-bit characters with a fixed maximum length, kept in fixed storage.
// An append that does not fit is cut off: the text keeps its first characters.
// The cut is never an error; Truncated() only tells that it happened since the last Clear().
template <std::size_t Capacity>
class BoundedText {
 public:
  void Clear() {
    length_ = 0;
    truncated_ = false;
  }

  void Append(char c) {
    if (length_ < Capacity) {
      bytes_[length_++] = c;
    } else {
      truncated_ = true;
    }
  }

  void Append(std::string_view text) {
    for (char c : text)
      Append(c);
  }

  std::string_view View() const { return {bytes_.data(), length_}; }
  std::size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }
  bool Truncated() const { return truncated_; }

 private:
  std::array<char, Capacity> bytes_{};
  std::size_t length_ = 0;
  bool truncated_ = false;
};

}  // namespace tovrik
