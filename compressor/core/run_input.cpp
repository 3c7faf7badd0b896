/*
 * Keeps a small buffer ahead of the handle: reads drain it first, and pushBack puts bytes at its
 * front.
 */
#include "run_input.h"

#include <algorithm>
#include <cstring>

namespace kwendar {

std::int32_t RunInput::read(void* buffer, std::int32_t count) {
  const std::int32_t given = std::min(pushedCount_, count);
  if (given != 0) {
    std::memcpy(buffer, pushed_, static_cast<std::size_t>(given));
    std::memmove(pushed_, pushed_ + given, static_cast<std::size_t>(pushedCount_ - given));
    pushedCount_ -= given;
  }
  if (given != 0 && given == count) return given;
  // With 2 bytes pushed back and a count of 10, this asks for 8; if it fails, the 2 are already
  // used up.
  const std::int32_t got =
      dos_->read(handle_, static_cast<std::uint8_t*>(buffer) + given, count - given);
  return got < 0 ? -1 : given + got;
}

void RunInput::pushBack(const std::uint8_t* bytes, std::int32_t count) {
  // Bytes still waiting move up so the new ones come first; together they must fit in
  // kHeaderBytes.
  std::memmove(pushed_ + count, pushed_, static_cast<std::size_t>(pushedCount_));
  std::memcpy(pushed_, bytes, static_cast<std::size_t>(count));
  pushedCount_ += count;
}

}  // namespace kwendar
