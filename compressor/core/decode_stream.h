// The decoder core: codes from a code ring become bytes in an output ring.
#pragma once

#include <cstdint>

#include "phrase_dictionary.h"
#include "phrase_window.h"
#include "rings.h"

namespace kwendar {

// Expands each code's phrase and keeps the dictionary in step with the encoder's. A phrase
// is copied from where it last appeared in the window of recent output, or, once it has
// slid out, written from its last byte back to its first by walking its chain of prefix
// links. `source` fills only when the code ring is empty, `sink` drains only when the output
// ring is full. Sets the output ring's `ended` at the end code. 0, or StatusCodeReadFailed,
// StatusFirstByteWriteFailed, StatusByteWriteFailed, StatusInvalidData (a code the encoder
// cannot produce: an entry not made yet, or the code of the step's own new entry).
std::int16_t decodeStream(CodeRingFiller& source, ByteRingDrainer& sink, LeafList& leaves,
                          PhraseWindow& window, ByteRing& output, CodeRing& codes);

}  // namespace kwendar
