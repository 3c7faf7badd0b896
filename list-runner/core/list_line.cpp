#include "list_line.h"

namespace tovrik {

namespace {
constexpr char kBlank = ' ';
constexpr char kComma = ',';
constexpr char kQuote = '"';
constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;
}  // namespace

void SplitListLine(ListLineState& state) {
  state.FieldBounds.fill(0);
  const std::string_view line = state.ListLine.View();
  const int n = static_cast<int>(line.size());
  bool inGap = true;
  bool inQuote = false;
  int recorded = 0;
  // Position n + 1 holds a double quote that is not part of the line: it closes an open field.
  for (int i = 1; i <= n + 1; ++i) {
    const char c = i <= n ? line[i - 1] : kQuote;
    const bool separator = inQuote ? c == kQuote : (c == kBlank || c == kComma || c == kQuote);
    if (separator == inGap) continue;
    ++recorded;
    inQuote = i > 1 && line[i - 2] == kQuote && !inQuote;
    // Positions after the twentieth belong to fields beyond the tenth, which nothing refers to.
    if (recorded <= kFieldBoundsEntries) {
      state.FieldBounds[recorded - 1] = static_cast<std::int32_t>(i);
    }
    inGap = !inGap;
  }
}

namespace {

// How many characters at the start of `text` are plain text of a line: neither CR, LF nor
// Ctrl-Z (nor NUL in a NUL list). They are taken in one piece.
std::size_t PlainRun(std::string_view text, bool nulList) {
  std::size_t i = 0;
  if (nulList) {
    while (i < text.size() && text[i] != '\0')
      ++i;
    return i;
  }
  while (i < text.size() && text[i] != '\r' && text[i] != '\n' && text[i] != kCtrlZ)
    ++i;
  return i;
}

}  // namespace

void ReadListLine(TextInput& list, ListLineEnds& ends, ListLineState& state, bool split) {
  state.ListLine.Clear();
  const bool nulList = ends == ListLineEnds::Nul;
  const bool carriageReturnEnds =
      ends != ListLineEnds::Lf && ends != ListLineEnds::LfAsIs && !nulList;
  const bool carriageReturnTakenOff = ends == ListLineEnds::Lf;
  const bool lineFeedEnds = ends != ListLineEnds::CrLf && !nulList;
  // Characters past what ListLine holds are counted up to the line end. In an LF list a CR is
  // held back until the next character shows whether it is part of the line end.
  bool heldCarriageReturn = false;
  for (;;) {
    if (!heldCarriageReturn) {
      const std::string_view ahead = list.ReadAhead();
      const std::size_t plain = PlainRun(ahead, nulList);
      state.ListLine.Append(ahead.substr(0, plain));
      list.Advance(plain);
    }
    const int c = list.Peek();
    if (c == kEndOfText || (c == kCtrlZ && !nulList)) break;
    if (nulList && c == 0) {
      list.Advance();  // the item's end; nothing after it is read before its command runs
      if (split) SplitListLine(state);
      return;
    }
    if ((c == kCarriageReturn && carriageReturnEnds) || (c == kLineFeed && lineFeedEnds)) break;
    list.Advance();
    if (heldCarriageReturn) state.ListLine.Append(static_cast<char>(kCarriageReturn));
    heldCarriageReturn = c == kCarriageReturn && carriageReturnTakenOff;
    if (!heldCarriageReturn) state.ListLine.Append(static_cast<char>(c));
  }
  const int end = list.Peek();
  if (end == kCarriageReturn && carriageReturnEnds) {
    list.Advance();
    if (list.Peek() == kLineFeed) list.Advance();
    if (ends == ListLineEnds::FromFirstLine) ends = ListLineEnds::CrLf;
  } else if (end == kLineFeed && lineFeedEnds) {
    list.Advance();
    if (ends == ListLineEnds::FromFirstLine) ends = ListLineEnds::LfAsIs;
  } else if (heldCarriageReturn) {
    state.ListLine.Append(static_cast<char>(kCarriageReturn));  // the list ends after a CR
  }
  if (split) SplitListLine(state);
}

std::string_view FieldText(const ListLineState& state, int k) {
  if (k < 1 || k > kHighestFieldNumber) return {};
  const int start = state.FieldBounds[2 * k - 2];
  const int end = state.FieldBounds[2 * k - 1];
  if (start == 0 || end < start) return {};
  return state.ListLine.View().substr(static_cast<std::size_t>(start - 1),
                                      static_cast<std::size_t>(end - start));
}

}  // namespace tovrik
