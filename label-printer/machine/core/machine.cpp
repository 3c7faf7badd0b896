#include "machine.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "cp437.h"
#include "dos_registers.h"

namespace tarvin {
namespace {

constexpr uint16_t kErrorInvalidFunction = 1;
constexpr uint16_t kErrorInvalidHandle = 6;
constexpr uint16_t kErrorInvalidData = 13;
constexpr uint16_t kErrorInvalidDrive = 15;
constexpr uint16_t kErrorNoMoreFiles = 18;
constexpr size_t kConsoleLineLength = 127;  // DOS's line buffer: 128 bytes with the CR
constexpr int kTabWidth = 8;

// Flags DOS passes in AH to a critical-error handler: bit 0 a write, bits 3
// to 5 fail, retry and ignore allowed, bit 7 a character device.
constexpr uint8_t kWriteOperation = 0x01;
constexpr uint8_t kAnswersAllowed = 0x38;
constexpr uint8_t kCharacterDevice = 0x80;

// Carry is what tells the program that AX holds an error code and not a result.
void fail(InterruptRegisters& registers, uint16_t error) {
  registers.ax = error;
  registers.carry = 1;
}

// Which end of a host text too long for its room is lost: the front of a path, whose file
// name is at its end, or the end of a command ("|lpr -P ..."), whose name is at its start, or
// of a reason, whose words are read from the start.
enum class LostEnd { Front, Back };

constexpr std::string_view kCut = "...";

// `text` in `fits` bytes, losing its `lost` end to "..." when it is longer.
std::string shortened(const std::string& text, size_t fits, LostEnd lost) {
  if (text.size() <= fits) return text;
  const std::string_view mark = fits > kCut.size() ? kCut : "";
  const size_t kept = fits - mark.size();
  return lost == LostEnd::Front ? std::string(mark) + text.substr(text.size() - kept)
                                : text.substr(0, kept) + std::string(mark);
}

// "(s. 1, c. 5)" for "(sheet 1, cell 5)": each word of letters cut to its first.
std::string initials(const std::string& words) {
  std::string result;
  for (size_t at = 0; at < words.size();) {
    size_t end = at;
    while (end < words.size() && std::isalpha(static_cast<unsigned char>(words[end])) != 0)
      ++end;
    if (end - at > 2) {
      result += words.substr(at, 1) + ".";
      at = end;
    } else {
      result += words[at++];
    }
  }
  return result;
}

// A file the last form went to, "folder/labels.pdf (sheet 1, cell 5)", in `fits` bytes: the file
// name stays while anything else can go, first the folder's front, then the words of the
// place in it, then the place.
std::string shortenedFile(const std::string& text, size_t fits) {
  if (text.size() <= fits) return text;
  const size_t open = text.ends_with(')') ? text.rfind(" (") : std::string::npos;
  const std::string path = text.substr(0, open);
  const std::string place = open == std::string::npos ? "" : text.substr(open);
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (const std::string& kept : {place, initials(place), std::string()}) {
    if (kept.size() > fits) continue;
    const size_t room = fits - kept.size();
    if (path.size() <= room) return path + kept;
    if (name.size() + kCut.size() <= room) return shortened(path, room, LostEnd::Front) + kept;
    if (name.size() <= room) return name + kept;
  }
  return shortened(name, fits, LostEnd::Front);
}

// `hostText` in code page 437 into the `room` bytes at `out`, NUL included, made to fit by
// `shorten`.
void putShortened(const std::string& hostText, uint8_t* out, uint16_t room,
                  const std::function<std::string(const std::string&, size_t)>& shorten) {
  const std::string text = shorten(hostTextToCp437(hostText), room - 1u);
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = 0;
}

}  // namespace

// Only references to the devices are kept, so they must outlive the machine.
Machine::Machine(MachineDevices devices)
    : keyboard_(devices.keyboard),
      display_(devices.display),
      printer_(devices.printer),
      clock_(devices.clock) {}

std::optional<uint8_t> Machine::run(const std::function<void()>& program) {
  // Function 4Ch never returns to the program: DOS drops its stack and
  // whatever it was in the middle of. Unwinding to here is that jump, the
  // one way out of any depth of calls; it is how every run ends, not a
  // fault, so it is not a failure value the logic would have to pass up.
  try {
    program();
  } catch (const ProgramEnded& ended) {
    return ended.status;
  }
  return std::nullopt;
}

ProgramSegments Machine::load(std::span<const CodeEntry> codeEntries,
                              std::span<uint8_t> dataSegment) {
  return memory_.load(codeEntries, dataSegment);
}

uint8_t* Machine::resolve(uint16_t segment, uint16_t offset, uint16_t length) {
  return memory_.resolve(segment, offset, length);
}

void Machine::interrupt(uint8_t number, InterruptRegisters& registers) {
  // Success is the default; a service that fails sets carry again through fail().
  registers.carry = 0;
  switch (number) {
    case 0x10:
      video(registers);
      return;
    case 0x16:
      keyboardService(registers);
      return;
    case 0x21:
      dos(registers);
      return;
    case kHostService:
      hostService(registers);
      return;
    default:
      return;  // nothing else is wired in this machine
  }
}

void Machine::video(InterruptRegisters& r) {
  switch (high(r.ax)) {
    case 0x01:
      screen_.setCursorShape(r.cx);
      return;
    case 0x02:
      screen_.setCursor(high(r.dx), low(r.dx));
      return;
    case 0x03:
      r.dx = makeWord(static_cast<uint8_t>(screen_.cursorRow()),
                      static_cast<uint8_t>(screen_.cursorColumn()));
      r.cx = screen_.cursorShape();
      return;
    case 0x06:
      screen_.scrollUp(high(r.cx), low(r.cx), high(r.dx), low(r.dx), low(r.ax), high(r.bx));
      return;
    case 0x09:
      screen_.writeAtCursor(low(r.ax), low(r.bx), r.cx);
      return;
    default:
      return;
  }
}

KeyStroke Machine::readKey() {
  // Everything written since the last key exists only in screen_, so it must be shown before the
  // wait blocks; this is also how the echo of a line being typed becomes visible.
  display_.show(screen_);
  return keyboard_.waitKey();
}

void Machine::keyboardService(InterruptRegisters& r) {
  if (high(r.ax) != 0x00 && high(r.ax) != 0x10) return;
  const KeyStroke key = readKey();
  r.ax = makeWord(key.scan, key.character);
}

void Machine::dos(InterruptRegisters& r) {
  switch (high(r.ax)) {
    case 0x02:
      consoleOutput(low(r.dx));
      setLow(r.ax, low(r.dx));
      return;
    case 0x05:
      printerOutput(low(r.dx));
      return;
    case 0x06:
      directConsole(r);
      return;
    case 0x0A:
      bufferedInput(r);
      return;
    case 0x0E:
      selectDisk(r);
      return;
    case 0x11:
      searchVolumeLabel(r);
      return;
    case 0x19:
      setLow(r.ax, static_cast<uint8_t>(currentDrive_));
      return;
    case 0x25:
      memory_.setVector(low(r.ax), FarPointer{r.ds, r.dx});
      return;
    case 0x2A:
      getDate(r);
      return;
    case 0x2F:
      r.es = kTransferArea.segment;
      r.bx = kTransferArea.offset;
      return;
    case 0x36:
      freeSpace(r);
      return;
    case 0x3F:
      readFile(r);
      return;
    case 0x4C:
      // Nothing after this call runs in the program; the exception passes through its frames up to
      // run().
      throw ProgramEnded{low(r.ax)};
    case 0x4E:
      findFirst(r);
      return;
    case 0x4F:
      findNext(r);
      return;
    default:
      fail(r, kErrorInvalidFunction);
      return;
  }
}

void Machine::hostService(InterruptRegisters& r) {
  std::string text;
  LostEnd lost = LostEnd::Front;
  bool file = false;
  switch (high(r.ax)) {
    case kDescribeDrive:
      if (drive(low(r.dx)) == nullptr) return fail(r, kErrorInvalidDrive);
      text = driveDescriptions_[low(r.dx)];
      break;
    case kDescribeLastForm:
      text = printer_.lastForm();
      if (text.empty()) return fail(r, kErrorNoMoreFiles);
      if (text.starts_with('|')) {
        lost = LostEnd::Back;
      } else {
        file = true;
      }
      break;
    case kDescribeLastFormNotice:
      text = printer_.lastFormNotice();
      if (text.empty()) return fail(r, kErrorNoMoreFiles);
      break;
    case kDescribeDriveFault:
      if (drive(low(r.dx)) == nullptr) return fail(r, kErrorInvalidDrive);
      text = drive(low(r.dx))->faultReason();
      if (text.empty()) return fail(r, kErrorNoMoreFiles);
      lost = LostEnd::Back;
      break;
    default:
      return fail(r, kErrorInvalidFunction);
  }
  uint8_t* out = r.cx == 0 ? nullptr : memory_.resolve(r.es, r.di, r.cx);
  if (out == nullptr) return fail(r, kErrorInvalidData);
  putShortened(text, out, r.cx, [&](const std::string& whole, size_t fits) {
    return file ? shortenedFile(whole, fits) : shortened(whole, fits, lost);
  });
}

void Machine::consoleOutput(uint8_t character) {
  if (character != '\t') {
    screen_.teletype(character);
    return;
  }
  // At least one blank is written: a tab at column 5 gives three, one at column 8 gives eight.
  do {
    screen_.teletype(' ');
  } while (screen_.cursorColumn() % kTabWidth != 0);
}

void Machine::directConsole(InterruptRegisters& r) {
  if (low(r.dx) != 0xFF) {
    screen_.teletype(low(r.dx));
    setLow(r.ax, low(r.dx));
    return;
  }
  // DL of FFh asks for a key without waiting. A program may loop on this call, so the screen is
  // brought up to date at each poll. AL is 0 when no key is there.
  display_.show(screen_);
  KeyStroke key;
  setLow(r.ax, keyboard_.pollKey(key) ? key.character : 0);
}

// Calls the program's INT 24h handler and turns the AL it leaves into an answer. Without a
// handler, or with an AL other than 0 or 1, the operation fails.
Machine::Answer Machine::criticalError(uint8_t flags, uint8_t drive, uint8_t code) {
  const CodeEntry handler = memory_.entryAt(memory_.vector(0x24));
  if (handler.function == nullptr) return Answer::Fail;
  InterruptRegisters registers;
  // A printer fault passes 81h as flags, so the handler sees B9h in AH.
  registers.ax = makeWord(flags | kAnswersAllowed, drive);
  registers.di = code;
  handler.function(handler.context, registers);
  switch (low(registers.ax)) {
    case 0:
      return Answer::Ignore;
    case 1:
      return Answer::Retry;
    default:
      return Answer::Fail;
  }
}

void Machine::printerOutput(uint8_t byte) {
  // The same byte is offered again for as long as the handler answers Retry.
  for (;;) {
    const PrinterStatus status = printer_.write(byte);
    if (status == PrinterStatus::Ok) return;
    const Answer answer =
        criticalError(kCharacterDevice | kWriteOperation, 0, static_cast<uint8_t>(status));
    if (answer != Answer::Retry) return;  // ignored or failed: the byte is dropped
  }
}

void Machine::ctrlBreak() {
  const CodeEntry handler = memory_.entryAt(memory_.vector(0x23));
  // Without a handler the program ends here with the break status. With one, a normal return lets
  // editLine() start the entry again.
  if (handler.function == nullptr) throw ProgramEnded{kBreakExitStatus};
  InterruptRegisters registers;
  handler.function(handler.context, registers);
}

void Machine::bufferedInput(InterruptRegisters& r) {
  // The buffer's first byte holds its capacity, so that byte is resolved alone before the full
  // length is known.
  const uint8_t* header = memory_.resolve(r.ds, r.dx, 1);
  if (header == nullptr || header[0] == 0) return;
  const uint8_t capacity = header[0];
  uint8_t* buffer = memory_.resolve(r.ds, r.dx, static_cast<uint16_t>(capacity + 2));
  if (buffer == nullptr) return;
  // One place is kept for the CR. A capacity of 5 resolves 7 bytes, takes 4 characters, and puts
  // the CR at index 6 at the latest.
  const std::vector<uint8_t> line = editLine(*this, capacity - 1u);
  // The count leaves out the CR.
  buffer[1] = static_cast<uint8_t>(line.size());
  std::copy(line.begin(), line.end(), buffer + 2);
  buffer[2 + line.size()] = '\r';
}

void Machine::readFile(InterruptRegisters& r) {
  // Standard input is the one handle served.
  if (r.bx != 0) return fail(r, kErrorInvalidHandle);
  uint8_t* buffer = memory_.resolve(r.ds, r.dx, r.cx);
  if (buffer == nullptr) return fail(r, kErrorInvalidData);
  // A read of nothing must not wait for a line.
  if (r.cx == 0) {
    r.ax = 0;
    return;
  }
  // A new line is read only when the last one is used up. "AB" read with CX = 3 returns A, B and
  // CR; the next call returns the LF without a key being pressed.
  if (heldInput_.empty()) {
    const std::vector<uint8_t> line = editLine(*this, kConsoleLineLength);
    // editLine() echoed just the carriage return, so the cursor still has to move down a line.
    screen_.teletype('\n');
    heldInput_.assign(line.begin(), line.end());
    heldInput_.push_back('\r');
    heldInput_.push_back('\n');
  }
  const size_t count = std::min<size_t>(r.cx, heldInput_.size());
  std::copy_n(heldInput_.begin(), count, buffer);
  heldInput_.erase(heldInput_.begin(), heldInput_.begin() + static_cast<ptrdiff_t>(count));
  r.ax = static_cast<uint16_t>(count);
}

void Machine::getDate(InterruptRegisters& r) {
  const CalendarDate date = clock_.today();
  using namespace std::chrono;
  // The variable hides the type of the same name within its own initializer, hence the full
  // std::chrono::day there.
  const year_month_day day{year{date.year}, month{static_cast<unsigned>(date.month)},
                           std::chrono::day{static_cast<unsigned>(date.day)}};
  r.cx = static_cast<uint16_t>(date.year);
  r.dx = makeWord(static_cast<uint8_t>(date.month), static_cast<uint8_t>(date.day));
  // DOS counts weekdays from 0 for Sunday, as c_encoding() does, so a Saturday gives 6.
  setLow(r.ax, static_cast<uint8_t>(weekday{sys_days{day}}.c_encoding()));
}

}  // namespace tarvin
