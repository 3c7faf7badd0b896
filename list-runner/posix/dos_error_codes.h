#pragma once

#include "dos.h"

namespace tovrik {

// The DOS error code that stands for a POSIX errno value.
DosError FromErrno(int error);

}  // namespace tovrik
