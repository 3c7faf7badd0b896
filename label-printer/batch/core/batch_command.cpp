/*
 * Reads the argument list in one pass from left to right and stops at the first argument it cannot
 * accept. An argument is either an input or an option; an option is split into its name and
 * perhaps an attached value, then tried against the flags, the two word lists and last the table
 * of plain text options. Errors travel in usageError, and fields set before one keep their values.
 * Rules that join two options are checked after the pass, so the order in which options are given
 * does not matter to them.
 */
#include "batch_command.h"

#include <array>

namespace tarvin::batch {
namespace {

// The menu's items by the words the command line takes for them, in menu order.
constexpr std::array<std::string_view, 5> kFormatWords = {"sample", "name", "ext", "size", "date"};
constexpr std::array<std::string_view, 3> kHeadingWords = {"none", "internal", "confidential"};

// The position found is the menu item's number, so the order of the words is part of their
// meaning. The match is exact, case included; -1 stands for no match.
template <size_t N>
int indexOf(const std::array<std::string_view, N>& words, std::string_view word) {
  for (size_t i = 0; i < N; ++i) {
    if (words[i] == word) return static_cast<int>(i);
  }
  return -1;
}

// Joins the words for an error message, with " or " before the last: "none, internal or
// confidential".
template <size_t N>
std::string wordList(const std::array<std::string_view, N>& words) {
  std::string list;
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) list += i + 1 == N ? " or " : ", ";
    list += words[i];
  }
  return list;
}

// An option whose value is kept as plain text. The member pointer says where it goes, so one loop
// can serve them all and a new option needs only a row in the table.
struct ValueOption {
  std::string_view longName;
  char shortName;
  std::string BatchCommand::*field;
};

// A short name of '\0' means that the option has the long form only.
constexpr std::array<ValueOption, 5> kValueOptions = {{
    {"output", 'o', &BatchCommand::output},
    {"sheet", '\0', &BatchCommand::sheet},
    {"start", '\0', &BatchCommand::start},
    {"look", '\0', &BatchCommand::look},
    {"catalogue", '\0', &BatchCommand::catalogue},
}};

// Applies a value given to --format or --heading; false with the error set when it is none of
// the words.
bool chooseItem(BatchCommand& command, std::string_view option, std::string_view value) {
  // Any option other than "format" is treated as the heading, so the caller must pass one of these
  // two names.
  if (option == "format") {
    // A word that is not found leaves -1 in the field, so it is no valid item once usageError is
    // set.
    command.format = indexOf(kFormatWords, value);
    if (command.format >= 0) return true;
    command.usageError =
        "--format takes " + wordList(kFormatWords) + ", not '" + std::string(value) + "'";
    return false;
  }
  command.heading = indexOf(kHeadingWords, value);
  if (command.heading >= 0) return true;
  command.usageError =
      "--heading takes " + wordList(kHeadingWords) + ", not '" + std::string(value) + "'";
  return false;
}

}  // namespace

BatchCommand readBatchCommand(const std::vector<std::string>& arguments) {
  BatchCommand command;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // A lone "-" is an input, and so is an empty argument, as it does not start with a dash. After
    // "--" everything is.
    if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
      command.inputs.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // The option's name and, for "--name=value" and "-oVALUE", its value.
    std::string_view name;
    std::string_view attached;
    bool hasAttached = false;
    if (argument.starts_with("--")) {
      name = argument.substr(2);
      // Only the first '=' splits: "--output=a=b" gives the name "output" and the value "a=b".
      if (const size_t equals = name.find('='); equals != std::string_view::npos) {
        attached = name.substr(equals + 1);
        name = name.substr(0, equals);
        hasAttached = true;
      }
    } else {
      // A short name is one character and the rest is its value: "-olabels.prn" gives "o" and
      // "labels.prn".
      name = argument.substr(1, 1);
      if (argument.size() > 2) {
        attached = argument.substr(2);
        hasAttached = true;
      }
    }
    const bool longForm = argument.starts_with("--");
    // Built by appending, which GCC 12's Release build does not falsely warn about.
    std::string shown = longForm ? "--" : "-";
    shown += name;
    // An attached value wins; otherwise the next argument is used up by moving i, whatever it
    // looks like, so "--catalogue -" takes the dash as its value.
    auto takeValue = [&](std::string_view& value) {
      if (hasAttached) {
        value = attached;
        return true;
      }
      if (i + 1 >= arguments.size()) {
        command.usageError = shown + " needs a value";
        return false;
      }
      value = arguments[++i];
      return true;
    };
    // The pass goes on after --help, so a wrong option later on is still reported.
    if (name == "help" && longForm && !hasAttached) {
      command.help = true;
      continue;
    }
    if ((name == "r" && !longForm) || (name == "recursive" && longForm)) {
      // "-rf" arrives here as "r" with "f" attached. Short flags cannot be joined, so the whole
      // argument is named as unknown.
      if (hasAttached) {
        command.usageError =
            longForm ? "--recursive takes no value" : "unknown option " + std::string(argument);
        return command;
      }
      command.recursive = true;
      continue;
    }
    if (name == "files" && longForm && !hasAttached) {
      command.files = true;
      continue;
    }
    if ((name == "format" || name == "heading") && longForm) {
      std::string_view value;
      if (!takeValue(value) || !chooseItem(command, name, value)) return command;
      continue;
    }
    const ValueOption* option = nullptr;
    for (const ValueOption& candidate : kValueOptions) {
      if (longForm
              ? candidate.longName == name
              : candidate.shortName != '\0' && name.size() == 1 && candidate.shortName == name[0]) {
        option = &candidate;
      }
    }
    if (option == nullptr) {
      command.usageError = "unknown option " + shown;
      return command;
    }
    std::string_view value;
    if (!takeValue(value)) return command;
    // An empty text in these fields means that the option was not given, so an empty value has to
    // be refused here.
    if (value.empty()) {
      command.usageError = shown + " needs a value";
      return command;
    }
    // When an option is repeated, the last value stays.
    command.*(option->field) = value;
  }
  // Help needs no inputs, so it leaves before the checks below.
  if (command.help) return command;
  if (command.inputs.empty()) {
    command.usageError = "IMAGE or FOLDER is missing";
  } else if (!command.start.empty() && command.sheet.empty()) {
    command.usageError = "--start places labels on a --sheet, and none is given";
  } else if (command.files && command.catalogue.empty()) {
    command.usageError = "--files adds rows to a --catalogue, and none is given";
  }
  return command;
}

std::string_view batchUsage() {
  return "Usage: tarvin-batch [OPTION]... IMAGE|FOLDER...\n"
         "Print a diskette label for every disk image, as tarvin prints it for the image in\n"
         "drive A:, and list what each holds in a catalogue. A folder is searched for the\n"
         "images tarvin reads (.img, .ima, .imz, .dsk, .vfd, .flp, .imd, .td0, .cqm, .jv3,\n"
         ".cfi, .hfe, .scp, .gz, .zip, KryoFlux capture folders), in name order.\n"
         "\n"
         "  -r, --recursive        search folders through their subfolders too\n"
         "      --format=FORMAT    sample, name, ext, size or date (the menu's Format\n"
         "                         items; default date: \"Filename.ext, size, date\")\n"
         "      --heading=HEADING  none, internal or confidential (default none)\n"
         "  -o, --output=TARGET    where the labels go, as TARVIN_PRN names it: a file\n"
         "                         (default tarvin.prn), NAME.pdf, NAME.png, cups:QUEUE,\n"
         "                         or '|COMMAND'\n"
         "      --sheet=NAME       place the labels on label stock (Avery 5161, ...)\n"
         "      --start=N          from cell N of the first sheet\n"
         "      --look=LOOK        smooth or dots, for drawn labels\n"
         "      --catalogue=FILE   write a CSV row for every image to FILE (- for standard\n"
         "                         output)\n"
         "      --files            and a row for every file on it\n"
         "      --help             show this help and exit\n"
         "\n"
         "Exit status: 0 when every image was labelled; 1 when an image could not be read,\n"
         "a label was not delivered or a file could not be written; 2 for a wrong command\n"
         "line.\n";
}

}  // namespace tarvin::batch
