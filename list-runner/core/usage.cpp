/*
 * Decides whether a command tail asks for help, and puts the help text on standard output. The two
 * functions share no state and do not call each other: one takes parameters from the tail, the
 * other sends a constant text through the DOS layer and hands back the first error it meets.
 */
#include "usage.h"

#include "command_line.h"

namespace tovrik {

namespace {

// The end-to-end test of --help compares this text byte for byte with its own copy, so a change
// here needs the same change there.
constexpr std::string_view kUsage =
    "Usage: tovrik [--crlf|--lf|-0] [--raw] [-j N] [--] [@Ilist] [@Ooutput] [@T]\n"
    "              template...\n"
    "Runs the template, filled in from each line of the list, as a command.\n"
    "  @1 ... @9  field 1 to 9 of the line, split at blanks and commas\n"
    "             (a field in double quotes may hold both: \"a, b\")\n"
    "  @L         the whole line\n"
    "  @T         write the commands to the output instead of running them\n"
    "  @Iname     read the list from the file name (default: standard input)\n"
    "  @Oname     append the output to the file name (default: standard output)\n"
    "  {...}      literal text, @ included\n"
    "Before the template:\n"
    "  --lf       list and output lines end with LF (a CR before it is dropped)\n"
    "  --crlf     output lines end with CR LF, list lines with CR LF, CR or LF\n"
    "  -0, --null list items end with a NUL byte (find -print0), output with LF\n"
    "  --raw      the text of a Linux list goes into commands unquoted\n"
    "  -j N, --jobs N\n"
    "             runs up to N commands at once (0: one per processor), output\n"
    "             kept in list order\n"
    "  --         ends these words: the template follows\n"
    "Otherwise the list's first line end decides: LF alone, or CR LF as on DOS.\n"
    "In a Linux list (LF or NUL) the text of each code is quoted for the shell\n"
    "(bare, \"@L\" and '@L' all give one word), an empty line gives no command,\n"
    "and the status is 123 when a command failed. A template of one code alone\n"
    "runs each line as a command. A Ctrl-Z ends an LF or CR LF list.\n"
    "Each command runs as $COMSPEC -c COMMAND, or /bin/sh -c COMMAND when COMSPEC\n"
    "is not set. A DOS template holds at most 79 characters, a command 80, a list\n"
    "line 255; more does not run. More in tovrik(1).\n";

}  // namespace

bool AsksForUsage(std::string_view commandTail) {
  CommandLineParameters parameters(commandTail);
  std::string_view first;
  std::string_view second;
  // The order matters: the first Next() fills `first` before the comparison reads it, and the
  // second must find nothing more. So "--help" gives true and "--help x" false.
  return parameters.Next(first) && first == "--help" && !parameters.Next(second);
}

DosError WriteUsage(Dos& dos) {
  std::string_view rest = kUsage;
  while (!rest.empty()) {
    const DosResult<std::uint16_t> written =
        dos.Write(kStandardOutput, reinterpret_cast<const std::uint8_t*>(rest.data()),
                  static_cast<std::uint16_t>(rest.size()));
    if (!written.Ok()) return written.error;
    // A write that takes no bytes would leave `rest` as it is, and the loop would never end.
    if (written.value == 0) return DosError::WriteFault;
    // A write may take fewer bytes than asked; the next one goes on where it stopped.
    rest.remove_prefix(written.value);
  }
  return dos.Commit(kStandardOutput);
}

}  // namespace tovrik
