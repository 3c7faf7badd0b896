/*
 * Walks a command tail with one position that only moves forward; the parameters given are views
 * into the tail, not copies.
 */
#include "command_line.h"

namespace tovrik {

namespace {
bool IsSeparator(char c) {
  // Without the cast, codes above 127 would be negative where char is signed and count as
  // separators.
  return static_cast<unsigned char>(c) <= 32;
}
}  // namespace

bool CommandLineParameters::Next(std::string_view& parameter) {
  while (position_ < tail_.size() && IsSeparator(tail_[position_]))
    ++position_;
  if (position_ == tail_.size()) return false;
  const std::size_t start = position_;
  while (position_ < tail_.size() && !IsSeparator(tail_[position_]))
    ++position_;
  parameter = tail_.substr(start, position_ - start);
  return true;
}

bool HasParameters(std::string_view tail) {
  std::string_view unused;
  return CommandLineParameters(tail).Next(unused);
}

}  // namespace tovrik
