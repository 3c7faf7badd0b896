/*
 * Empties the leaf list and chains the entry codes as free.
 */
#include "phrase_dictionary.h"

namespace kwendar {

void resetDictionary(LeafList& leaves) {
  leaves[0] = {0, 0};
  // At -1 without dependents, a byte code never reaches 0 and so never becomes a leaf.
  for (int code = 1; code < kFirstEntryCode; ++code)
    leaves[code].newer = -1;
  for (int code = kFirstEntryCode; code < kLastCode; ++code) {
    leaves[code].older = static_cast<std::int16_t>(code + 1);
  }
  leaves[kLastCode].older = kNoFreeCode;
}

}  // namespace kwendar
