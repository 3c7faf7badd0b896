#include "test_machine.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarvin::testing {

using ScriptStep = std::variant<KeyStroke, std::function<void(TestMachine&)>>;

constexpr uint8_t kFormFeed = 0x0C;

class TestMachine::Devices : public Keyboard,
                             public Display,
                             public Printer,
                             public Clock,
                             public ProgramExit {
 public:
  explicit Devices(TestMachine& owner) : owner_(owner) {}

  KeyStroke waitKey() override {
    KeyStroke key;
    if (!pollKey(key)) owner_.finish(false, 0, "the key script ran out");
    return key;
  }

  bool pollKey(KeyStroke& key) override {
    while (!script.empty()) {
      if (const KeyStroke* next = std::get_if<KeyStroke>(&script.front())) {
        key = *next;
        script.pop_front();
        return true;
      }
      auto action = std::move(std::get<1>(script.front()));
      script.pop_front();
      action(owner_);
    }
    return false;
  }

  void show(const TextScreen&) override {}

  PrinterStatus write(uint8_t byte) override {
    if (failing && printed.size() >= failAt) return static_cast<PrinterStatus>(failCode);
    printed.push_back(byte);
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

  [[noreturn]] void exit(uint8_t status) override { owner_.finish(true, status, ""); }

  std::deque<ScriptStep> script;
  std::vector<uint8_t> printed;
  std::string printerName = "printer";
  std::string printerNotice;
  int forms = 0;
  bool failing = false;
  size_t failAt = 0;
  uint8_t failCode = 0;
  CalendarDate date{1987, 3, 15};

 private:
  TestMachine& owner_;
};

TestMachine::TestMachine()
    : devices_(std::make_unique<Devices>(*this)),
      machine_(std::make_unique<Machine>(
          MachineDevices{*devices_, *devices_, *devices_, *devices_, *devices_})) {}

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

namespace {

// The run travels from the child to the parent as length-prefixed fields.
void putNumber(std::string& out, int64_t value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}
void putBytes(std::string& out, std::string_view bytes) {
  putNumber(out, static_cast<int64_t>(bytes.size()));
  out.append(bytes);
}

class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}
  bool number(int64_t& value) {
    if (data_.size() < sizeof value) return false;
    std::memcpy(&value, data_.data(), sizeof value);
    data_.remove_prefix(sizeof value);
    return true;
  }
  bool bytes(std::string& text) {
    int64_t size = 0;
    if (!number(size) || size < 0 || static_cast<uint64_t>(size) > data_.size()) return false;
    text.assign(data_.substr(0, static_cast<size_t>(size)));
    data_.remove_prefix(static_cast<size_t>(size));
    return true;
  }

 private:
  std::string_view data_;
};

std::string serialize(const ProgramRun& run) {
  std::string out;
  putNumber(out, run.exited);
  putNumber(out, run.status);
  putBytes(out, run.failure);
  putNumber(out, static_cast<int64_t>(run.rows.size()));
  for (size_t r = 0; r < run.rows.size(); ++r) {
    putBytes(out, run.rows[r]);
    putBytes(out, std::string(run.attributes[r].begin(), run.attributes[r].end()));
  }
  putBytes(out, std::string(run.printed.begin(), run.printed.end()));
  putNumber(out, run.cursorRow);
  putNumber(out, run.cursorColumn);
  putNumber(out, run.cursorVisible);
  return out;
}

bool deserialize(std::string_view data, ProgramRun& run) {
  Reader in(data);
  int64_t exited = 0, status = 0, rows = 0, cursorRow = 0, cursorColumn = 0, visible = 0;
  std::string text;
  if (!in.number(exited) || !in.number(status) || !in.bytes(run.failure) || !in.number(rows)) {
    return false;
  }
  for (int64_t r = 0; r < rows; ++r) {
    std::string attributes;
    if (!in.bytes(text) || !in.bytes(attributes)) return false;
    run.rows.push_back(text);
    run.attributes.emplace_back(attributes.begin(), attributes.end());
  }
  if (!in.bytes(text) || !in.number(cursorRow) || !in.number(cursorColumn) || !in.number(visible)) {
    return false;
  }
  run.exited = exited != 0;
  run.status = static_cast<int>(status);
  run.printed.assign(text.begin(), text.end());
  run.cursorRow = static_cast<int>(cursorRow);
  run.cursorColumn = static_cast<int>(cursorColumn);
  run.cursorVisible = visible != 0;
  return true;
}

void writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data.remove_prefix(static_cast<size_t>(written));
  }
}

constexpr auto kRunTimeLimit = std::chrono::seconds(60);

}  // namespace

void TestMachine::finish(bool exited, uint8_t status, const std::string& failure) {
  if (reportFd_ < 0) {
    std::fprintf(stderr,
                 "TestMachine: %s while the program ran in-process (use runToExit for a "
                 "program that ends); screen:\n%s",
                 exited ? "INT 21h function 4Ch was called" : failure.c_str(),
                 screenText().c_str());
    std::abort();
  }
  ProgramRun run = snapshot();
  run.exited = exited;
  run.status = exited ? status : -1;
  run.failure = failure;
  writeAll(reportFd_, serialize(run));
  ::_exit(0);
}

ProgramRun runToExit(TestMachine& machine, void (*program)(Pc&)) {
  ProgramRun run;
  int fds[2];
  if (::pipe(fds) != 0) {
    run.failure = std::string("cannot make a pipe: ") + std::strerror(errno);
    return run;
  }
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    run.failure = std::string("cannot fork: ") + std::strerror(errno);
    ::close(fds[0]);
    ::close(fds[1]);
    return run;
  }
  if (child == 0) {
    ::close(fds[0]);
    machine.reportFd_ = fds[1];
    program(machine);
    machine.finish(false, 0, "the program returned without calling INT 21h function 4Ch");
  }
  ::close(fds[1]);

  std::string data;
  bool timedOut = false;
  const auto deadline = std::chrono::steady_clock::now() + kRunTimeLimit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd waiting{fds[0], POLLIN, 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    data.append(buffer, static_cast<size_t>(got));
  }
  ::close(fds[0]);
  if (timedOut) ::kill(child, SIGKILL);
  int waitStatus = 0;
  while (::waitpid(child, &waitStatus, 0) < 0 && errno == EINTR) {
  }

  if (timedOut) {
    run.failure = "the program ran longer than " + std::to_string(kRunTimeLimit.count()) + " s";
  } else if (!deserialize(data, run)) {
    run = ProgramRun{};
    if (WIFSIGNALED(waitStatus)) {
      run.failure = "the program crashed with signal " + std::to_string(WTERMSIG(waitStatus)) +
                    " (" + strsignal(WTERMSIG(waitStatus)) + ")";
    } else {
      run.failure = "the program ended without a report, exit status " +
                    std::to_string(WEXITSTATUS(waitStatus));
    }
  }
  return run;
}

}  // namespace tarvin::testing
