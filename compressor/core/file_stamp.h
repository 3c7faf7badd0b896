// The time and date of the uncompressed file, carried in the header of a compressed file
// and given to the finished output.
#pragma once

#include <cstdint>

#include "dos_handles.h"

namespace kwendar {

// Two words in the format of a directory entry: time, then date.
using FileStamp = DosTimeDate;

// 0 and the stamp of the file behind `handle`, or -1 (the stamp is then left unchanged).
std::int16_t readFileStamp(DosHandles& dos, DosHandle handle, FileStamp& stamp);

// A second handle for the same open file, or -1.
DosHandle duplicateHandle(DosHandles& dos, DosHandle handle);

// Gives the file behind `handle` the stamp, then closes `handle`. When the stamp is
// refused it gives -1 at once and `handle` stays open.
std::int16_t applyFileStamp(DosHandles& dos, DosHandle handle, FileStamp stamp);

}  // namespace kwendar
