/*
 * Turns the program's arguments into a RenderCommand and holds the usage text. One walk over the
 * arguments sorts them into options, whose values are checked as they are met, and names; then the
 * combination is checked as a whole. Nothing is thrown for a wrong command line: the first mistake
 * puts a message in usageError and ends the reading, so a caller must look at that field before
 * using the rest. input and output are set only once every check has passed, and stay empty for
 * --help and --list-sheets.
 */
#include "render_command.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace tarvin::render {
namespace {

// No stock has this many cells; the sheet says which cells it has.
constexpr size_t kMaxStartCell = 100000;

// The whole text must be one number within least to most, both included. from_chars takes no
// leading space or plus sign, and "300x" fails because reading stops before the end, as does "3.5"
// read as an int.
template <typename Number>
std::optional<Number> numberOf(std::string_view text, Number least, Number most) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, problem] = std::from_chars(text.data(), end, value);
  if (text.empty() || problem != std::errc() || stop != end) return std::nullopt;
  // from_chars also reads "nan" and "inf" as a double. A NaN compares false with both bounds and
  // would pass the range check, so it is refused here first.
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
         "  or:  tarvin-render --list-sheets [WORD]\n"
         "Renders a file of 9-pin dot-matrix printer commands (ESC/P), such as tarvin's\n"
         "printer output, as the printer would print it: a PDF with one page per form, or one\n"
         "PNG image per form named OUTPUT-1.png, OUTPUT-2.png, ... INPUT - is standard input.\n"
         "\n"
         "  --page-width=INCHES  width of the paper, 0.5 to 14 (default 3.5, the label stock)\n"
         "  --dpi=N              resolution of PNG images, 30 to 1200 (default 300)\n"
         "  --look=smooth|dots   characters as smooth outlines (the default) or as the\n"
         "                       printer's dots\n"
         "  --sheet=NAME         place the labels on label stock, such as \"Avery 5161\" or\n"
         "                       \"Brother DK-1201\", one label per cell at actual size\n"
         "  --start=N            begin at cell N of the first sheet (default 1)\n"
         "  --fit                scale labels down to cells smaller than they are\n"
         "  --list-sheets        list the label stock that holds the label (WORD: only names\n"
         "                       and descriptions holding it); TARVIN_TEMPLATES names\n"
         "                       another folder of label templates\n"
         "  --help               show this text and exit\n"
         "\n"
         "Exit status: 0 when every page was written, 1 when the input or output failed,\n"
         "2 for a wrong command line, an unknown label stock or one the labels do not fit.\n";
}

RenderCommand readRenderCommand(const std::vector<std::string>& arguments) {
  RenderCommand command;
  std::vector<std::string> names;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size() && command.usageError.empty(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" is a name, standard input, not an option. After "--" even "-x.prn" is a name.
    if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
      names.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // Returns at once, so mistakes after --help go unreported. One before it has already ended the
    // loop: "--dpi=5 --help" reports the resolution.
    if (argument == "--help") {
      command.help = true;
      return command;
    }
    if (argument == "--fit" || argument == "--list-sheets") {
      (argument == "--fit" ? command.fit : command.listSheets) = true;
      continue;
    }
    // Without "=" find gives npos and substr keeps the whole argument. "--fit=1" did not match
    // "--fit" above and ends here as an unknown option.
    const size_t equals = argument.find('=');
    const std::string option = argument.substr(0, equals);
    if (option != "--dpi" && option != "--page-width" && option != "--sheet" &&
        option != "--start" && option != "--look") {
      command.usageError = "unknown option " + quoted(option);
      break;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is the value whatever it looks like: "--sheet --fit" asks for a stock
      // named "--fit". The extra step of i keeps it from being read again.
      value = arguments[++i];
    } else {
      command.usageError = "option " + quoted(option) + " needs a value";
      break;
    }
    if (option == "--look") {
      const auto look = lookOf(value);
      if (look) command.options.look = *look;
      if (!look) command.usageError = "--look takes smooth or dots, not " + quoted(value);
    } else if (option == "--sheet") {
      command.sheet = value;
      // An empty name would look the same as no --sheet at all in the checks below.
      if (value.empty()) command.usageError = "--sheet needs the name of a label stock";
    } else if (option == "--start") {
      const auto start = numberOf<size_t>(value, 1, kMaxStartCell);
      if (start) command.start = *start;
      if (!start) command.usageError = "--start takes a cell number from 1, not " + quoted(value);
    } else if (option == "--dpi") {
      const auto dpi = numberOf<int>(value, kMinDotsPerInch, kMaxDotsPerInch);
      if (dpi) command.options.dotsPerInch = *dpi;
      if (!dpi) {
        command.usageError = "--dpi takes a whole number from " + std::to_string(kMinDotsPerInch) +
                             " to " + std::to_string(kMaxDotsPerInch) + ", not " + quoted(value);
      }
    } else {
      // Only --page-width is left, since the check above let just five options through.
      const auto width = numberOf<double>(value, kMinPageWidthInches, kMaxPageWidthInches);
      if (width) command.options.pageWidthInches = *width;
      if (!width) {
        // The range is written out in the message, so it has to change together with
        // kMinPageWidthInches and kMaxPageWidthInches.
        command.usageError =
            "--page-width takes a number of inches from 0.5 to 14, not " + quoted(value);
      }
    }
  }
  if (!command.usageError.empty()) return command;
  // Listing needs neither INPUT nor OUTPUT, so it leaves before those checks; its one name is the
  // WORD.
  if (command.listSheets) {
    if (names.size() > 1) command.usageError = "--list-sheets takes one WORD at most";
    if (names.size() == 1) command.listWord = names[0];
    return command;
  }
  // --start=1 passes without a sheet, being the same as the default. With both options given, the
  // message names --fit.
  if (command.sheet.empty() && (command.fit || command.start != 1)) {
    command.usageError = std::string(command.fit ? "--fit" : "--start") + " needs --sheet";
  } else if (names.size() < 2) {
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
