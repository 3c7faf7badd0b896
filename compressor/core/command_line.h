// Reading kwendar's command line: the DOS form (flags as "/x" anywhere, inside names too) and
// the POSIX form (options first as "-x", then file names taken as given, "-" for standard
// input or output).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kwendar {

// More words than this on the command line are refused before anything else happens.
inline constexpr std::size_t kMaxArguments = 30;

struct Options {
  bool encode = false;   // /e
  bool decode = false;   // /d or /u
  bool help = false;     // /h
  bool filter = false;   // /f
  bool replace = false;  // /r
};

enum class CommandForm {
  Dos,    // kwendar inFile outFile [flags]; a backslash in a name separates directories
  Posix,  // kwendar [-flags] [--] [inFile [outFile]]; names are host paths as given
};

enum class ScanOutcome {
  Proceed,        // go on with the flags and names below
  TooManyNames,   // a third name was met; the scan stopped there
  VersionWanted,  // --version: nothing to do beyond the banner
};

struct CommandLine {
  CommandForm form = CommandForm::Dos;
  ScanOutcome outcome = ScanOutcome::Proceed;
  Options options;
  bool statistics = false;         // /s
  bool noisy = false;              // /n
  bool quiet = false;              // -q (POSIX form only): no progress line
  bool verbose = false;            // -v (POSIX form only): banner, direction, statistics
  bool toStandardOutput = false;   // -c (POSIX form only): the output is standard output
  bool testOnly = false;           // -t (POSIX form only): decode and check, write nothing
  std::vector<std::string> names;  // at most two, as typed
  // What each "Illegal flag %s \n" message shows, in the order met: the character typed (all
  // bytes of a UTF-8 character), "/" for a slash that ends a word, the whole word for an
  // unknown long option. Any of them stops the program before it opens anything.
  std::vector<std::string> illegalFlags;
};

// Scans the arguments (program name excluded). The caller checks kMaxArguments first. In the
// POSIX form, options without names are a filter, as every compressor on the host is.
CommandLine scanCommandLine(const std::vector<std::string>& arguments);

// Whether the run says what it does (the banner, the direction chosen, the statistics):
// always in the DOS form; in the POSIX form only with -v, as host tools in pipelines are
// silent. Errors are written either way.
bool tellsWhatItDoes(const CommandLine& line);

// Whether a name stands for standard input (as the first name) or output (as the second).
bool isStandardStream(CommandForm form, const std::string& name);

// The host path that a name of the command line stands for.
std::string hostPath(CommandForm form, const std::string& name);

// The suffix of a compressed file's name, which one name in the POSIX form adds or takes off.
inline constexpr std::string_view kCompressedSuffix = ".kwz";

// The output that the one name of a POSIX-form run stands for: the name with the suffix added
// when compressing, taken off when restoring; empty when a restored name would be nothing
// but a directory or the name has no suffix to take off.
std::string outputNameFor(const std::string& inputName, bool compressing);

// The directory part of a name as typed (up to and including its last separator), empty when
// the name has none; the temporary file is made there.
std::string directoryPart(CommandForm form, const std::string& name);

}  // namespace kwendar
