// Frames the printer stream into commands: printable characters, control codes and ESC
// sequences with their parameters. Data that a command carries (bit images, character
// definitions) is counted off without being kept, and a stream may stop anywhere: a command
// cut short is simply never completed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvin::render {

inline constexpr uint8_t kEsc = 0x1B;

struct Command {
  enum class Kind : uint8_t { Character, Control, Escape };
  Kind kind = Kind::Character;
  uint8_t code = 0;   // the character, the control code, or the byte after ESC
  uint8_t count = 0;  // how many parameters were read
  // The fixed parameters, or the values of a list (tab stops of ESC D, ESC B, ESC b).
  std::array<uint8_t, 33> parameters{};

  // Parameters i and i + 1 as a 16-bit number, low byte first.
  int word(size_t i) const { return parameters[i] | parameters[i + 1] << 8; }
};

class CommandReader {
 public:
  // Takes the next byte of the stream; true when it completed a command, found in command()
  // until the next call.
  bool take(uint8_t byte);
  const Command& command() const { return command_; }
  // True while the bytes taken are the data the last command carries (counted, never a
  // command of their own).
  bool carriesData() const { return state_ == State::Data || state_ == State::Runs; }

 private:
  // Runs: raster data packed in runs, counted by what it unpacks to.
  enum class State : uint8_t { Idle, Code, Parameters, List, Data, Runs };

  bool startEscape(uint8_t code);
  bool parametersDone();
  void takeRun(uint8_t byte);

  State state_ = State::Idle;
  Command command_;
  uint8_t wanted_ = 0;        // fixed parameters still to read
  uint8_t listMax_ = 0;       // values a list may hold after its fixed parameters
  uint32_t dataLeft_ = 0;     // bytes of carried data still to skip, or to unpack in runs
  uint32_t literalLeft_ = 0;  // bytes of the current run still to copy as they are
  uint32_t repeatCount_ = 0;  // times the next byte stands, for a repeating run
};

}  // namespace tarvin::render
