#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tovrik {

// A string of 8-bit characters with a fixed maximum length, kept in fixed storage.
// An append that does not fit is cut off: the text keeps its first characters.
// The cut is never an error; Truncated() only tells that it happened since the last Clear(), and
// Needed() how long the text would have been.
template <std::size_t Capacity>
class BoundedText {
 public:
  void Clear() {
    length_ = 0;
    needed_ = 0;
  }

  void Append(char c) {
    ++needed_;
    if (length_ < Capacity) bytes_[length_++] = c;
  }

  void Append(std::string_view text) {
    const std::size_t room = Capacity - length_;
    const std::size_t part = text.size() < room ? text.size() : room;
    if (part != 0) std::memcpy(bytes_.data() + length_, text.data(), part);
    length_ += part;
    needed_ += text.size();
  }

  std::string_view View() const { return {bytes_.data(), length_}; }
  std::size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }
  bool Truncated() const { return needed_ > length_; }
  std::uint64_t Needed() const { return needed_; }
  // Takes back the last character appended.
  void DropLast() {
    if (needed_ == 0) return;
    if (needed_ == length_) --length_;
    --needed_;
  }

 private:
  std::array<char, Capacity> bytes_{};
  std::size_t length_ = 0;
  std::uint64_t needed_ = 0;
};

// The longest text of a Linux run: what Linux lets one argument of `sh -c` hold, its NUL byte
// not counted.
inline constexpr std::size_t kLongTextLength = 131071;
using LongText = BoundedText<kLongTextLength>;

}  // namespace tovrik
