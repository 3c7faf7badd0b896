// A 9-pin dot-matrix printer that lays its command stream out on paper instead of printing
// it: the common ESC/P command set (pitches, line spacings, form length, print modes,
// positioning, tab stops, margins) moves the print position and sets the style of the
// characters, which land in pages of the form length (page_model.h), with the dots of 9-pin
// bit images. Commands it does not act on are skipped by their length; bytes may arrive in
// pieces of any size, a command split between them.
//
// Characters are code page 437 (32 to 126 and 128 to 255), with the national sets of ESC R
// and the italic upper half of ESC t 0; other control codes are ignored.
// The paper's left edge is the printer's first column; a line ends at the right margin
// (80 columns of 10 cpi by default), where the printer starts a new line by itself.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bit_image.h"
#include "command_reader.h"
#include "page_builder.h"
#include "page_model.h"

namespace tarvin::render {

inline constexpr int32_t kLineHeight = kUnitsPerInch / 8;  // the 9 pins, 1/72 inch apart

class EscpPrinter {
 public:
  explicit EscpPrinter(RenderLimits limits = {});

  // Interprets `bytes` after those fed before. False once a limit was passed: error() says
  // which, and everything after it is ignored.
  bool feed(std::span<const uint8_t> bytes);

  // The forms printed on so far, and blank forms between them.
  const std::vector<Page>& pages() const { return pages_.pages(); }
  // True when the print position is still on the last page (no form feed since).
  bool lastPageOpen() const { return pages_.lastPageOpen(); }
  const std::string& error() const { return pages_.error(); }

 private:
  enum class Pitch : uint8_t { Pica, Elite, Fifteen };
  enum class Script : uint8_t { None, Super, Sub };

  // Everything ESC @ sets back.
  struct Settings {
    Pitch pitch = Pitch::Pica;
    bool condensed = false;
    bool doubleWidth = false;      // ESC W 1, until ESC W 0
    bool doubleWidthLine = false;  // SO, until the line ends
    bool emphasized = false;
    bool doubleStrike = false;
    bool italic = false;
    bool underline = false;
    Script script = Script::None;
    int32_t extraSpacing = 0;
    int32_t lineSpacing = kUnitsPerInch / 6;
    int32_t formLength = 11 * kUnitsPerInch;
    int32_t leftMargin = 0;
    int32_t rightMargin = 8 * kUnitsPerInch;
    bool defaultTabs = true;             // every 8 characters; else the stops of ESC D
    std::array<int32_t, 32> tabStops{};  // from the left margin
    uint8_t tabCount = 0;
    std::array<uint8_t, 4> imageModes{0, 1, 2, 3};  // the ESC * modes of ESC K, L, Y and Z
    uint8_t characterSet = 0;                       // ESC R
    bool italicTable = false;                       // ESC t 0: 128 to 255 are 0 to 127 in italics
    bool upperControls = false;               // ESC 7: 128 to 159 are control codes, not characters
    bool doubleHeight = false;                // ESC w
    bool letterQuality = false;               // ESC x
    bool proportional = false;                // ESC p
    int32_t perforationSkip = 0;              // ESC N: the blank stretch at the foot of each form
    std::array<int32_t, 16> verticalStops{};  // ESC B, ESC e 1: from the top of the form
    uint8_t verticalStopCount = 0;
  };

  void execute(const Command& command);
  void control(uint8_t code);
  void escape(const Command& command);
  void selectMaster(uint8_t bits);
  void setFormLength(int32_t length);
  void setTabStops(const Command& command);
  void setVerticalStops(const Command& command);
  void verticalTab();
  void character(uint8_t code);
  void skipGraphics(int columns, int dotsPerInch);
  void startImage(int columns, int dotsPerInch, uint8_t bytesPerColumn);
  void print(uint8_t character);
  void tab();
  void carriageReturn();
  void advancePaper(int32_t distance);
  void nextForm();

  int32_t characterWidth() const;
  int32_t characterAdvance() const;
  uint16_t style() const;

  CommandReader reader_;
  BitImage image_;
  PageBuilder pages_;
  Settings settings_;
  int32_t x_ = 0;
  int32_t y_ = 0;
};

}  // namespace tarvin::render
