// A program that makes any interrupt calls with any registers, with drive and
// printer faults, keys and critical-error answers taken from the input,
// cannot make the machine touch memory it does not map, crash or hang. Unless
// the input's first byte is odd, the program sets its own critical-error
// handler (vector 24h) first, as the label printer does, so that faults are
// answered with ignore, retry or fail; without it they fail at once.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fake_volume.h"
#include "machine.h"

namespace {

using namespace tarvin;

// The fuzz input, read from the front; zeros once it is used up.
struct Input {
  const uint8_t* data = nullptr;
  size_t size = 0;
  uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
};
Input input;

class FuzzDevices : public Keyboard, public Display, public Printer, public Clock {
 public:
  // Keys from the input, Return once it is used up so that line entry ends.
  // Ctrl-C is left out: without a Ctrl-Break handler it ends the program.
  KeyStroke waitKey() override {
    if (input.size == 0) return KeyStroke{13, 0x1C};
    KeyStroke key{input.byte(), input.byte()};
    if (key.character == 3) key.character = 4;
    return key;
  }
  bool pollKey(KeyStroke& key) override {
    if (input.size == 0) return false;
    key = waitKey();
    return true;
  }
  void show(const TextScreen&) override {}
  PrinterStatus write(uint8_t) override {
    constexpr std::array kResults = {PrinterStatus::Ok, PrinterStatus::NotReady,
                                     PrinterStatus::OutOfPaper, PrinterStatus::WriteFault};
    return kResults[input.byte() % kResults.size()];
  }
  CalendarDate today() override { return CalendarDate{1987, 3, 15}; }
};

// Every code entry answers from the input: ignore, retry, terminate or fail.
// Retries take input, so a persistent fault cannot retry forever.
void answerFromInput(void*, InterruptRegisters& r) {
  r.ax = static_cast<uint16_t>((r.ax & 0xFF00) | (input.byte() % 4));
}

constexpr std::array<uint8_t, 14> kDosFunctions = {0x02, 0x05, 0x06, 0x0A, 0x0E, 0x11, 0x19,
                                                   0x25, 0x2A, 0x2F, 0x36, 0x3F, 0x4E, 0x4F};
constexpr std::array<DiskFault, 5> kFaults = {DiskFault::None, DiskFault::NotReady,
                                              DiskFault::DataError, DiskFault::UnknownMedium,
                                              DiskFault::GeneralFailure};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  input = Input{data, size};
  const bool criticalErrorHandler = (input.byte() & 1) == 0;
  FuzzDevices devices;
  Machine machine(MachineDevices{devices, devices, devices, devices});
  FakeVolume::Shared disk;
  auto volume = std::make_unique<FakeVolume>(disk);
  volume->setLabel("FUZZ");
  volume->setSpace(VolumeSpace{4096, 100000, 5000, 512, 8});
  volume->add("", "A.TXT", kAttrArchive, 100);
  volume->add("", "SUB", kAttrDirectory);
  volume->add("SUB", "B.DAT", kAttrHidden, 5);
  machine.setDrive(input.byte() % 3, std::move(volume), "/home/fuzz/disks/work-360k.img");

  // The data segment is exactly as large as the input says, so that a
  // stray access past it is caught.
  std::vector<uint8_t> dataSegment(1 + input.word() % 4096);
  const std::array<CodeEntry, 3> entries{CodeEntry{&answerFromInput}, CodeEntry{&answerFromInput},
                                         CodeEntry{&answerFromInput}};
  const ProgramSegments segments = machine.load(entries, dataSegment);
  if (criticalErrorHandler) {
    InterruptRegisters set;
    set.ax = 0x2524;
    set.dx = 1;  // the second code entry
    set.ds = segments.code;
    machine.interrupt(0x21, set);
  }

  while (input.size > 0) {
    const uint8_t selector = input.byte();
    disk.fault = kFaults[(selector >> 4) % kFaults.size()];
    InterruptRegisters r;
    uint8_t number = 0x21;
    uint8_t function = kDosFunctions[input.byte() % kDosFunctions.size()];
    if ((selector & 3) == 0) {
      number = 0x10;
      function = input.byte();
    } else if ((selector & 3) == 1) {
      number = (selector & 0x80) != 0 ? kHostService : 0x16;
      function = input.byte();
    }
    r.ax = static_cast<uint16_t>(function << 8 | input.byte());
    r.bx = input.word();
    r.cx = input.word();
    r.dx = input.word();
    r.si = input.word();
    r.di = input.word();
    r.ds =
        (selector & 4) != 0 ? segments.data : ((selector & 8) != 0 ? segments.code : input.word());
    r.es = input.word();
    if (number == 0x10 && r.cx > 4000) r.cx %= 4000;  // keeps a run short, not the calls valid
    machine.interrupt(number, r);
  }
  return 0;
}
