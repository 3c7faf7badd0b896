#include "host_pc.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "drive_paths.h"
#include "host_volume.h"
#include "printer_port.h"
#include "render_options.h"
#include "rendering_printer.h"

namespace tarvin {
namespace {

// A name ending in .pdf or .png gets the labels drawn; anything else the
// printer's own bytes.
std::unique_ptr<HostPrinter> openPrinter(std::string target) {
  if (!target.starts_with('|') && render::outputFormatOf(target)) {
    auto printer = std::make_unique<RenderingPrinter>(std::move(target));
    // TARVIN_LOOK=dots draws the labels in the printer's dots; anything else smooth.
    const char* look = std::getenv("TARVIN_LOOK");
    if (look != nullptr) printer->setLook(render::lookOf(look).value_or(render::Look::Smooth));
    return printer;
  }
  return std::make_unique<PrinterPort>(std::move(target));
}

}  // namespace

std::unique_ptr<HostPc> HostPc::open(std::string& error) {
  std::unique_ptr<Terminal> terminal = Terminal::open(error);
  if (terminal == nullptr) return nullptr;
  const char* printer = std::getenv("TARVIN_PRN");
  return std::unique_ptr<HostPc>(
      new HostPc(std::move(terminal),
                 printer != nullptr && *printer != 0 ? printer : PrinterPort::kDefaultTarget));
}

HostPc::HostPc(std::unique_ptr<Terminal> terminal, std::string printerTarget)
    : terminal_(std::move(terminal)),
      printer_(openPrinter(std::move(printerTarget))),
      machine_(std::make_unique<Machine>(
          MachineDevices{*terminal_, *terminal_, *printer_, clock_, *this})) {
  std::error_code ignored;
  const std::string here = std::filesystem::current_path(ignored).string();
  const auto paths = drivePaths([](const char* name) { return std::getenv(name); }, here);
  for (int index = 0; index < kHostDrives; ++index) {
    if (!paths[index].empty()) {
      machine_->setDrive(index, openHostVolume(paths[index]), paths[index]);
    }
  }
}

HostPc::~HostPc() = default;

void HostPc::exit(uint8_t status) {
  // The last screen, as the program left it, stays on terminals that have
  // no separate full-screen mode to leave.
  terminal_->show(machine_->screen());
  terminal_->restore();
  printer_->close();
  if (!printer_->failureReport().empty()) {
    std::fprintf(stderr, "tarvin: %s", printer_->failureReport().c_str());
  }
  std::exit(status);
}

}  // namespace tarvin
