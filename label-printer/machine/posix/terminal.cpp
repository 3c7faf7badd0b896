/*
 * Puts the 80 by 25 screen on a terminal through ncurses and turns the bytes typed there into key
 * strokes. open() saves the terminal's settings, starts ncurses and then installs the signal
 * handlers, in that order, since the handlers use what the first two steps leave in one file-wide
 * record. After that show() draws a copy of the screen, and waitKey() and pollKey() feed bytes to
 * the decoder. A resize signal just writes a byte to a pipe, and readInput(), which polls that
 * pipe with the input, does the resizing outside the handler.
 */
#include "terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include "cp437.h"

namespace tarvin {
namespace {

// What the signal handlers need to give the terminal back, prepared while
// it is safe: the settings before ncurses changed them, and the terminal's
// own strings to leave the full-screen mode and show the cursor.
struct SavedTerminal {
  termios settings{};
  char leave[256] = {};
  size_t leaveLength = 0;
  volatile sig_atomic_t taken = 0;
};
SavedTerminal saved;

int resizePipe[2] = {-1, -1};

void appendCapability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  // tigetstr() gives null for a capability the terminal lacks and -1 for a name that is no string
  // capability; neither is a string to copy.
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  const size_t length = std::strlen(value);
  // Leaves out whole a string that would not fit, as half an escape sequence would garble the
  // terminal.
  if (saved.leaveLength + length >= sizeof saved.leave) return;
  std::memcpy(saved.leave + saved.leaveLength, value, length);
  saved.leaveLength += length;
}

// Async-signal-safe: only tcsetattr and write.
void giveBackFromSignal() {
  if (!saved.taken) return;
  saved.taken = 0;
  [[maybe_unused]] const ssize_t ignored = ::write(STDOUT_FILENO, saved.leave, saved.leaveLength);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved.settings);
}

// Ends the process by the same signal, so its parent sees the true cause: the signal is blocked
// while its handler runs, and the raised one takes its default action on return.
void onFatalSignal(int number) {
  giveBackFromSignal();
  ::signal(number, SIG_DFL);
  ::raise(number);
}

void onResize(int) {
  const int savedErrno = errno;
  const char byte = 1;
  // The pipe does not block: when it is full the byte is lost, but those waiting already announce
  // a resize.
  [[maybe_unused]] const ssize_t ignored = ::write(resizePipe[1], &byte, 1);
  errno = savedErrno;
}

// Every signal whose default action ends the process (SIGKILL cannot be
// caught); the real-time signals follow.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,  SIGSEGV, SIGBUS,
                                  SIGFPE,  SIGILL,  SIGABRT, SIGTRAP,  SIGSYS,  SIGPIPE,
                                  SIGXFSZ, SIGXCPU, SIGUSR1, SIGUSR2,  SIGALRM, SIGVTALRM,
                                  SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT};

void installSignalHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = onFatalSignal;
  for (int number : kEndingSignals)
    ::sigaction(number, &action, nullptr);
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
    ::sigaction(number, &action, nullptr);
  action.sa_handler = onResize;
  // SA_RESTART spares other system calls, but poll() is interrupted all the same, so readInput()
  // returns early and its next call finds the byte.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &action, nullptr);
}

// ncurses draws Unicode only under a UTF-8 character type.
void chooseUtf8Locale() {
  std::setlocale(LC_ALL, "");
  if (std::string_view(nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
}

attr_t cursesAttributes(uint8_t attribute) {
  // By example, 0x70 has foreground 0 and background 7 and is reversed; 0x0F is bold; 0x00 would
  // be black on black and is hidden.
  const int foreground = attribute & 0x07;
  const int background = (attribute >> 4) & 0x07;
  attr_t result = A_NORMAL;
  if (background != 0) result |= A_REVERSE;  // 112, the highlight, and its kin
  if ((attribute & 0x08) != 0) result |= A_BOLD;
  if ((attribute & 0x80) != 0) result |= A_BLINK;
  if (foreground == 0 && background == 0) result |= A_INVIS;
  return result;
}

// xterm's window-size request (CSI 8 ; rows ; columns t), which many
// terminals follow; a resize then comes as SIGWINCH. The others ignore it.
void askForScreenSize() {
  char request[32];
  // The larger of both sizes is asked for, so 24 rows of 132 columns become 25 of 132 and nothing
  // shrinks.
  const int length =
      std::snprintf(request, sizeof request, "\x1b[8;%d;%dt", std::max(LINES, TextScreen::kRows),
                    std::max(COLS, TextScreen::kColumns));
  [[maybe_unused]] const ssize_t ignored =
      ::write(STDOUT_FILENO, request, static_cast<size_t>(length));
}

}  // namespace

std::unique_ptr<Terminal> Terminal::open(std::string& error) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  chooseUtf8Locale();
  if (::tcgetattr(STDIN_FILENO, &saved.settings) != 0 || ::pipe2(resizePipe, O_CLOEXEC) != 0) {
    error = std::string("cannot set up the terminal: ") + std::strerror(errno);
    return nullptr;
  }
  ::fcntl(resizePipe[0], F_SETFL, O_NONBLOCK);
  ::fcntl(resizePipe[1], F_SETFL, O_NONBLOCK);
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    error = "cannot set up the terminal (is TERM set?)";
    return nullptr;
  }
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // keys are decoded here, from the bytes themselves
  saved.leaveLength = 0;
  appendCapability("sgr0");
  appendCapability("cnorm");
  appendCapability("rmcup");
  saved.taken = 1;
  // After newterm(), which sets handlers of its own that these must replace.
  installSignalHandlers();

  if (LINES < TextScreen::kRows || COLS < TextScreen::kColumns) askForScreenSize();

  std::unique_ptr<Terminal> terminal(new Terminal());
  terminal->active_ = true;
  terminal->draw();
  return terminal;
}

Terminal::~Terminal() {
  restore();
}

void Terminal::restore() {
  if (!active_) return;
  active_ = false;
  saved.taken = 0;
  endwin();
}

int Terminal::firstRow() const {
  return firstShownRow(shown_, LINES, COLS);
}

void Terminal::draw() {
  erase();
  const int first = firstRow();
  if (first < 0) {
    curs_set(0);
    const std::string enlarge = "Please enlarge the terminal to " +
                                std::to_string(TextScreen::kColumns) + " x " +
                                std::to_string(rowsNeeded(shown_)) + ".";
    mvaddnstr(0, 0, enlarge.c_str(), std::min<int>(COLS, static_cast<int>(enlarge.size())));
    refresh();
    return;
  }
  for (int row = first; row < TextScreen::kRows; ++row) {
    for (int column = 0; column < TextScreen::kColumns; ++column) {
      const Cell& cell = shown_.cell(row, column);
      const wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.character)), 0};
      cchar_t drawn;
      setcchar(&drawn, text, cursesAttributes(cell.attribute), 0, nullptr);
      mvadd_wch(row - first, column, &drawn);
    }
  }
  // On 24 rows the first row shown is 1, so a cursor in row 0 would land on -1; it is held on the
  // top line.
  move(std::max(shown_.cursorRow() - first, 0), shown_.cursorColumn());
  curs_set(shown_.cursorVisible() ? 1 : 0);
  refresh();
}

void Terminal::show(const TextScreen& screen) {
  shown_ = screen;
  draw();
}

void Terminal::resize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  // The terminal may have moved its contents about, so the next refresh repaints all of it instead
  // of the differences.
  clearok(curscr, TRUE);
  draw();
}

bool Terminal::readInput(int timeoutMilliseconds) {
  pollfd sources[2] = {{STDIN_FILENO, POLLIN, 0}, {resizePipe[0], POLLIN, 0}};
  const int ready = ::poll(sources, 2, timeoutMilliseconds);
  if (ready < 0) return false;  // a signal: the caller looks again
  if (ready == 0) return true;
  if ((sources[1].revents & POLLIN) != 0) {
    char drained[64];
    while (::read(resizePipe[0], drained, sizeof drained) > 0) {
    }
    resize();
  }
  if ((sources[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    char bytes[256];
    const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
    // End of input or a lasting error would make poll() return at once again and again, so the
    // hangup signal ends the program through its handler.
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
      ::raise(SIGHUP);  // the terminal has gone
      return false;
    }
    if (got > 0) {
      decoder_.feed(std::string_view(bytes, static_cast<size_t>(got)));
      if (firstRow() < 0) {
        KeyStroke dropped;
        while (decoder_.next(dropped)) {
        }
      }
    }
  }
  return false;
}

KeyStroke Terminal::waitKey() {
  KeyStroke key;
  // While the decoder holds bytes that may begin a longer sequence, such as a lone Esc, the wait
  // is bounded, and delayPassed() tells the decoder when it ran out. Otherwise the wait has no
  // limit.
  while (!decoder_.next(key)) {
    const bool waiting = decoder_.waiting();
    if (readInput(waiting ? KeyDecoder::kEscDelayMilliseconds : -1) && waiting) {
      decoder_.delayPassed();
    }
  }
  return key;
}

bool Terminal::pollKey(KeyStroke& key) {
  if (decoder_.next(key)) return true;
  readInput(0);
  return decoder_.next(key);
}

}  // namespace tarvin
