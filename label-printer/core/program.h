// The label printer's entry point: runs on the PC it is given until the user
// ends it, and leaves only through DOS function 4Ch.
#pragma once

#include "pc.h"

namespace tarvin {

[[noreturn]] void runTarvin(Pc& pc);

}  // namespace tarvin
