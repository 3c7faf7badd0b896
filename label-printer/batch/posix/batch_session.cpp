#include "batch_session.h"

#include <charconv>
#include <deque>
#include <optional>
#include <string_view>

#include "error_prompts.h"
#include "machine.h"
#include "notices.h"
#include "pc_keys.h"
#include "program.h"

namespace tarvin::batch {
namespace {

constexpr uint8_t kFormFeed = 0x0C;
constexpr int kFormatItems = 5;

// The printer as the program sees it, counting the forms it took whole.
class CountingPrinter final : public Printer {
 public:
  explicit CountingPrinter(Printer& printer) : printer_(printer) {}
  PrinterStatus write(uint8_t byte) override {
    const PrinterStatus status = printer_.write(byte);
    if (status == PrinterStatus::Ok && byte == kFormFeed) ++forms_;
    return status;
  }
  std::string lastForm() const override { return printer_.lastForm(); }
  std::string lastFormNotice() const override { return printer_.lastFormNotice(); }
  size_t forms() const { return forms_; }

 private:
  Printer& printer_;
  size_t forms_ = 0;
};

// Row `row` (1-based) of `screen` from the prompts' column, without trailing blanks.
std::string messageText(const TextScreen& screen, int row) {
  std::string text;
  for (int column = kMessageColumn - 1; column < TextScreen::kColumns; ++column) {
    text += static_cast<char>(screen.cell(row - 1, column).character);
  }
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

// The prompt on the screen, from the reason above it: its rows joined, without the keys it
// asks for; empty when none is up.
std::string promptOn(const TextScreen& screen) {
  bool prompting = false;
  for (int row = kMessageRow; row < kMessageRow + 3; ++row) {
    if (messageText(screen, row).find("Esc to quit") != std::string::npos) prompting = true;
  }
  if (!prompting) return "";
  std::string words;
  for (int row = kDriveFaultRow; row < kMessageRow + 3; ++row) {
    std::string text = messageText(screen, row);
    if (text.empty()) continue;
    if (!words.empty()) words += ' ';
    words += text;
  }
  for (const std::string_view instruction : {"  Make it ready", " Press return"}) {
    if (const size_t at = words.find(instruction); at != std::string::npos) words.resize(at);
  }
  return words;
}

bool isPrinterPrompt(const std::string& prompt) {
  return prompt.starts_with("The printer") || prompt.starts_with("An error has occurred in DOS");
}

// "15" from "60 of 75 names fit on the label." on the notice row below the printed one,
// "340 or more" from "60 of 400 or more names ..."; "0" without it.
std::string namesLeftOff(const TextScreen& screen) {
  const std::string text = messageText(screen, kMessageRow + 1);
  int onLabel = 0;
  int onDisk = 0;
  const char* end = text.data() + text.size();
  auto [afterLabel, labelError] = std::from_chars(text.data(), end, onLabel);
  if (labelError != std::errc() || !std::string_view(afterLabel, end).starts_with(" of ")) {
    return "0";
  }
  auto [afterDisk, diskError] = std::from_chars(afterLabel + 4, end, onDisk);
  if (diskError != std::errc() || onDisk <= onLabel) return "0";
  const std::string_view rest(afterDisk, end);
  if (!rest.ends_with("names fit on the label.")) return "0";
  return std::to_string(onDisk - onLabel) + (rest.starts_with(" or more") ? " or more" : "");
}

// The keyboard and display of one run of the program: keys from the script, the screen read
// where the program waits for one.
class ScriptedConsole final : public Keyboard, public Display {
 public:
  ScriptedConsole(CountingPrinter& printer, size_t next, size_t count,
                  const BatchSession::VolumeOf& volumeOf, const BatchSession::Done& done,
                  int format, int heading)
      : printer_(printer), next_(next), count_(count), volumeOf_(volumeOf), done_(done) {
    // From drive A:, the only drive: down to the format's item and Return, down past the
    // rest of the Format column to the heading's item and Return.
    for (int i = 0; i <= format; ++i)
      keys_.push_back(pckeys::Down);
    keys_.push_back(pckeys::Return);
    for (int i = format + 1; i <= kFormatItems - 1 + heading + 1; ++i)
      keys_.push_back(pckeys::Down);
    keys_.push_back(pckeys::Return);
  }

  // The machine this console serves, with the first image in drive A:.
  void attach(Machine& machine) {
    machine_ = &machine;
    putIntoDrive(next_);
  }

  // Where the run stopped: the next image to label.
  size_t next() const { return next_; }
  const std::string& printerFault() const { return printerFault_; }

  KeyStroke waitKey() override {
    if (!keys_.empty()) {
      const KeyStroke key = keys_.front();
      keys_.pop_front();
      return key;
    }
    if (labelling_) {
      const std::string prompt = promptOn(machine_->screen());
      if (!prompt.empty()) return answer(prompt);
      finishImage();
    }
    if (next_ >= count_ || ended_) return pckeys::Esc;
    if (inDrive_ != next_) putIntoDrive(next_);
    labelling_ = true;
    formsBefore_ = printer_.forms();
    outcome_ = LabelOutcome{};
    return pckeys::Space;
  }
  bool pollKey(KeyStroke&) override { return false; }
  void show(const TextScreen&) override {}

 private:
  void putIntoDrive(size_t index) {
    machine_->setDrive(0, volumeOf_(index));
    inDrive_ = index;
  }

  // A disk that could not be read starts over; one that is not ready, and a printer that
  // fails, end the program, since Return would only try them again.
  KeyStroke answer(const std::string& prompt) {
    if (isPrinterPrompt(prompt)) {
      printerFault_ = prompt;
      outcome_.status = "not labelled: " + prompt;
      finishImage();
      ended_ = true;
      return pckeys::Esc;
    }
    if (outcome_.status.empty()) outcome_.status = prompt;
    if (prompt.starts_with("Drive ")) {
      finishImage();
      ended_ = true;
      return pckeys::Esc;
    }
    return pckeys::Return;
  }

  void finishImage() {
    labelling_ = false;
    outcome_.printed = printer_.forms() > formsBefore_;
    if (outcome_.status.empty()) outcome_.status = outcome_.printed ? "ok" : "no label printed";
    outcome_.namesLeftOff = outcome_.printed ? namesLeftOff(machine_->screen()) : "";
    done_(next_, outcome_);
    ++next_;
  }

  Machine* machine_ = nullptr;
  CountingPrinter& printer_;
  size_t next_;
  size_t count_;
  const BatchSession::VolumeOf& volumeOf_;
  const BatchSession::Done& done_;
  std::deque<KeyStroke> keys_;
  size_t inDrive_ = 0;
  bool labelling_ = false;  // the space bar was pressed for image next_
  bool ended_ = false;      // Esc was pressed to end the program
  size_t formsBefore_ = 0;
  LabelOutcome outcome_;
  std::string printerFault_;
};

}  // namespace

BatchSession::BatchSession(Printer& printer, Clock& clock, int format, int heading)
    : printer_(printer), clock_(clock), format_(format), heading_(heading) {}

bool BatchSession::run(size_t count, const VolumeOf& volumeOf, const Done& done,
                       std::string& printerFault) {
  CountingPrinter printer(printer_);
  size_t next = 0;
  // A disk that is not ready ends a run of the program; the next run goes on from the image
  // after it.
  while (next < count) {
    ScriptedConsole console(printer, next, count, volumeOf, done, format_, heading_);
    Machine machine(MachineDevices{console, console, printer, clock_});
    console.attach(machine);
    machine.run([&] { runTarvin(machine); });
    if (!console.printerFault().empty()) {
      printerFault = console.printerFault();
      return false;
    }
    next = console.next();
  }
  return true;
}

}  // namespace tarvin::batch
