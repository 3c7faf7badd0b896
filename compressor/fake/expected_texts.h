// What kwendar writes on standard error before anything else, and its usage text.
#pragma once

#include <string>

namespace kwendar::testing {

inline const std::string kBanner = "kwendar 1.0, 12-bit dictionary compressor\n";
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

}  // namespace kwendar::testing
