/*
 * Decides whether the command tail asks for help, and writes the usage text to standard output
 * through the Dos interface. The text goes out directly, not through TextOutput, so its line feeds
 * do not become CR LF. An error is handed back to the caller.
 */
#include "usage.h"

#include "command_line.h"

namespace tovrik {

namespace {

// HelpAloneShowsTheUsage in the end-to-end tests compares this text byte for byte, so both change
// together.
constexpr std::string_view kUsage =
    "Usage: tovrik [--crlf|--lf] [-j N] [--] [@Ilist] [@Ooutput] [@T] template...\n"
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
    "  -j N, --jobs N\n"
    "             runs up to N commands at once (0: one per processor), output\n"
    "             kept in list order\n"
    "  --         ends these words: the template follows\n"
    "Otherwise the list's first line end decides: LF alone, or CR LF as on DOS.\n"
    "A Ctrl-Z ends the list. Each command runs as\n"
    "$COMSPEC -c COMMAND, or /bin/sh -c COMMAND when COMSPEC is not set.\n"
    "The template holds at most 79 characters, a command 80. More in tovrik(1).\n";

}  // namespace

bool AsksForUsage(std::string_view commandTail) {
  CommandLineParameters parameters(commandTail);
  std::string_view first;
  std::string_view second;
  // The second Next() must find nothing: --help followed by another word is a template.
  return parameters.Next(first) && first == "--help" && !parameters.Next(second);
}

DosError WriteUsage(Dos& dos) {
  std::string_view rest = kUsage;
  while (!rest.empty()) {
    // The size is cast to 16 bits, so the text must stay under 65536 bytes. A write may take a
    // part; the loop sends the rest.
    const DosResult<std::uint16_t> written =
        dos.Write(kStandardOutput, reinterpret_cast<const std::uint8_t*>(rest.data()),
                  static_cast<std::uint16_t>(rest.size()));
    if (!written.Ok()) return written.error;
    // Without this, a write that takes nothing would be repeated forever.
    if (written.value == 0) return DosError::WriteFault;
    rest.remove_prefix(written.value);
  }
  return dos.Commit(kStandardOutput);
}

}  // namespace tovrik
