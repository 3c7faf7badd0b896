#pragma once

#include <cstddef>
#include <string_view>

#include "bounded_text.h"
#include "list_line.h"

namespace tovrik {

// The longest template, name and command of a DOS list.
inline constexpr std::size_t kTextLength = 80;
using Text80 = BoundedText<kTextLength>;

// Bytes 1 to 9 in CommandTemplate stand for fields 1 to 9, byte 10 for the whole list line.
// Literal text never holds them: parameters hold no character with a code of 32 or below.
inline constexpr char kLineMarker = 10;

// Held as LongText for Linux lists; a DOS list takes a template of at most 80 characters.
struct TemplateState {
  LongText CommandTemplate;
  bool WriteMode = false;
  LongText ListFileName;    // empty: standard input
  LongText OutputFileName;  // empty: standard output
};

// The parameters of `commandTail`, each followed by one blank, cut to what `templateText` holds
// (80 characters for a DOS list); templateText.Needed() is the length of the whole text, its
// closing blank included.
template <std::size_t Capacity>
void JoinParameters(std::string_view commandTail, BoundedText<Capacity>& templateText);

// Turns the template text into CommandTemplate: codes @1..@9 and @L become markers, @T sets
// WriteMode, @I and @O append the following word to ListFileName and OutputFileName, outermost
// braces protect their contents and are dropped. The last character is never copied.
void NormaliseTemplate(std::string_view templateText, TemplateState& state);

// One command: CommandTemplate with each marker replaced by the text it stands for, as it is,
// cut to what `command` holds (command.Needed() tells the length of a command that was cut).
template <std::size_t Capacity>
void ExpandTemplate(std::string_view commandTemplate, const ListLineState& line,
                    BoundedText<Capacity>& command);

}  // namespace tovrik
