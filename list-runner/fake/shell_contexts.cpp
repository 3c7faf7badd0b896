#include "shell_contexts.h"

#include <memory>

#include "shell_quoting.h"
#include "template_language.h"

namespace tovrik {

bool ExpandForShell(std::string_view commandTemplate, std::string_view value,
                    std::string& command) {
  std::string marked(commandTemplate);
  for (auto at = marked.find("@L"); at != std::string::npos; at = marked.find("@L"))
    marked.replace(at, 2, 1, kLineMarker);
  // Each text is as long as one argument of sh -c may be: kept off the stack.
  const auto shell = std::make_unique<ShellTemplate>();
  if (!PrepareShellTemplate(marked, *shell)) return false;
  const auto line = std::make_unique<ListLineState>();
  line->ListLine.Append(value);
  SplitListLine(*line);
  const auto expanded = std::make_unique<LongText>();
  ExpandShellTemplate(*shell, *line, *expanded);
  command.assign(expanded->View());
  return true;
}

}  // namespace tovrik
