// The two ring queues between the coders and the block layer, and the callbacks that fill
// and drain them. A ring is empty when head == tail and full when the slot after tail is
// head; one slot always stays empty.
#pragma once

#include <cstdint>

namespace kwendar {

struct ByteRing {
  std::uint8_t* storage = nullptr;
  std::int16_t last = 0;   // highest slot index
  std::int16_t head = 0;   // slot to take out next
  std::int16_t tail = 0;   // slot to fill next
  std::int16_t ended = 0;  // input ring: no more input; output ring: end of data reached
};

struct CodeRing {
  std::uint16_t* storage = nullptr;
  std::int16_t last = 0;
  std::int16_t head = 0;
  std::int16_t tail = 0;
};

template <class Ring>
inline std::int16_t nextSlot(const Ring& ring, std::int16_t slot) {
  return slot == ring.last ? 0 : static_cast<std::int16_t>(slot + 1);
}

template <class Ring>
inline bool ringEmpty(const Ring& ring) {
  return ring.head == ring.tail;
}

template <class Ring>
inline bool ringFull(const Ring& ring) {
  return nextSlot(ring, ring.tail) == ring.head;
}

// The slots that can still take an element.
template <class Ring>
inline int freeSlots(const Ring& ring) {
  const int slots = ring.last + 1;
  return (ring.head - ring.tail - 1 + slots) % slots;
}

// The slot of `element`, a pointer into the ring's storage up to one past its last slot.
template <class Ring, class T>
inline std::int16_t slotAt(const Ring& ring, const T* element) {
  const auto slot = static_cast<std::int16_t>(element - ring.storage);
  return slot == ring.last + 1 ? 0 : slot;
}

// A fill or drain step for a ring: 0, or -1 on a failed read or write.
template <class Ring>
struct RingCallback {
  std::int16_t (*function)(void* context, Ring& ring) = nullptr;
  void* context = nullptr;
  std::int16_t operator()(Ring& ring) const { return function(context, ring); }
};

using ByteRingCallback = RingCallback<ByteRing>;
using CodeRingCallback = RingCallback<CodeRing>;

}  // namespace kwendar
