// The compression run: header, encoder core, end codes, last block, stamp and report.
#pragma once

#include <cstdint>

#include "dos_handles.h"
#include "run_input.h"
#include "run_memory.h"
#include "run_state.h"

namespace kwendar {

// Compresses `input` into outputHandle, with the buffers of `memory` obtained and its
// encoder tables obtained here. 0, or a RunStatus after its message.
std::int16_t compressFile(RunState& run, RunMemory& memory, RunInput& input, DosHandles& dos);

}  // namespace kwendar
