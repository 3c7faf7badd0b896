#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bounded_text.h"
#include "list_line.h"

namespace tovrik {

// Where a code stands in the shell text of a template, as sh reads it.
enum class ShellContext : std::uint8_t {
  Bare,          // outside quotes, also inside $(...) and glued to other text
  DoubleQuoted,  // inside "..."
  SingleQuoted,  // inside '...'
};

// A template made ready for the shell: the literal text around each code adjusted so that the
// quoted text stands as one word (a `$` or `\` right before a code would otherwise act on it),
// and the context of each code in template order.
struct ShellTemplate {
  LongText Text;
  LongText Contexts;  // one ShellContext per code of Text
};

// Follows the quotes, $(...) and backslashes of `commandTemplate` (literal bytes and the markers
// of the template language) and fills `shell`. False when a code stands where no quoting can
// hold its text: inside backquotes, $'...' or a # comment.
bool PrepareShellTemplate(std::string_view commandTemplate, ShellTemplate& shell);

// Appends `value` so that sh reads exactly its bytes, as one word, in `context`.
void AppendShellQuoted(std::string_view value, ShellContext context, LongText& out);

// One command: the shell template with each code replaced by its text, quoted for its context.
void ExpandShellTemplate(const ShellTemplate& shell, const ListLineState& line, LongText& command);

}  // namespace tovrik
