// kwendar: compresses a file into its 12-bit dictionary code, or restores it.
#include <string>
#include <vector>

#include "interrupt_cleanup.h"
#include "main_operation.h"
#include "posix_dos_files.h"
#include "posix_dos_handles.h"

int main(int argc, char** argv) {
  kwendar::installInterruptCleanup();
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  kwendar::PosixDosHandles dos;
  return kwendar::runKwendar(arguments, dos, kwendar::posixDosFiles()) & 0xFF;
}
