// Framing of the printer stream: which bytes make one command, its parameters, and the data
// it carries skipped, also when the stream stops inside a command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_reader.h"
#include "stream_bytes.h"

namespace tarvin::render {
namespace {

// Each completed command as text: 'A' for a character, CTL 15 for a control code, ESC 3 27
// for an escape sequence with its parameters.
std::vector<std::string> frame(const std::string& bytes) {
  CommandReader reader;
  std::vector<std::string> commands;
  for (char byte : bytes) {
    if (!reader.take(static_cast<uint8_t>(byte))) continue;
    const Command& c = reader.command();
    // Appended piece by piece: GCC 12 at -O3 warns falsely of overlapping copies in "'" + text.
    std::string text;
    switch (c.kind) {
      case Command::Kind::Character:
        text.append(1, '\'').append(1, static_cast<char>(c.code)).append(1, '\'');
        break;
      case Command::Kind::Control:
        text.append("CTL ").append(std::to_string(c.code));
        break;
      case Command::Kind::Escape:
        text.append("ESC ").append(1, static_cast<char>(c.code));
        for (uint8_t i = 0; i < c.count; ++i)
          text.append(1, ' ').append(std::to_string(c.parameters[i]));
        break;
    }
    commands.push_back(text);
  }
  return commands;
}

using Commands = std::vector<std::string>;

TEST(CommandReader, FramesEachCommandWithItsParameters) {
  struct Case {
    const char* what;
    std::string bytes;
    Commands commands;
  };
  const std::string esc = "\x1b";
  const Case cases[] = {
      {"characters, code page 437 included", "A\x80\xff", {"'A'", "'\x80'", "'\xff'"}},
      {"control codes and DEL", "\x0f\r\n\x7f", {"CTL 15", "CTL 13", "CTL 10", "CTL 127"}},
      {"no parameter", esc + "@" + esc + "E", {"ESC @", "ESC E"}},
      {"a parameter that is ESC itself", esc + "3" + esc + "X", {"ESC 3 27", "'X'"}},
      {"form length in lines", esc + "CB", {"ESC C 66"}},
      {"form length in inches", esc + "C" + bytes({0, 1}) + "X", {"ESC C 0 1", "'X'"}},
      {"ESC SI and ESC SO", esc + "\x0f" + esc + "\x0e", {"ESC \x0f", "ESC \x0e"}},
      {"two parameters", esc + "$" + bytes({10, 1}) + "X", {"ESC $ 10 1", "'X'"}},
      {"tab stops to NUL", esc + "D" + bytes({8, 16, 24, 0}) + "X", {"ESC D 8 16 24", "'X'"}},
      {"tab stops end at a value not above the last",
       esc + "D" + bytes({8, 4}) + "X",
       {"ESC D 8", "'X'"}},
      {"no tab stops", esc + "D" + bytes({0}) + "X", {"ESC D", "'X'"}},
      {"vertical channel stops after the channel",
       esc + "b" + bytes({1, 10, 20, 0}),
       {"ESC b 1 10 20"}},
      {"bit image data, ESC included, skipped",
       esc + "K" + bytes({3, 0}) + esc + "@A" + "X",
       {"ESC K 3 0", "'X'"}},
      {"9-pin graphics of one byte a column",
       esc + "*" + bytes({1, 2, 0}) + "ab" + "X",
       {"ESC * 1 2 0", "'X'"}},
      {"24-pin graphics of three bytes a column",
       esc + "*" + bytes({32, 1, 0}) + "abc" + "X",
       {"ESC * 32 1 0", "'X'"}},
      {"9-pin graphics of two bytes a column",
       esc + "^" + bytes({0, 2, 0}) + "abcd" + "X",
       {"ESC ^ 0 2 0", "'X'"}},
      {"user characters, 12 bytes each",
       esc + "&" + bytes({0, 65, 66}) + std::string(24, 'd') + "X",
       {"ESC & 0 65 66", "'X'"}},
      {"extended command with its length",
       esc + "(" + bytes({'U', 1, 0, 10}) + "X",
       {"ESC ( 85 1 0", "'X'"}},
      {"unknown command: the code only", esc + "zX", {"ESC z", "'X'"}},
      {"parameter of a skipped command", esc + "x1X", {"ESC x 49", "'X'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(frame(c.bytes), c.commands);
  }
}

TEST(CommandReader, TabListHoldsAtMost32Stops) {
  std::string list =
      "\x1b"
      "D";
  for (int stop = 1; stop <= 33; ++stop)
    list += static_cast<char>(stop);
  const Commands commands = frame(list);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_TRUE(commands[0].ends_with(" 31 32")) << commands[0];
  EXPECT_EQ(commands[1], "'!'");  // the 33rd value, 33, is a character of its own
}

TEST(CommandReader, StreamCutInsideACommandCompletesNothing) {
  const std::string esc = "\x1b";
  for (const std::string& cut :
       {esc, esc + "C", esc + "C" + bytes({0}), esc + "D" + bytes({8, 16}), esc + "K" + bytes({5}),
        esc + "K" + bytes({5, 0}) + "ab", esc + "(" + bytes({'U', 9})}) {
    SCOPED_TRACE(testing::PrintToString(cut));
    const Commands commands = frame("A" + cut);
    // Bit images are complete with their count; their data may still be missing.
    const bool graphics = cut.size() >= 4 && cut[1] == 'K';
    EXPECT_EQ(commands.size(), graphics ? 2u : 1u);
  }
}

}  // namespace
}  // namespace tarvin::render
