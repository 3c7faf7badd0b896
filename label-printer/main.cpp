// tarvin: prints diskette labels. Runs the label printer on the emulated PC
// over the user's terminal, printer and drives.
#include <cstdio>
#include <string>

#include "host_pc.h"
#include "program.h"

int main() {
  std::string error;
  std::unique_ptr<tarvin::HostPc> host = tarvin::HostPc::open(error);
  if (host == nullptr) {
    std::fprintf(stderr, "tarvin: %s\n", error.c_str());
    return 1;
  }
  return host->run(tarvin::runTarvin);
}
