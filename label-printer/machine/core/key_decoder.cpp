#include "key_decoder.h"

#include <array>

#include "cp437.h"
#include "pc_keys.h"

namespace tarvin {
namespace {

constexpr char kEscape = '\x1b';
constexpr size_t kLongestSequence = 32;  // longer unfinished sequences are junk

struct Sequence {
  std::string_view bytes;
  KeyStroke key;
};

// Escape sequences of xterm and its kin, the Linux console, rxvt and VT
// terminals, in normal and application cursor mode.
constexpr std::array kSequences = {
    Sequence{"\x1b[A", pckeys::Up},
    Sequence{"\x1bOA", pckeys::Up},
    Sequence{"\x1b[B", pckeys::Down},
    Sequence{"\x1bOB", pckeys::Down},
    Sequence{"\x1b[C", pckeys::Right},
    Sequence{"\x1bOC", pckeys::Right},
    Sequence{"\x1b[D", pckeys::Left},
    Sequence{"\x1bOD", pckeys::Left},
    Sequence{"\x1b[H", pckeys::Home},
    Sequence{"\x1bOH", pckeys::Home},
    Sequence{"\x1b[1~", pckeys::Home},
    Sequence{"\x1b[7~", pckeys::Home},
    Sequence{"\x1b[F", pckeys::End},
    Sequence{"\x1bOF", pckeys::End},
    Sequence{"\x1b[4~", pckeys::End},
    Sequence{"\x1b[8~", pckeys::End},
    Sequence{"\x1b[5~", pckeys::PgUp},
    Sequence{"\x1b[6~", pckeys::PgDn},
    Sequence{"\x1b[2~", pckeys::Ins},
    Sequence{"\x1b[3~", pckeys::Del},
    Sequence{"\x1b[1;5D", pckeys::CtrlLeft},
    Sequence{"\x1bOd", pckeys::CtrlLeft},
    Sequence{"\x1b[1;5C", pckeys::CtrlRight},
    Sequence{"\x1bOc", pckeys::CtrlRight},
    Sequence{"\x1b[1;5H", pckeys::CtrlHome},
    Sequence{"\x1b[7^", pckeys::CtrlHome},
    Sequence{"\x1b[1;5F", pckeys::CtrlEnd},
    Sequence{"\x1b[8^", pckeys::CtrlEnd},
    Sequence{"\x1bOP", pckeys::function(1)},
    Sequence{"\x1b[11~", pckeys::function(1)},
    Sequence{"\x1b[[A", pckeys::function(1)},
    Sequence{"\x1bOQ", pckeys::function(2)},
    Sequence{"\x1b[12~", pckeys::function(2)},
    Sequence{"\x1b[[B", pckeys::function(2)},
    Sequence{"\x1bOR", pckeys::function(3)},
    Sequence{"\x1b[13~", pckeys::function(3)},
    Sequence{"\x1b[[C", pckeys::function(3)},
    Sequence{"\x1bOS", pckeys::function(4)},
    Sequence{"\x1b[14~", pckeys::function(4)},
    Sequence{"\x1b[[D", pckeys::function(4)},
    Sequence{"\x1b[15~", pckeys::function(5)},
    Sequence{"\x1b[[E", pckeys::function(5)},
    Sequence{"\x1b[17~", pckeys::function(6)},
    Sequence{"\x1b[18~", pckeys::function(7)},
    Sequence{"\x1b[19~", pckeys::function(8)},
    Sequence{"\x1b[20~", pckeys::function(9)},
    Sequence{"\x1b[21~", pckeys::function(10)},
    Sequence{"\x1bOM", pckeys::Return},
};

bool isFinalByte(char c) {
  return c >= 0x40 && c <= 0x7E;
}

KeyStroke plainKey(uint8_t byte) {
  if (byte == 0x7F) return pckeys::Backspace;  // what most terminals send for Backspace
  return pckeys::forCharacter(byte);
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
  pending_.append(bytes);
  decode();
}

void KeyDecoder::delayPassed() {
  if (pending_ == std::string(1, kEscape)) keys_.push_back(pckeys::Esc);
  pending_.clear();
}

bool KeyDecoder::next(KeyStroke& key) {
  if (keys_.empty()) return false;
  key = keys_.front();
  keys_.pop_front();
  return true;
}

void KeyDecoder::decode() {
  while (!pending_.empty()) {
    const auto first = static_cast<uint8_t>(pending_[0]);
    size_t used = 1;
    if (first == kEscape) {
      used = decodeEscape();
    } else if (first >= 0x80) {
      used = decodeUtf8();
    } else {
      keys_.push_back(plainKey(first));
    }
    if (used == 0) return;  // wait for the rest
    pending_.erase(0, used);
  }
}

size_t KeyDecoder::decodeEscape() {
  if (pending_.size() < 2) return 0;
  const char second = pending_[1];
  size_t length = 0;
  if (second == '[') {
    if (pending_.size() >= 3 && pending_[2] == '[') {
      length = 4;  // the Linux console's F1 to F5
    } else {
      size_t end = 2;
      while (end < pending_.size() && !isFinalByte(pending_[end]))
        ++end;
      if (end == pending_.size()) return pending_.size() > kLongestSequence ? pending_.size() : 0;
      length = end + 1;
    }
  } else if (second == 'O') {
    length = 3;
  } else if (second == kEscape) {
    keys_.push_back(pckeys::Esc);  // the second Esc starts something new
    return 1;
  } else if (second >= '0' && second <= '9') {
    // Alt and a digit: many terminals keep F10 for themselves, so Alt-1 to
    // Alt-9 stand for F1 to F9 and Alt-0 for F10.
    keys_.push_back(pckeys::function(second == '0' ? 10 : second - '0'));
    return 2;
  } else if (static_cast<uint8_t>(second) > 32 && static_cast<uint8_t>(second) < 127) {
    // Another Alt combination: an extended key with that key's scan code.
    keys_.push_back(KeyStroke{0, pckeys::forCharacter(static_cast<uint8_t>(second)).scan});
    return 2;
  } else {
    keys_.push_back(pckeys::Esc);
    return 1;
  }
  if (pending_.size() < length) return 0;
  const std::string_view sequence(pending_.data(), length);
  for (const Sequence& known : kSequences) {
    if (known.bytes == sequence) {
      keys_.push_back(known.key);
      break;
    }
  }
  return length;  // an unknown sequence is dropped whole
}

size_t KeyDecoder::decodeUtf8() {
  const Utf8Sequence sequence = readUtf8(pending_);
  if (sequence.length == 0) return 1;  // a stray continuation byte
  if (sequence.valid < sequence.length) {
    // Broken: drop what came of it; cut short: wait for the rest.
    return sequence.valid < pending_.size() ? sequence.valid : 0;
  }
  const int character = unicodeToCp437(sequence.codePoint);
  if (character >= 0) keys_.push_back(pckeys::forCharacter(static_cast<uint8_t>(character)));
  return sequence.length;
}

}  // namespace tarvin
