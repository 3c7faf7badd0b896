#pragma once

#include <cstddef>
#include <string_view>

#include "bounded_text.h"
#include "list_line.h"

namespace tovrik {

inline constexpr std::size_t kTextLength = 80;
using Text80 = BoundedText<kTextLength>;

// Bytes 1 to 9 in CommandTemplate stand for fields 1 to 9, byte 10 for the whole list line.
// Literal text never holds them: parameters hold no character with a code of 32 or below.
inline constexpr char kLineMarker = 10;

struct TemplateState {
  Text80 CommandTemplate;
  bool WriteMode = false;
  Text80 ListFileName;    // empty: standard input
  Text80 OutputFileName;  // empty: standard output
};

// The parameters of `commandTail`, each followed by one blank, cut to 80 characters. Gives the
// length the whole text needs, its closing blank included: above 80 when it had to be cut.
std::size_t JoinParameters(std::string_view commandTail, Text80& templateText);

// Turns the template text into CommandTemplate: codes @1..@9 and @L become markers, @T sets
// WriteMode, @I and @O append the following word to ListFileName and OutputFileName, outermost
// braces protect their contents and are dropped. The last character is never copied.
void NormaliseTemplate(std::string_view templateText, TemplateState& state);

// One command: CommandTemplate with each marker replaced by the text it stands for, cut to 80
// characters (command.Truncated() tells that something was cut).
void ExpandTemplate(std::string_view commandTemplate, const ListLineState& line, Text80& command);

}  // namespace tovrik
