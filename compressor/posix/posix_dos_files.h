// The DOS file services over the POSIX file system: names are host paths, handles are file
// descriptors, and a file that createNew or createTemporary made is deleted on interruption
// until it is kept (interrupt_cleanup.h).
#pragma once

#include "dos_files.h"

namespace kwendar {

DosFiles& posixDosFiles();

}  // namespace kwendar
