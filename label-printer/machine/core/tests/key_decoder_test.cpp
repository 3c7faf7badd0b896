// Terminal bytes to PC keys: sequences from the table, Alt-digits as function
// keys, UTF-8 into code page 437, and the Esc delay as an input.
#include <gtest/gtest.h>

#include <vector>

#include "key_decoder.h"
#include "pc_keys.h"

namespace tarvin {
namespace {

std::vector<KeyStroke> drain(KeyDecoder& decoder) {
  std::vector<KeyStroke> keys;
  KeyStroke key;
  while (decoder.next(key))
    keys.push_back(key);
  return keys;
}

// Decodes `bytes` fed at once and fed one byte at a time; both must agree.
std::vector<KeyStroke> decode(std::string_view bytes) {
  KeyDecoder whole;
  whole.feed(bytes);
  KeyDecoder split;
  for (char c : bytes)
    split.feed(std::string_view(&c, 1));
  const std::vector<KeyStroke> keys = drain(whole);
  EXPECT_EQ(drain(split), keys) << "fed byte by byte";
  EXPECT_FALSE(whole.waiting());
  return keys;
}

TEST(KeyDecoder, TranslatesTerminalInputToPcKeys) {
  using namespace pckeys;
  struct Case {
    std::string_view bytes;
    std::vector<KeyStroke> keys;
  };
  const Case cases[] = {
      {"\x1b[A\x1bOB\x1b[C\x1b[D", {Up, Down, Right, Left}},
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH\x1bOF", {Home, End, Home, End, Home, End}},
      {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {PgUp, PgDn, Ins, Del}},
      {"\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F", {CtrlLeft, CtrlRight, CtrlHome, CtrlEnd}},
      {"\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[[A",
       {function(1), function(4), function(5), function(10), function(1)}},
      {"\x1b"
       "1\x1b"
       "9\x1b"
       "0",
       {function(1), function(9), function(10)}},
      {"\r \x03\t\x1bOM", {Return, Space, CtrlC, Tab, Return}},
      {"\x7f\x08", {Backspace, Backspace}},
      {"aZ~", {{'a', 0x1E}, {'Z', 0x2C}, {'~', 0x29}}},
      {"\xc3\xa9\xe2\x94\x80", {{0x82, 0}, {0xC4, 0}}},  // é and a line character
      {"\xe2\x82\xac", {}},                              // no euro sign in code page 437
      {"\x1b[200~\x1b[I", {}},                           // unknown sequences vanish whole
      {"\x1b"
       "a",
       {{0, 0x1E}}},  // Alt-A: an extended key
      {"\x1b\x1b[A", {Esc, Up}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoder, LoneEscIsTheEscKeyOnlyAfterTheDelay) {
  KeyDecoder decoder;
  decoder.feed("\x1b");
  EXPECT_TRUE(drain(decoder).empty());
  EXPECT_TRUE(decoder.waiting());
  decoder.delayPassed();
  EXPECT_EQ(drain(decoder), std::vector<KeyStroke>{pckeys::Esc});
  EXPECT_FALSE(decoder.waiting());
}

TEST(KeyDecoder, SequenceCutOffByTheDelayIsDropped) {
  KeyDecoder decoder;
  decoder.feed("\x1b[1;");
  decoder.delayPassed();
  decoder.feed("x");
  EXPECT_EQ(drain(decoder), (std::vector<KeyStroke>{{'x', 0x2D}}));
}

}  // namespace
}  // namespace tarvin
