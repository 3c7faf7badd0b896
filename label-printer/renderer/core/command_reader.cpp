#include "command_reader.h"

#include <algorithm>

namespace tarvin::render {
namespace {

// Fixed parameter counts of the ESC sequences that have any; the rest take none.
constexpr std::array<uint8_t, 256> fixedParameterCounts() {
  std::array<uint8_t, 256> counts{};
  for (char code :
       {' ', '!', '%', '+', '-', '/', '3', 'A', 'C', 'I', 'J', 'N', 'Q', 'R', 'S', 'U',   'W',
        'a', 'b', 'h', 'i', 'j', 'k', 'l', 'm', 'p', 'q', 'r', 's', 't', 'w', 'x', '\x19'}) {
    counts[static_cast<uint8_t>(code)] = 1;
  }
  for (char code : {'$', '?', '\\', 'K', 'L', 'Y', 'Z', 'c', 'e', 'f'})
    counts[static_cast<uint8_t>(code)] = 2;
  for (char code : {'&', '(', '*', ':', 'X', '^'})
    counts[static_cast<uint8_t>(code)] = 3;
  counts['.'] = 6;  // raster graphics: c v h m nL nH
  return counts;
}

constexpr std::array<uint8_t, 256> kFixedParameters = fixedParameterCounts();

}  // namespace

bool CommandReader::take(uint8_t byte) {
  switch (state_) {
    case State::Idle:
      if (byte == kEsc) {
        state_ = State::Code;
        return false;
      }
      command_.kind =
          byte < 0x20 || byte == 0x7F ? Command::Kind::Control : Command::Kind::Character;
      command_.code = byte;
      command_.count = 0;
      return true;
    case State::Code:
      return startEscape(byte);
    case State::Parameters:
      command_.parameters[command_.count++] = byte;
      if (--wanted_ > 0) return false;
      return parametersDone();
    case State::List: {
      // A list ends at NUL, at a value not above the one before, or when it is full.
      const uint8_t fixed = command_.code == 'b' ? 1 : 0;
      const bool ascending =
          command_.count == fixed || byte > command_.parameters[command_.count - 1];
      if (byte == 0 || !ascending) {
        state_ = State::Idle;
        return true;
      }
      command_.parameters[command_.count++] = byte;
      if (command_.count - fixed < listMax_) return false;
      state_ = State::Idle;
      return true;
    }
    case State::Data:
      if (--dataLeft_ == 0) state_ = State::Idle;
      return false;
    case State::Runs:
      takeRun(byte);
      if (dataLeft_ == 0) state_ = State::Idle;
      return false;
  }
  return false;
}

bool CommandReader::startEscape(uint8_t code) {
  command_.kind = Command::Kind::Escape;
  command_.code = code;
  command_.count = 0;
  wanted_ = kFixedParameters[code];
  listMax_ = code == 'D' ? 32 : code == 'B' || code == 'b' ? 16 : 0;
  if (wanted_ > 0) {
    state_ = State::Parameters;
    return false;
  }
  return parametersDone();
}

// The fixed parameters are in: the command is complete, or goes on with a second form's
// parameter, a list or carried data.
bool CommandReader::parametersDone() {
  const auto& p = command_.parameters;
  if (command_.code == 'C' && command_.count == 1 && p[0] == 0) {
    wanted_ = 1;  // ESC C NUL n: the length in inches
    state_ = State::Parameters;
    return false;
  }
  if (listMax_ > 0) {
    state_ = State::List;
    return false;
  }
  dataLeft_ = 0;
  switch (command_.code) {
    case 'K':
    case 'L':
    case 'Y':
    case 'Z':
      dataLeft_ = command_.word(0);
      break;
    case '*':
      // Modes from 32 on are 24-pin ones, with three bytes to a column.
      dataLeft_ = command_.word(1) * (p[0] >= 32 ? 3u : 1u);
      break;
    case '^':
      dataLeft_ = command_.word(1) * 2u;
      break;
    case '&':
      // Characters n to m, each an attribute byte and 11 columns.
      dataLeft_ = p[2] >= p[1] ? (p[2] - p[1] + 1u) * 12u : 0u;
      break;
    case '(':
      dataLeft_ = command_.word(1);
      break;
    case '.': {
      // m rows of the width in dots, 8 dots a byte: as they are (c = 0) or packed in runs
      // (c = 1). Other packings carry no length of their own; only the header is skipped.
      const uint32_t rowBytes = (command_.word(4) + 7u) / 8u;
      if (p[0] == 0 || p[0] == 1) dataLeft_ = p[3] * rowBytes;
      if (p[0] == 1 && dataLeft_ > 0) {
        literalLeft_ = 0;
        repeatCount_ = 0;
        state_ = State::Runs;
        return true;
      }
      break;
    }
    default:
      break;
  }
  state_ = dataLeft_ > 0 ? State::Data : State::Idle;
  return true;
}

// A run's first byte n is a count: up to 127, n + 1 bytes follow as they are; from 128, the
// one byte that follows stands 257 - n times.
void CommandReader::takeRun(uint8_t byte) {
  if (literalLeft_ > 0) {
    --literalLeft_;
    --dataLeft_;
  } else if (repeatCount_ > 0) {
    dataLeft_ -= std::min(repeatCount_, dataLeft_);
    repeatCount_ = 0;
  } else if (byte < 128) {
    literalLeft_ = std::min<uint32_t>(byte + 1u, dataLeft_);
  } else {
    repeatCount_ = 257u - byte;
  }
}

}  // namespace tarvin::render
