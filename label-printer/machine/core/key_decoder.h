// Turns the bytes a terminal sends into PC keys. Escape sequences of the
// common terminals come from a table; UTF-8 characters become code page 437
// characters. Time is an input: a lone Esc is told from the start of a
// sequence only when no further byte came within the Esc delay, which the
// caller reports through delayPassed().
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "devices.h"

namespace tarvin {

class KeyDecoder {
 public:
  // How long the caller waits after an Esc before it calls delayPassed().
  static constexpr int kEscDelayMilliseconds = 50;

  void feed(std::string_view bytes);
  // No byte arrived within the delay: what is pending is complete (a lone
  // Esc is the Esc key; a cut-off sequence is dropped).
  void delayPassed();
  // Whether bytes of an unfinished sequence are waiting for more.
  bool waiting() const { return !pending_.empty(); }
  // The next decoded key; false when none.
  bool next(KeyStroke& key);

 private:
  void decode();
  // Each returns the bytes it used from the front of pending_, 0 when it
  // needs more.
  size_t decodeEscape();
  size_t decodeUtf8();

  std::string pending_;
  std::deque<KeyStroke> keys_;
};

}  // namespace tarvin
