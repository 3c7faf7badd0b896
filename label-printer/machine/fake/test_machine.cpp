/*
 * Runs the real Machine over scripted devices held in memory, so that a test can feed keys, refuse
 * printer bytes and read the result back. One Devices object plays keyboard, display, printer and
 * clock at once, and the setters of TestMachine write into its fields. Keys and actions share one
 * queue, which the machine drains by asking for keys. The screen getters read the machine's own
 * screen and turn 1-based rows and columns into its 0-based cells.
 */
#include "test_machine.h"

#include <optional>
#include <stdexcept>

namespace tarvin {

using ScriptStep = std::variant<KeyStroke, std::function<void(TestMachine&)>>;

constexpr uint8_t kFormFeed = 0x0C;

// Thrown by the keyboard when the script has no key left during runToExit,
// and caught there: a test's program that would wait for ever ends its run.
struct KeyScriptRanOut {};

class TestMachine::Devices : public Keyboard, public Display, public Printer, public Clock {
 public:
  explicit Devices(TestMachine& owner) : owner_(owner) {}

  // pollKey goes first, so actions left at the end of the script still run before it counts as run
  // out.
  KeyStroke waitKey() override {
    KeyStroke key;
    if (pollKey(key)) return key;
    if (owner_.running_) throw KeyScriptRanOut{};
    throw std::logic_error(
        "TestMachine: the key script ran out while the program ran outside runToExit; screen:\n" +
        owner_.screenText());
  }

  // Actions in front of the next key run here, in order. A poll that returns false may therefore
  // still have changed the machine: a script of one action and no key runs the action, then
  // reports no key.
  bool pollKey(KeyStroke& key) override {
    while (!script.empty()) {
      if (const KeyStroke* next = std::get_if<KeyStroke>(&script.front())) {
        key = *next;
        script.pop_front();
        return true;
      }
      // The action leaves the queue before it runs, because it gets the whole TestMachine and may
      // itself add steps or cause keys to be read. Steps it adds go to the end, behind those
      // already queued.
      auto action = std::move(std::get<1>(script.front()));
      script.pop_front();
      action(owner_);
    }
    return false;
  }

  // Nothing to draw: the tests read the machine's screen directly.
  void show(const TextScreen&) override {}

  PrinterStatus write(uint8_t byte) override {
    // The size is the index this byte would get. With failAt 3, bytes 0 to 2 are taken and the
    // next is refused; a refused byte is not stored, so the size stays at 3 and later writes fail
    // too.
    if (failing && printed.size() >= failAt) return static_cast<PrinterStatus>(failCode);
    printed.push_back(byte);
    // Counted only once the byte is taken, so a refused form feed completes no form.
    if (byte == kFormFeed) ++forms;
    return PrinterStatus::Ok;
  }

  std::string lastForm() const override {
    return forms == 0 ? "" : printerName + " (page " + std::to_string(forms) + ")";
  }

  std::string lastFormNotice() const override {
    return forms == 0 || printerNotice.empty()
               ? ""
               : printerNotice + " (job " + std::to_string(forms) + ")";
  }

  CalendarDate today() override { return date; }

  std::deque<ScriptStep> script;
  std::vector<uint8_t> printed;
  std::string printerName = "printer";
  std::string printerNotice;
  int forms = 0;
  bool failing = false;
  size_t failAt = 0;
  // Becomes a PrinterStatus by a plain cast, so 9 reads as OutOfPaper.
  uint8_t failCode = 0;
  CalendarDate date{1987, 3, 15};

 private:
  // Handed to the script's actions, and asked by waitKey whether a run is on. The constructor only
  // stores it, as the owner is still being built then.
  TestMachine& owner_;
};

// devices_ is declared before machine_, so the devices exist when the machine is built over them
// and are destroyed after it.
TestMachine::TestMachine()
    : devices_(std::make_unique<Devices>(*this)),
      machine_(
          std::make_unique<Machine>(MachineDevices{*devices_, *devices_, *devices_, *devices_})) {}

// Defaulted here because destroying devices_ needs the complete Devices type, which the header
// only declares.
TestMachine::~TestMachine() = default;

ProgramSegments TestMachine::load(std::span<const CodeEntry> codeEntries,
                                  std::span<uint8_t> dataSegment) {
  return machine_->load(codeEntries, dataSegment);
}

void TestMachine::interrupt(uint8_t number, InterruptRegisters& registers) {
  machine_->interrupt(number, registers);
}

uint8_t* TestMachine::resolve(uint16_t segment, uint16_t offset, uint16_t length) {
  return machine_->resolve(segment, offset, length);
}

void TestMachine::pressKeys(std::initializer_list<KeyStroke> keys) {
  devices_->script.insert(devices_->script.end(), keys.begin(), keys.end());
}

void TestMachine::typeLine(std::string_view text) {
  for (char c : text)
    devices_->script.emplace_back(keys::character(c));
  devices_->script.emplace_back(keys::Return);
}

void TestMachine::then(std::function<void(TestMachine&)> action) {
  devices_->script.emplace_back(std::move(action));
}

size_t TestMachine::scriptLeft() const {
  return devices_->script.size();
}

void TestMachine::setDrive(char letter, std::unique_ptr<Volume> volume, std::string description) {
  // The machine numbers drives from 0: 'A' gives 0 and 'C' gives 2. The letter must be upper case,
  // as 'a' would give 32.
  machine_->setDrive(letter - 'A', std::move(volume), std::move(description));
}

void TestMachine::setDate(int year, int month, int day) {
  devices_->date = CalendarDate{year, month, day};
}

void TestMachine::setGrantedMemory(uint32_t bytes) {
  machine_->setGrantedMemory(bytes);
}

void TestMachine::failPrinterAt(size_t byteIndex, uint8_t errorCode) {
  devices_->failing = true;
  devices_->failAt = byteIndex;
  devices_->failCode = errorCode;
}

void TestMachine::setPrinterName(std::string name) {
  devices_->printerName = std::move(name);
}

void TestMachine::setPrinterNotice(std::string notice) {
  devices_->printerNotice = std::move(notice);
}

void TestMachine::clearPrinterFault() {
  devices_->failing = false;
}

const std::vector<uint8_t>& TestMachine::printed() const {
  return devices_->printed;
}

std::string TestMachine::row(int row) const {
  std::string text;
  for (int column = 0; column < TextScreen::kColumns; ++column) {
    text.push_back(static_cast<char>(machine_->screen().cell(row - 1, column).character));
  }
  return text;
}

uint8_t TestMachine::attribute(int row, int column) const {
  return machine_->screen().cell(row - 1, column - 1).attribute;
}

int TestMachine::cursorRow() const {
  return machine_->screen().cursorRow() + 1;
}
int TestMachine::cursorColumn() const {
  return machine_->screen().cursorColumn() + 1;
}
bool TestMachine::cursorVisible() const {
  return machine_->screen().cursorVisible();
}

std::string TestMachine::screenText() const {
  std::string text;
  for (int r = 1; r <= TextScreen::kRows; ++r)
    text += row(r) + '\n';
  return text;
}

// Copies everything, so the result stays as it is when the machine goes on. The exit status and
// failure text are left for runToExit to fill in.
ProgramRun TestMachine::snapshot() const {
  ProgramRun run;
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    run.rows.push_back(row(r));
    std::vector<uint8_t> attributes;
    for (int c = 1; c <= TextScreen::kColumns; ++c)
      attributes.push_back(attribute(r, c));
    run.attributes.push_back(std::move(attributes));
  }
  run.printed = printed();
  run.cursorRow = cursorRow();
  run.cursorColumn = cursorColumn();
  run.cursorVisible = cursorVisible();
  return run;
}

ProgramRun runToExit(TestMachine& machine, const std::function<void(Pc&)>& program) {
  std::optional<uint8_t> status;
  std::string failure;
  // Set before the program starts, because waitKey chooses its exception by it.
  machine.running_ = true;
  try {
    status = machine.machine_->run([&] { program(machine); });
    if (!status) failure = "the program returned without calling INT 21h function 4Ch";
  } catch (const KeyScriptRanOut&) {
    failure = "the key script ran out";
  }
  machine.running_ = false;
  // Taken after either kind of ending, so a run that ran out of keys still shows its last screen
  // and printed bytes.
  ProgramRun run = machine.snapshot();
  run.exited = status.has_value();
  // A real status is a byte, 0 to 255, so -1 cannot be mistaken for one.
  run.status = status ? *status : -1;
  run.failure = failure;
  return run;
}

}  // namespace tarvin
