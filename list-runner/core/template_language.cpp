#include "template_language.h"

#include "command_line.h"

namespace tovrik {

template <std::size_t Capacity>
void JoinParameters(std::string_view commandTail, BoundedText<Capacity>& templateText) {
  CommandLineParameters parameters(commandTail);
  std::string_view parameter;
  while (parameters.Next(parameter)) {
    templateText.Append(parameter);
    templateText.Append(' ');
  }
}

namespace {

constexpr int kNoCharacter = -1;

char UpperCase(int c) {
  return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

}  // namespace

void NormaliseTemplate(std::string_view templateText, TemplateState& state) {
  const int length = static_cast<int>(templateText.size());
  // Characters are numbered from 1, as positions in the text.
  const auto at = [&](int i) -> int {
    return i >= 1 && i <= length ? static_cast<unsigned char>(templateText[i - 1]) : kNoCharacter;
  };
  const auto gatherName = [&](int& i, LongText& name) {
    ++i;
    for (; i <= length && at(i) != ' '; ++i)
      name.Append(static_cast<char>(at(i)));
  };

  state.CommandTemplate.Clear();
  state.WriteMode = false;
  int depth = 0;
  for (int i = 1; i < length; ++i) {
    int c = at(i);
    // A dropped brace makes the next character the current one, unexamined as a brace.
    if (c == '{') {
      if (++depth == 1) ++i;
    } else if (c == '}') {
      if (--depth == 0) ++i;
    }
    c = at(i);
    if (depth == 0 && c == '@') {
      ++i;
      const int code = at(i);
      switch (UpperCase(code)) {
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
          state.CommandTemplate.Append(static_cast<char>(code - '0'));
          break;
        case 'L':
          state.CommandTemplate.Append(kLineMarker);
          break;
        case 'T':
          state.WriteMode = true;
          break;
        case 'I':
          gatherName(i, state.ListFileName);
          break;
        case 'O':
          gatherName(i, state.OutputFileName);
          break;
        default:  // the @ and the character after it vanish
          break;
      }
    } else if (i < length) {
      state.CommandTemplate.Append(static_cast<char>(c));
    }
  }
}

template <std::size_t Capacity>
void ExpandTemplate(std::string_view commandTemplate, const ListLineState& line,
                    BoundedText<Capacity>& command) {
  command.Clear();
  for (const char byte : commandTemplate) {
    if (byte >= 1 && byte <= kHighestFieldNumber) {
      command.Append(FieldText(line, byte));
    } else if (byte == kLineMarker) {
      command.Append(line.ListLine.View());
    } else {
      command.Append(byte);
    }
  }
}

template void JoinParameters(std::string_view, Text80&);
template void JoinParameters(std::string_view, LongText&);
template void ExpandTemplate(std::string_view, const ListLineState&, Text80&);
template void ExpandTemplate(std::string_view, const ListLineState&, LongText&);

}  // namespace tovrik
