// Start-up, the end of the program and what the main loop shares with the
// parts it runs.
#pragma once

#include <cstdint>

#include "pc.h"

namespace tarvin {

// True when an error prompt asked to abandon the work in progress.
bool workAbandoned();

// The drive count DOS reports, without changing the current drive.
int16_t countDrives();

// Prepares the machine and the program state; ends the program with status 2
// when DOS granted too little memory.
void startProgram(Pc& pc);

// Resets the printer, clears the screen, restores the cursor, exits with 0.
[[noreturn]] void endProgram();

}  // namespace tarvin
