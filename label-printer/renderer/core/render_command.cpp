#include "render_command.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace tarvin::render {
namespace {

template <typename Number>
std::optional<Number> numberOf(std::string_view text, Number least, Number most) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, problem] = std::from_chars(text.data(), end, value);
  if (text.empty() || problem != std::errc() || stop != end) return std::nullopt;
  if (!std::isfinite(static_cast<double>(value)) || value < least || value > most)
    return std::nullopt;
  return value;
}

// Built by appending: GCC 12 at -O3 warns falsely of overlapping copies in "'" + text.
std::string quoted(std::string_view text) {
  std::string result(1, '\'');
  result += text;
  result += '\'';
  return result;
}

}  // namespace

std::string_view renderUsage() {
  return "Usage: tarvin-render [OPTION]... INPUT OUTPUT.pdf|OUTPUT.png\n"
         "Renders a file of 9-pin dot-matrix printer commands (ESC/P), such as tarvin's\n"
         "printer output, as the printer would print it: a PDF with one page per form, or one\n"
         "PNG image per form named OUTPUT-1.png, OUTPUT-2.png, ... INPUT - is standard input.\n"
         "\n"
         "  --page-width=INCHES  width of the paper, 0.5 to 14 (default 3.5, the label stock)\n"
         "  --dpi=N              resolution of PNG images, 30 to 1200 (default 300)\n"
         "  --look=smooth|dots   characters as smooth outlines (the default) or as the\n"
         "                       printer's dots\n"
         "  --help               show this text and exit\n"
         "\n"
         "Exit status: 0 when every page was written, 1 when the input or output failed,\n"
         "2 for a wrong command line.\n";
}

RenderCommand readRenderCommand(const std::vector<std::string>& arguments) {
  RenderCommand command;
  std::vector<std::string> names;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size() && command.usageError.empty(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
      names.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "--help") {
      command.help = true;
      return command;
    }
    const size_t equals = argument.find('=');
    const std::string option = argument.substr(0, equals);
    if (option != "--dpi" && option != "--page-width" && option != "--look") {
      command.usageError = "unknown option " + quoted(option);
      break;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      command.usageError = "option " + quoted(option) + " needs a value";
      break;
    }
    if (option == "--look") {
      const auto look = lookOf(value);
      if (look) command.options.look = *look;
      if (!look) command.usageError = "--look takes smooth or dots, not " + quoted(value);
    } else if (option == "--dpi") {
      const auto dpi = numberOf<int>(value, kMinDotsPerInch, kMaxDotsPerInch);
      if (dpi) command.options.dotsPerInch = *dpi;
      if (!dpi) {
        command.usageError = "--dpi takes a whole number from " + std::to_string(kMinDotsPerInch) +
                             " to " + std::to_string(kMaxDotsPerInch) + ", not " + quoted(value);
      }
    } else {
      const auto width = numberOf<double>(value, kMinPageWidthInches, kMaxPageWidthInches);
      if (width) command.options.pageWidthInches = *width;
      if (!width) {
        command.usageError =
            "--page-width takes a number of inches from 0.5 to 14, not " + quoted(value);
      }
    }
  }
  if (!command.usageError.empty()) return command;
  if (names.size() < 2) {
    command.usageError = names.empty() ? "INPUT and OUTPUT are missing" : "OUTPUT is missing";
  } else if (names.size() > 2) {
    command.usageError = "one INPUT and one OUTPUT only; " + quoted(names[2]) + " is one too many";
  } else if (!outputFormatOf(names[1])) {
    command.usageError = "OUTPUT must end in .pdf or .png, not " + quoted(names[1]);
  } else {
    command.input = names[0];
    command.output = names[1];
  }
  return command;
}

}  // namespace tarvin::render
