#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "bounded_text.h"
#include "text_file.h"

namespace tovrik {

inline constexpr std::size_t kListLineLength = 255;
inline constexpr int kFieldBoundsEntries = 20;
inline constexpr int kHighestFieldNumber = 9;

using ListLineText = BoundedText<kListLineLength>;

// Entry 2k-1 (counted from 1) is the position of the first character of field k, entry 2k the
// position just after its last one; positions count from 1 and 0 means not set.
using FieldBoundsTable = std::array<std::int16_t, kFieldBoundsEntries>;

// How list lines end.
enum class ListLineEnds {
  // Decided by the first line end: an LF alone makes the list Lf, a CR makes it CrLf.
  FromFirstLine,
  // A CR ends a line, an LF right after it is taken with it; an LF alone is text (DOS).
  CrLf,
  // An LF ends a line, a CR right before it is taken off; a CR alone is text.
  Lf,
  // A CR or an LF alone ends a line, CR LF ends one: DOS lines read from any list.
  CrLfOrLf,
};

struct ListLineState {
  ListLineText ListLine;
  FieldBoundsTable FieldBounds{};
};

// Fills FieldBounds from ListLine: fields are separated by blanks and commas, and a field that
// follows a double quote runs to the next double quote.
void SplitListLine(ListLineState& state);

// Reads the next line of `list` into ListLine (at most 255 characters, without its line end)
// and splits it. A Ctrl-Z or the end of the file ends the line without being taken. The first
// line end seen settles `ends` when it is FromFirstLine.
void ReadListLine(TextInput& list, ListLineEnds& ends, ListLineState& state);

// The text of field k (1 to 9); empty when the line has fewer than k fields.
std::string_view FieldText(const ListLineState& state, int k);

}  // namespace tovrik
