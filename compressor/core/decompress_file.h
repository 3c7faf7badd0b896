// The decompression run: header check, decoder core, last output, stamp and report.
#pragma once

#include <cstdint>

#include "dos_handles.h"
#include "run_input.h"
#include "run_memory.h"
#include "run_state.h"

namespace kwendar {

// Restores outputHandle from the compressed `input`, with the buffers of `memory` obtained
// and its decoder tables obtained here. 0, or a RunStatus after its message.
std::int16_t decompressFile(RunState& run, RunMemory& memory, RunInput& input, DosHandles& dos);

}  // namespace kwendar
