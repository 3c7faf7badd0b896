#include "host_pc.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "drive_paths.h"
#include "host_volume.h"
#include "printer_port.h"
#include "printer_target.h"
#include "render_options.h"
#include "sheet_choice.h"

namespace tarvin {

std::unique_ptr<HostPc> HostPc::open(std::string& error) {
  const char* printer = std::getenv("TARVIN_PRN");
  std::string target = printer != nullptr && *printer != 0 ? printer : PrinterPort::kDefaultTarget;
  std::optional<SheetChoice> sheet;
  if (!sheetFromEnvironment(sheet, error)) return nullptr;
  if (sheet && !drawsLabels(target)) {
    error = "TARVIN_SHEET places labels for a .pdf, .png or cups: printer, not for " + target;
    return nullptr;
  }
  // TARVIN_LOOK=dots draws the labels in the printer's dots.
  render::Look look = render::Look::Smooth;
  if (const char* name = std::getenv("TARVIN_LOOK"); name != nullptr && *name != 0) {
    const auto chosen = render::lookOf(name);
    if (!chosen) {
      error = std::string("TARVIN_LOOK takes smooth or dots, not ") + name;
      return nullptr;
    }
    look = *chosen;
  }
  std::unique_ptr<Terminal> terminal = Terminal::open(error);
  if (terminal == nullptr) return nullptr;
  return std::unique_ptr<HostPc>(
      new HostPc(std::move(terminal), std::move(target), std::move(sheet), look));
}

HostPc::HostPc(std::unique_ptr<Terminal> terminal, std::string printerTarget,
               std::optional<SheetChoice> sheet, render::Look look)
    : terminal_(std::move(terminal)),
      printer_(openPrinterTarget(std::move(printerTarget), std::move(sheet), look)),
      machine_(
          std::make_unique<Machine>(MachineDevices{*terminal_, *terminal_, *printer_, clock_})) {
  std::error_code ignored;
  const std::string here = std::filesystem::current_path(ignored).string();
  const auto environment = [](const char* name) { return std::getenv(name); };
  const auto paths = drivePaths(environment, here);
  const auto partitions = drivePartitions(environment);
  for (int index = 0; index < kHostDrives; ++index) {
    if (!paths[index].empty()) {
      machine_->setDrive(index, openHostVolume(paths[index], partitions[index]), paths[index]);
    }
  }
}

HostPc::~HostPc() = default;

int HostPc::run(void (*program)(Pc&)) {
  const std::optional<uint8_t> status = machine_->run([&] { program(*machine_); });
  // The last screen, as the program left it, stays on terminals that have
  // no separate full-screen mode to leave.
  terminal_->show(machine_->screen());
  terminal_->restore();
  const PrintingEnd printing = printer_->finish();
  for (const std::string& message : printing.messages)
    std::fprintf(stderr, "tarvin: %s", message.c_str());
  // A program that returns instead of calling function 4Ch ends as through
  // INT 20h, with status 0; a label that was asked for and lost makes it 1.
  const int programStatus = status.value_or(0);
  return printing.lost && programStatus == 0 ? 1 : programStatus;
}

}  // namespace tarvin
