#pragma once

#include <string_view>

#include "list_line.h"

namespace tovrik {

// What the leading words of a command tail asked for. The template is what follows them.
struct LeadingOptions {
  ListLineEnds LineEnds = ListLineEnds::FromFirstLine;
  // How many commands may run at once: 1 one after another, 0 one per processor.
  unsigned Jobs = 1;
  // The text of a Linux list goes into commands as it is, unquoted.
  bool Raw = false;
  // The command tail from the first template word on (or its empty end).
  std::string_view TemplateTail;
};

// Why the leading words could not be taken; Option is the word as given, Value its value.
struct LeadingOptionsError {
  enum class Kind { None, MissingValue, BadValue };
  Kind Problem = Kind::None;
  std::string_view Option;
  std::string_view Value;
};

// Reads --crlf, --lf, -0 (--null), --raw, --jobs N (-j N, --jobs=N, -jN) and `--`, which ends
// them, from the start of `commandTail`; the first other word starts the template. A later line-end
// word overrides an earlier one, as a later --jobs does.
LeadingOptionsError ParseLeadingOptions(std::string_view commandTail, LeadingOptions& options);

}  // namespace tovrik
