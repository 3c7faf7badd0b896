#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "bounded_text.h"
#include "text_file.h"

namespace tovrik {

// The longest list line of a DOS list; a Linux list line may be a LongText.
inline constexpr std::size_t kListLineLength = 255;
inline constexpr int kFieldBoundsEntries = 20;
inline constexpr int kHighestFieldNumber = 9;

// Entry 2k-1 (counted from 1) is the position of the first character of field k, entry 2k the
// position just after its last one; positions count from 1 and 0 means not set.
using FieldBoundsTable = std::array<std::int32_t, kFieldBoundsEntries>;

// How list lines end.
enum class ListLineEnds {
  // Decided by the first line end: an LF alone makes the list LfAsIs, a CR makes it CrLf.
  FromFirstLine,
  // A CR ends a line, an LF right after it is taken with it; an LF alone is text (DOS).
  CrLf,
  // An LF ends a line, a CR right before it is taken off; a CR alone is text (--lf).
  Lf,
  // An LF ends a line; a CR anywhere is text, as in a file name (found from the first line).
  LfAsIs,
  // A CR or an LF alone ends a line, CR LF ends one: DOS lines read from any list.
  CrLfOrLf,
  // A NUL byte ends an item; every other byte, CR, LF and Ctrl-Z included, is text.
  Nul,
};

// A DOS list keeps the limits and the plain text of DOS commands; a Linux list quotes what it
// puts into a command for the shell. Only CR LF lines make a DOS list.
inline bool IsDosList(ListLineEnds ends) {
  return ends == ListLineEnds::CrLf || ends == ListLineEnds::CrLfOrLf;
}

struct ListLineState {
  LongText ListLine;
  FieldBoundsTable FieldBounds{};
};

// Fills FieldBounds from ListLine: fields are separated by blanks and commas, and a field that
// follows a double quote runs to the next double quote.
void SplitListLine(ListLineState& state);

// Reads the next line of `list` into ListLine (without its line end; ListLine.Needed() tells
// the length of a line too long to hold) and splits it, unless `split` is false (for a template
// without fields). A Ctrl-Z (but in a NUL list) or the end of the file ends the line without
// being taken. The first line end seen settles `ends` when it is FromFirstLine.
void ReadListLine(TextInput& list, ListLineEnds& ends, ListLineState& state, bool split = true);

// The text of field k (1 to 9); empty when the line has fewer than k fields.
std::string_view FieldText(const ListLineState& state, int k);

}  // namespace tovrik
