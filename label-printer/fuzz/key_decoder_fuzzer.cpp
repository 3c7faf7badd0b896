// Any bytes from the terminal, cut anywhere and with the Esc delay passing
// anywhere, decode without a crash, and nothing stays pending for long.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tarvin::KeyDecoder decoder;
  size_t at = 0;
  while (at < size) {
    // Each chunk: a length byte whose top bit lets the Esc delay pass after it.
    const uint8_t control = data[at++];
    const size_t length = std::min<size_t>(control & 0x3F, size - at);
    decoder.feed(std::string_view(reinterpret_cast<const char*>(data + at), length));
    at += length;
    if ((control & 0x80) != 0) {
      decoder.delayPassed();
      if (decoder.waiting()) std::abort();  // the delay completes whatever was pending
    }
    tarvin::KeyStroke key;
    while (decoder.next(key)) {
    }
  }
  return 0;
}
