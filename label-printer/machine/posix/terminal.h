// The user's terminal as the PC's keyboard and display: the 80 by 25 cells
// drawn with ncurses (code page 437 through Unicode, attribute 112 in
// reverse video), keys decoded from the bytes the terminal sends. A terminal
// smaller than 80 by 25 is asked to grow to it at the start; on 24 rows the
// screen shows without its empty top row; a terminal smaller still shows a
// request to enlarge it, and keys typed while the screen cannot be seen are
// dropped. The terminal is restored on every way out, every signal that ends
// the program included.
#pragma once

#include <memory>
#include <string>

#include "devices.h"
#include "key_decoder.h"
#include "text_screen.h"

namespace tarvin {

class Terminal : public Keyboard, public Display {
 public:
  // Takes over the terminal on standard input and output; nullptr with
  // `error` set when they are not a terminal or it cannot be set up.
  static std::unique_ptr<Terminal> open(std::string& error);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  KeyStroke waitKey() override;
  bool pollKey(KeyStroke& key) override;
  void show(const TextScreen& screen) override;

  // Gives the terminal back as it was; later calls do nothing.
  void restore();

 private:
  Terminal() = default;
  // The screen row in the terminal's top row, or -1 when it does not fit.
  int firstRow() const;
  void draw();
  void resize();
  // Reads what the terminal sent, waiting at most `timeoutMilliseconds`
  // (-1: until something comes), and handles a resize meanwhile. True when
  // the time ran out with nothing read.
  bool readInput(int timeoutMilliseconds);

  TextScreen shown_;
  KeyDecoder decoder_;
  bool active_ = false;
};

}  // namespace tarvin
