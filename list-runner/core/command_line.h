#pragma once

#include <cstddef>
#include <string_view>

namespace tovrik {

// The parameters of a command tail: maximal runs of characters whose codes are above 32.
// Blanks, tabs and other control characters separate them; there is no quoting.
class CommandLineParameters {
 public:
  explicit CommandLineParameters(std::string_view tail) : tail_(tail) {}

  // Gives the next parameter, or false when none is left.
  bool Next(std::string_view& parameter);
  // The tail from the end of the last parameter given on (all of it before the first).
  std::string_view Rest() const { return tail_.substr(position_); }

 private:
  std::string_view tail_;
  std::size_t position_ = 0;
};

bool HasParameters(std::string_view tail);

}  // namespace tovrik
