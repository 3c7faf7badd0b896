// The encoder core: bytes from an input ring become codes in a code ring.
#pragma once

#include <cstdint>

#include "hash_index.h"
#include "phrase_dictionary.h"
#include "rings.h"

namespace kwendar {

// At each step writes the code of the longest dictionary phrase the input continues with
// and makes that phrase extended by the next byte an entry. `source` fills only when the
// input ring is empty and not ended, `sink` drains only when the code ring is full.
// 0, or StatusReadFirstFailed, StatusReadFailed, StatusCodeWriteFailed.
std::int16_t encodeStream(ByteRingFiller& source, CodeRingDrainer& sink, PhraseTable& phrases,
                          LeafList& leaves, HashIndex& index, ByteRing& input, CodeRing& codes);

}  // namespace kwendar
