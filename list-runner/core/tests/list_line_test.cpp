#include "list_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_dos.h"

namespace tovrik {
namespace {

ListLineState Split(const std::string& text) {
  ListLineState state;
  state.ListLine.Append(text);
  SplitListLine(state);
  return state;
}

std::vector<std::string> Fields(const ListLineState& state) {
  std::vector<std::string> fields;
  for (int k = 1; k <= kHighestFieldNumber; ++k) {
    // Index 2k - 2 is where field k starts, counting from 0; a 0 there means the line has no such
    // field.
    if (state.FieldBounds[2 * k - 2] != 0) fields.emplace_back(FieldText(state, k));
  }
  return fields;
}

struct SplitCase {
  std::string line;
  std::vector<int> bounds;  // entries 1 to 6
  std::vector<std::string> fields;
};

TEST(TovrikSplitListLine, SplitsAsTheExamplesShow) {
  // In the first row the quote is character 3, so field 2 starts at 4 and its end, 7, is the
  // closing quote: 7 - 4 = 3 characters. A quote also ends an unquoted field, as in ab"cd ef".
  // Empty quotes make no field, a blank right after a quote leaves the text to be split at blanks,
  // an unclosed quote runs to the end of the line, and a tab does not separate.
  const std::vector<SplitCase> cases = {
      {R"(a "b c" d)", {1, 2, 4, 7, 9, 10}, {"a", "b c", "d"}},
      {R"("a b",c)", {2, 5, 7, 8, 0, 0}, {"a b", "c"}},
      {R"(ab"cd ef")", {1, 3, 4, 9, 0, 0}, {"ab", "cd ef"}},
      {R"("a""b")", {2, 3, 5, 6, 0, 0}, {"a", "b"}},
      {R"(" a b")", {3, 4, 5, 6, 0, 0}, {"a", "b"}},
      {R"(a "" b)", {1, 2, 6, 7, 0, 0}, {"a", "b"}},
      {"a,,b", {1, 2, 4, 5, 0, 0}, {"a", "b"}},
      {",a,", {2, 3, 0, 0, 0, 0}, {"a"}},
      {R"(a "b c)", {1, 2, 4, 7, 0, 0}, {"a", "b c"}},
      {"a\tb c", {1, 4, 5, 6, 0, 0}, {"a\tb", "c"}},
      {"", {0, 0, 0, 0, 0, 0}, {}},
      {"   ", {0, 0, 0, 0, 0, 0}, {}},
      // Characters above 127 are ordinary field characters.
      {"\xE9t\xE9,x", {1, 4, 5, 6, 0, 0}, {"\xE9t\xE9", "x"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.line);
    const ListLineState state = Split(c.line);
    EXPECT_EQ(std::vector<int>(state.FieldBounds.begin(), state.FieldBounds.begin() + 6), c.bounds);
    // No row has more than three fields, so entries 7 to 20 must stay 0.
    EXPECT_TRUE(std::all_of(state.FieldBounds.begin() + 6, state.FieldBounds.end(),
                            [](int entry) { return entry == 0; }));
    EXPECT_EQ(Fields(state), c.fields);
  }
}

TEST(TovrikSplitListLine, FieldEndingAtTheLastOf255CharactersEndsAt256) {
  // 2 + 253 characters fill the line exactly; the end position 256 is one more than an unsigned
  // byte can hold.
  const ListLineState state = Split("a " + std::string(253, 'x'));
  EXPECT_EQ(state.FieldBounds[2], 3);
  EXPECT_EQ(state.FieldBounds[3], 256);
  EXPECT_EQ(FieldText(state, 2), std::string(253, 'x'));
}

TEST(TovrikSplitListLine, FieldsPastTheTenthChangeNothingElse) {
  // The table has room for ten fields, so fields 11 to 13 must be dropped without touching its
  // last pair. Field 10 is recorded there although FieldText is specified for 1 to 9 only.
  const ListLineState state = Split("1 2 3 4 5 6 7 8 9 10 11 12 \"13 14\"");
  EXPECT_EQ(Fields(state), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
  EXPECT_EQ(state.FieldBounds[18], 19);  // field 10 starts at 19 and ends at 21
  EXPECT_EQ(state.FieldBounds[19], 21);
}

TEST(TovrikFieldText, FieldsALineDoesNotHaveAreEmpty) {
  const ListLineState state = Split("\"My File.txt\",B:");
  EXPECT_EQ(FieldText(state, 1), "My File.txt");
  EXPECT_EQ(FieldText(state, 2), "B:");
  EXPECT_EQ(FieldText(state, 3), "");
  EXPECT_EQ(FieldText(state, 9), "");
}

// Reads lines the way the list loop does: until the end of the input or a Ctrl-Z.
std::vector<std::string> ReadAll(const std::string& input, ListLineEnds& ends) {
  MemoryDos dos;
  dos.standardInput.bytes = input;
  TextInput list;
  // The empty name selects standard input. ASSERT_EQ cannot be used here, as it needs a function
  // that returns void.
  EXPECT_EQ(list.Open(dos, ""), DosError::None);
  ListLineState state;
  std::vector<std::string> lines;
  while (list.Peek() != kEndOfText && list.Peek() != kCtrlZ) {
    ReadListLine(list, ends, state);
    // Copied into a string because the next read overwrites ListLine.
    lines.emplace_back(state.ListLine.View());
  }
  return lines;
}

std::vector<std::string> ReadAll(const std::string& input) {
  ListLineEnds ends = ListLineEnds::CrLf;
  return ReadAll(input, ends);
}

TEST(TovrikReadListLine, CrLfLinesEndAtTheirCarriageReturn) {
  const std::string long300 = std::string(254, 'a') + "bcdef";
  const std::string exact255 = std::string(255, 'z');
  const std::string withLineFeeds = std::string("a\nb\nc");
  struct Case {
    std::string input;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"last without end", {"last without end"}},
      {"\r\n\r\nx\r\n", {"", "", "x"}},
      {"a\rb\r\r\nc", {"a", "b", "", "c"}},
      {"a\nb\nc\r\nd", {withLineFeeds, "d"}},
      {"one\r\ntw\x1Ao\r\nthree\r\n", {"one", "tw"}},
      {"one\r\n\x1Atwo\r\n", {"one"}},
      {"\x1A", {}},
      {"", {}},
      // A line longer than a DOS list allows is read whole: the run refuses it, never cuts it.
      {long300 + "\r\nnext\r\n", {long300, "next"}},
      {exact255 + "\r\nnext", {exact255, "next"}},
      {std::string(300, 'q') + "\x1Alost", {std::string(300, 'q')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input.substr(0, 40)));
    EXPECT_EQ(ReadAll(c.input), c.lines);
  }
}

TEST(TovrikReadListLine, LinesSpanningBufferBlocksAreWhole) {
  std::string input;
  std::vector<std::string> expected;
  // The changing number of dots varies the line lengths, so block boundaries fall at different
  // places in a line. The 1185 bytes in all span more than nine blocks of 128.
  for (int i = 0; i < 100; ++i) {
    expected.push_back("line " + std::to_string(i) +
                       std::string(static_cast<std::size_t>(i % 7), '.'));
    input += expected.back() + "\r\n";
  }
  EXPECT_EQ(ReadAll(input), expected);
}

TEST(TovrikReadListLine, TheFirstLineEndDecidesHowLinesEnd) {
  const std::string long300 = std::string(300, 'x');
  const std::string exact255 = std::string(255, 'z');
  struct Case {
    std::string input;
    std::vector<std::string> lines;
    ListLineEnds decided;
  };
  const std::vector<Case> cases = {
      {"one\ntwo\n", {"one", "two"}, ListLineEnds::LfAsIs},
      {"one\r\ntwo\r\n", {"one", "two"}, ListLineEnds::CrLf},
      // Decided once: a later LF alone stays inside a CR LF list's line, as on DOS.
      {"a\r\nb\nc\r\nd", {"a", "b\nc", "d"}, ListLineEnds::CrLf},
      // In an LF list a CR is part of the line, as in a file name, also right before an LF.
      {"a\nb\r\nc\rd\n\r\n", {"a", "b\r", "c\rd", "\r"}, ListLineEnds::LfAsIs},
      {"a\nb\r\r\nc\r", {"a", "b\r\r", "c\r"}, ListLineEnds::LfAsIs},
      // A lone CR first is a DOS line end.
      {"a\rb\nc\r\n", {"a", "b\nc"}, ListLineEnds::CrLf},
      {"\na\n", {"", "a"}, ListLineEnds::LfAsIs},
      {"\r\na\nb\r\n", {"", "a\nb"}, ListLineEnds::CrLf},
      // A long first line is read to its real line end.
      {long300 + "\nnext\n", {long300, "next"}, ListLineEnds::LfAsIs},
      {long300 + "\r\nnext\nmore\r\n", {long300, "next\nmore"}, ListLineEnds::CrLf},
      {"a\n" + exact255 + "\r\nb", {"a", exact255 + "\r", "b"}, ListLineEnds::LfAsIs},
      {"a\nb\x1A"
       "c\n",
       {"a", "b"},
       ListLineEnds::LfAsIs},
      // Without a line end nothing is decided.
      {"only", {"only"}, ListLineEnds::FromFirstLine},
      {"", {}, ListLineEnds::FromFirstLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input.substr(0, 40)));
    ListLineEnds ends = ListLineEnds::FromFirstLine;
    EXPECT_EQ(ReadAll(c.input, ends), c.lines);
    EXPECT_EQ(ends, c.decided);
  }
}

TEST(TovrikReadListLine, ForcedLineEndsHoldForTheWholeList) {
  struct Case {
    ListLineEnds ends;
    std::vector<std::string> lines;
  };
  using namespace std::string_literals;
  const std::string input = "a\rb\r\nc\nd\r\re\0f\x1Ag\0\0h"s;
  const std::vector<Case> cases = {
      {ListLineEnds::Lf, {"a\rb", "c", "d\r\re\0f"s}},
      {ListLineEnds::CrLfOrLf, {"a", "b", "c", "d", "", "e\0f"s}},
      {ListLineEnds::CrLf, {"a", "b", "c\nd", "", "e\0f"s}},
      // NUL items: every other byte is text, a Ctrl-Z too; an empty item is an item.
      {ListLineEnds::Nul, {"a\rb\r\nc\nd\r\re", "f\x1Ag", "", "h"}},
  };
  for (const Case& c : cases) {
    ListLineEnds ends = c.ends;
    EXPECT_EQ(ReadAll(input, ends), c.lines);
    EXPECT_EQ(ends, c.ends);
  }
}

TEST(TovrikReadListLine, ALineLongerThanALinuxLineIsCountedToItsEnd) {
  MemoryDos dos;
  dos.standardInput.bytes = std::string(kLongTextLength + 5, 'x') + "\nnext\n";
  TextInput list;
  ASSERT_EQ(list.Open(dos, ""), DosError::None);
  ListLineState state;
  ListLineEnds ends = ListLineEnds::FromFirstLine;
  ReadListLine(list, ends, state);
  EXPECT_EQ(state.ListLine.Length(), kLongTextLength);
  EXPECT_EQ(state.ListLine.Needed(), kLongTextLength + 5);
  ReadListLine(list, ends, state);
  EXPECT_EQ(state.ListLine.View(), "next");
}

TEST(TovrikReadListLine, ACarriageReturnAndItsLineFeedInTwoBlocksEndOneLfLine) {
  // The CR is the last byte of the first 128-byte block.
  const std::string middle(125, 'm');
  ListLineEnds ends = ListLineEnds::FromFirstLine;
  EXPECT_EQ(ReadAll("a\n" + middle + "\r\nnext\n", ends),
            (std::vector<std::string>{"a", middle + "\r", "next"}));
  ends = ListLineEnds::Lf;
  EXPECT_EQ(ReadAll("a\n" + middle + "\rb\n", ends),
            (std::vector<std::string>{"a", middle + "\rb"}));
}

TEST(TovrikReadListLine, SplitsEachLineAfresh) {
  MemoryDos dos;
  dos.standardInput.bytes = "a b c\r\nd\r\n";
  TextInput list;
  ASSERT_EQ(list.Open(dos, ""), DosError::None);
  // One state serves both reads: field 2 was "b" after the first line and must be unset after the
  // second.
  ListLineState state;
  ListLineEnds ends = ListLineEnds::FromFirstLine;
  ReadListLine(list, ends, state);
  ReadListLine(list, ends, state);
  EXPECT_EQ(FieldText(state, 1), "d");
  EXPECT_EQ(FieldText(state, 2), "");
}

}  // namespace
}  // namespace tovrik
