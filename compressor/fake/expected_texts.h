// What kwendar writes on standard error before anything else, its usage text, the note on
// the POSIX form that --help adds, and the line after illegal flags in each form.
#pragma once

#include <string>

namespace kwendar {

// Ends with its own newline, so another text can be appended directly and starts on a fresh line.
inline const std::string kBanner = "kwendar 1.0, 12-bit dictionary compressor\n";
// The adjacent literals join into one string without adding anything, so each output line needs
// its own \n, and the double spaces after full stops belong to the text.
inline const std::string kUsage =
    "The correct form is kwendar inFile outFile [flags]\n"
    "The possible flags are:\n"
    "/e: encode, /d or /u: decode, /s: statistics, /h: help,\n"
    "/n: noisy, /f: filter, /r: replace\n"
    "The noisy option will output digits on stderr to indicate file activity\n"
    "The filter option allows file names to be omitted.  If no files\n"
    "are specified, input is taken from standard input, and output goes\n"
    "to standard output.  If one file name is specified, output goes to\n"
    "to standard output.\n";
// The leading newline leaves a blank line when this follows kUsage, whose last line is already
// ended.
inline const std::string kPosixUsage =
    "\n"
    "POSIX form: kwendar [-edushnfrqvctk]... [--] [inFile [outFile]]\n"
    "Options come first, each a \"-\" and one or more flag letters (-e, -ds, -rf);\n"
    "\"--\" ends them.  The file names are then taken exactly as given, so they\n"
    "may be absolute paths; \"-\" is standard input or output.  With no names,\n"
    "standard input goes to standard output (kwendar -d < x.kwz > x).  A name\n"
    "alone is the input, and the output is named after it: kwendar -e x writes\n"
    "x.kwz, kwendar -d x.kwz writes x; the input is kept.  -c: the output is\n"
    "standard output; -t: check the compressed input, write nothing; -k: keep\n"
    "the input (it always is).  Only errors are written unless -v (banner,\n"
    "direction, statistics) or -s asks.  A run that takes more than a second\n"
    "shows its progress on a terminal; -q: no progress.  --help: this text,\n"
    "--version: the version.\n";
// Only the second literal ends in a newline, so both halves print as one line, and the space after
// "takes" keeps the words apart. The escaped pair of backslashes prints as a single one.
inline const std::string kDosFlagHint =
    "In this form \"/\" starts a flag and \"\\\" separates directories; the POSIX form takes "
    "Linux paths: kwendar -e in /tmp/x.kwz\n";
// A complete line, newline included, like kDosFlagHint.
inline const std::string kPosixFlagHint = "kwendar --help lists the options\n";

}  // namespace kwendar
