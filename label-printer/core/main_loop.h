// Start-up and the end of the program, around the main loop of runTarvin.
#pragma once

namespace tarvin {

class Program;

// Loads the program on its PC and prepares the program state; ends the
// program with status 2 when DOS granted too little memory.
void startProgram(Program& program);

// Resets the printer, clears the screen, restores the cursor, exits with 0.
[[noreturn]] void endProgram(Program& program);

}  // namespace tarvin
