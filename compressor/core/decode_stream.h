// The decoder core: codes from a code ring become bytes in an output ring.
#pragma once

#include <cstdint>

#include "phrase_dictionary.h"
#include "rings.h"

namespace kwendar {

// Expands each code's phrase by walking its chain of prefix links from the last byte back
// to the first, with the phrase's length known, and keeps the dictionary in step with the
// encoder's. `fill` is called
// only when the code ring is empty, `drain` only when the output ring is full. Sets the
// output ring's `ended` at the end code. 0, or StatusCodeReadFailed,
// StatusFirstByteWriteFailed, StatusByteWriteFailed, StatusInvalidData (a code the encoder
// cannot produce: an entry not made yet, or the code of the step's own new entry).
std::int16_t decodeStream(CodeRingCallback fill, ByteRingCallback drain, PhraseTable& phrases,
                          LeafList& leaves, ByteRing& output, CodeRing& codes);

}  // namespace kwendar
