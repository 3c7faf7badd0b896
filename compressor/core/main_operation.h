// The kwendar program: the command line, the input and output files, the choice of direction,
// the run of the coder, the temporary file put in place, and the exit status.
#pragma once

#include <string>
#include <vector>

#include "dos_files.h"
#include "dos_handles.h"

namespace kwendar {

// Exit statuses besides 0 and the interruption's 255.
inline constexpr int kStatusFailed = 1;
inline constexpr int kStatusUsage = 2;  // file names missing or too many; output not created
inline constexpr int kStatusTooManyArguments = 130;

// Runs kwendar on the command-line words (program name excluded); gives the exit status.
int runKwendar(const std::vector<std::string>& arguments, DosHandles& dos, DosFiles& files);

}  // namespace kwendar
