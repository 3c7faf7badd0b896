#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

// A template that prints one code's text through printf '%s\0', with what the shell prints
// around that text. "@L" marks the code.
struct ShellContextCase {
  std::string commandTemplate;
  std::string before;
  std::string after;
};

// Every way a template can put a code before the shell: bare, quoted, glued, after `$` or `\`,
// glued to a $NAME, after a word's ~, before a redirection, inside $(...) and ${...}. Shared by the
// quoting tests and fuzzing.
inline std::vector<ShellContextCase> ShellContextCases() {
  return {
      {"printf '%s\\0' @L", "", ""},
      {"printf '%s\\0' \"@L\"", "", ""},
      {"printf '%s\\0' '@L'", "", ""},
      {"printf '%s\\0' x@L.old", "x", ".old"},
      {"printf '%s\\0' \"a @L b\"", "a ", " b"},
      {"printf '%s\\0' 'a '@L\" b\"", "a ", " b"},
      {"printf '%s\\0' $@L", "$", ""},
      {"printf '%s\\0' \"$@L\"", "$", ""},
      {"printf '%s\\0' \\@L", "", ""},
      {"printf '%s\\0' \"\\@L\"", "\\", ""},
      {"x=$(printf '%s.' @L); printf '%s\\0' \"${x%.}\"", "", ""},
      {"printf '%s\\0' \"$(printf '%s.' \"@L\")\"", "", "."},
      {"x=v; printf '%s\\0' $x@L", "v", ""},
      {"x=v; printf '%s\\0' \"$x@L\"", "v", ""},
      {"printf '%s\\0' ~@L", "~", ""},
      {"printf '%s\\0' @L>&1", "", ""},
      {"printf '%s\\0' ${x:-@L}", "", ""},
  };
}

// The command the template ("@L" marking the code) gives for a list line holding `value`, its
// text quoted for the shell; false when the template cannot be quoted.
bool ExpandForShell(std::string_view commandTemplate, std::string_view value, std::string& command);

}  // namespace tovrik
