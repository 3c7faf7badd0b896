#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "dos.h"

namespace tovrik {

// Text files through a 128-byte buffer, as the run-time of a DOS program keeps them.
inline constexpr std::uint16_t kTextBufferSize = 128;
inline constexpr int kEndOfText = -1;
inline constexpr char kCtrlZ = 26;

// A text file read in blocks of 128 bytes.
class TextInput {
 public:
  // Opens `name` read-only; an empty name stands for standard input, which needs no opening.
  DosError Open(Dos& dos, std::string_view name);

  // The next character (0 to 255) without taking it, or kEndOfText at the end of the file
  // or after a failed read.
  int Peek() {
    if (position_ < count_ || Fill()) return buffer_[position_];
    return kEndOfText;
  }
  // Takes the character Peek() gave.
  void Advance() { ++position_; }
  // The characters read ahead and not yet taken (reading a block when none are); empty at the
  // end of the file.
  std::string_view ReadAhead() {
    if (position_ == count_ && !Fill()) return {};
    return {reinterpret_cast<const char*>(buffer_.data()) + position_,
            static_cast<std::size_t>(count_ - position_)};
  }
  // Takes `count` of the characters ReadAhead() gave.
  void Advance(std::size_t count) { position_ = static_cast<std::uint16_t>(position_ + count); }

  bool IsStandardInput() const { return handle_ == kStandardInput; }
  DosError Error() const { return error_; }
  // Closes a named file; standard input stays open.
  void Close();

 private:
  bool Fill();

  Dos* dos_ = nullptr;
  Handle handle_ = kStandardInput;
  std::array<std::uint8_t, kTextBufferSize> buffer_{};
  std::uint16_t position_ = 0;
  std::uint16_t count_ = 0;
  bool ended_ = false;
  DosError error_ = DosError::None;
};

// A text file written through a 128-byte buffer; lines end with CR LF, or LF alone when set so
// (for lists and batch files of POSIX tools). The console gets each
// line as soon as it is complete; a disk file or another device gets the buffer when it is full
// and at Close(), so that a long run to a printer or the null device costs few calls.
class TextOutput {
 public:
  // Opens `name` for appending, creating it when it does not exist; an empty name stands for
  // standard output. On a disk file a Ctrl-Z in the last 128 bytes is cut off with all after it.
  DosError Open(Dos& dos, std::string_view name);

  // Writes `text` and the line end. After a failed write nothing more is written; Error() tells.
  void WriteLine(std::string_view text);
  // LF alone ends the lines written from now on, or CR LF again.
  void EndLinesWithLineFeedOnly(bool lineFeedOnly) { lineFeedOnly_ = lineFeedOnly; }

  DosError Error() const { return error_; }
  // Writes what the buffer holds and closes a named file; standard output stays open.
  DosError Close();

 private:
  DosError CutAtCtrlZ();
  void Put(std::string_view bytes);
  void Flush();

  Dos* dos_ = nullptr;
  Handle handle_ = kStandardOutput;
  bool device_ = false;
  bool console_ = false;
  bool open_ = false;
  bool lineFeedOnly_ = false;
  std::array<std::uint8_t, kTextBufferSize> buffer_{};
  std::uint16_t count_ = 0;
  DosError error_ = DosError::None;
};

}  // namespace tovrik
