// The two ring queues between the coders and the block layer, and the steps that fill and
// drain them. A ring is empty when head == tail and full when the slot after tail is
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

// Where a coder core's rings are filled from and drained to. Each step gives 0, or -1 on a
// failed read or write.
template <class Ring>
class RingFiller {
 public:
  virtual std::int16_t fill(Ring& ring) = 0;

 protected:
  ~RingFiller() = default;
};

template <class Ring>
class RingDrainer {
 public:
  virtual std::int16_t drain(Ring& ring) = 0;

 protected:
  ~RingDrainer() = default;
};

using ByteRingFiller = RingFiller<ByteRing>;
using ByteRingDrainer = RingDrainer<ByteRing>;
using CodeRingFiller = RingFiller<CodeRing>;
using CodeRingDrainer = RingDrainer<CodeRing>;

}  // namespace kwendar
