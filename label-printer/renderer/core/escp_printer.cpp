#include "escp_printer.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "national_sets.h"
#include "proportional_widths.h"

namespace tarvin::render {
namespace {

constexpr int32_t kVerticalStep = kUnitsPerInch / 216;  // ESC 3, ESC J, ESC j
constexpr int32_t kDot = kUnitsPerInch / 72;            // ESC A
constexpr int32_t kMaxFormLength = 22 * kUnitsPerInch;
constexpr int32_t kMaxLineWidth = kUnitsPerInch * 136 / 10;  // a wide carriage: 13.6 inches

// 0 or '0' is off, 1 or '1' on; anything else leaves the setting as it is.
std::optional<bool> onOff(uint8_t n) {
  if (n == 0 || n == '0') return false;
  if (n == 1 || n == '1') return true;
  return std::nullopt;
}

}  // namespace

EscpPrinter::EscpPrinter(RenderLimits limits) : pages_(limits, Settings{}.formLength) {}

bool EscpPrinter::feed(std::span<const uint8_t> bytes) {
  for (uint8_t byte : bytes) {
    if (!pages_.error().empty()) return false;
    const bool data = reader_.carriesData();
    const bool complete = reader_.take(byte);
    if (data) {
      if (image_.take(byte)) pages_.addBand(image_.place(), image_.columns());
    } else if (complete) {
      execute(reader_.command());
    }
  }
  return pages_.error().empty();
}

void EscpPrinter::execute(const Command& command) {
  switch (command.kind) {
    case Command::Kind::Character:
      character(command.code);
      break;
    case Command::Kind::Control:
      control(command.code);
      break;
    case Command::Kind::Escape:
      escape(command);
      break;
  }
}

void EscpPrinter::control(uint8_t code) {
  switch (code) {
    case '\b':
      if (x_ - characterAdvance() >= settings_.leftMargin) x_ -= characterAdvance();
      break;
    case '\t':
      tab();
      break;
    case '\n':
      carriageReturn();
      advancePaper(settings_.lineSpacing);
      break;
    case '\v':
      verticalTab();
      break;
    case '\f':
      carriageReturn();
      nextForm();
      break;
    case '\r':
      carriageReturn();
      break;
    case 0x0E:  // SO
      settings_.doubleWidthLine = true;
      break;
    case 0x0F:  // SI
      settings_.condensed = true;
      break;
    case 0x12:  // DC2
      settings_.condensed = false;
      break;
    case 0x14:  // DC4
      settings_.doubleWidthLine = false;
      break;
    default:
      break;
  }
}

void EscpPrinter::escape(const Command& command) {
  const uint8_t n = command.parameters[0];
  Settings& s = settings_;
  switch (command.code) {
    case '@':
      s = Settings{};
      x_ = s.leftMargin;
      pages_.setLength(s.formLength);
      break;
    case 'R':
      if (n < kNationalSets) s.characterSet = n;
      break;
    case 't':  // 0: the italic table, 1: the graphics characters
      if (const auto graphics = onOff(n)) s.italicTable = !*graphics;
      break;
    case '6':
      s.upperControls = false;
      break;
    case '7':
      s.upperControls = true;
      break;
    case 'w':
      if (const auto on = onOff(n)) s.doubleHeight = *on;
      break;
    case 'x':
      if (const auto on = onOff(n)) s.letterQuality = *on;
      break;
    case 'p':
      if (const auto on = onOff(n)) s.proportional = *on;
      break;
    case 'N':
      if (n >= 1 && n <= 127 && n * s.lineSpacing < s.formLength)
        s.perforationSkip = n * s.lineSpacing;
      break;
    case 'O':
      s.perforationSkip = 0;
      break;
    case 'B':
      setVerticalStops(command);
      break;
    case 'e': {
      // ESC e 0 n: a tab stop every n characters; ESC e 1 n: every n lines.
      const uint8_t every = command.parameters[1];
      if (every == 0) break;
      if (n == 0 || n == '0') {
        s.defaultTabs = false;
        s.tabCount = 0;
        for (int32_t stop = every; stop <= 255 && s.tabCount < s.tabStops.size(); stop += every)
          s.tabStops[s.tabCount++] = stop * characterAdvance();
      } else if (n == 1 || n == '1') {
        s.verticalStopCount = 0;
        for (int32_t stop = every; stop <= 255 && s.verticalStopCount < s.verticalStops.size();
             stop += every)
          s.verticalStops[s.verticalStopCount++] = stop * s.lineSpacing;
      }
      break;
    }
    case 'f': {
      // ESC f 0 n: n spaces to the right; ESC f 1 n: n lines down.
      const uint8_t count = command.parameters[1];
      if (n == 0 || n == '0') {
        x_ = std::min(s.rightMargin, x_ + count * characterAdvance());
      } else if (n == 1 || n == '1') {
        carriageReturn();
        for (uint8_t line = 0; line < count; ++line)
          advancePaper(s.lineSpacing);
      }
      break;
    }
    case 'C':
      // ESC C n: n lines of the current spacing; ESC C NUL n: n inches.
      if (n != 0 && n <= 127) setFormLength(n * s.lineSpacing);
      if (n == 0 && command.parameters[1] >= 1 && command.parameters[1] <= 22)
        setFormLength(command.parameters[1] * kUnitsPerInch);
      break;
    case '0':
      s.lineSpacing = kUnitsPerInch / 8;
      break;
    case '1':
      s.lineSpacing = 7 * kDot;
      break;
    case '2':
      s.lineSpacing = kUnitsPerInch / 6;
      break;
    case '3':
      s.lineSpacing = n * kVerticalStep;
      break;
    case 'A':
      if (n <= 85) s.lineSpacing = n * kDot;
      break;
    case 'J':
      advancePaper(n * kVerticalStep);
      break;
    case 'j':
      y_ = std::max(0, y_ - n * kVerticalStep);
      break;
    case 'S':
      if (const auto sub = onOff(n)) s.script = *sub ? Script::Sub : Script::Super;
      break;
    case 'T':
      s.script = Script::None;
      break;
    case 0x0F:  // ESC SI
      s.condensed = true;
      break;
    case 0x0E:  // ESC SO
      s.doubleWidthLine = true;
      break;
    case 'E':
      s.emphasized = true;
      break;
    case 'F':
      s.emphasized = false;
      break;
    case 'G':
      s.doubleStrike = true;
      break;
    case 'H':
      s.doubleStrike = false;
      break;
    case '4':
      s.italic = true;
      break;
    case '5':
      s.italic = false;
      break;
    case '-':
      if (const auto on = onOff(n)) s.underline = *on;
      break;
    case 'W':
      if (const auto on = onOff(n)) {
        s.doubleWidth = *on;
        if (!*on) s.doubleWidthLine = false;
      }
      break;
    case 'P':
      s.pitch = Pitch::Pica;
      break;
    case 'M':
      s.pitch = Pitch::Elite;
      break;
    case 'g':
      s.pitch = Pitch::Fifteen;
      break;
    case '!':
      selectMaster(n);
      break;
    case ' ':
      s.extraSpacing = n * (kUnitsPerInch / 120);
      break;
    case 'D':
      setTabStops(command);
      break;
    case 'l':
      // The printer starts the line it is set on at the new margin, unless printing on it
      // has passed the margin already.
      if (n * characterAdvance() < s.rightMargin) {
        if (x_ == s.leftMargin || x_ < n * characterAdvance()) x_ = n * characterAdvance();
        s.leftMargin = n * characterAdvance();
      }
      break;
    case 'Q':
      if (n * characterAdvance() > s.leftMargin && n * characterAdvance() <= kMaxLineWidth)
        s.rightMargin = n * characterAdvance();
      break;
    case '$': {
      const int32_t to = s.leftMargin + command.word(0) * (kUnitsPerInch / 60);
      if (to <= s.rightMargin) x_ = to;
      break;
    }
    case '\\': {
      const int32_t to = x_ + static_cast<int16_t>(command.word(0)) * (kUnitsPerInch / 120);
      if (to >= s.leftMargin && to <= s.rightMargin) x_ = to;
      break;
    }
    case 'K':
    case 'L':
    case 'Y':
    case 'Z': {
      const auto slot = std::string_view("KLYZ").find(static_cast<char>(command.code));
      startImage(command.word(0), ninePinDensity(s.imageModes[slot]), 1);
      break;
    }
    case '?': {
      // ESC ? c m: ESC c (K, L, Y or Z) prints in mode m of ESC * from now on.
      const auto slot = std::string_view("KLYZ").find(static_cast<char>(n));
      if (slot != std::string_view::npos && ninePinDensity(command.parameters[1]) > 0)
        s.imageModes[slot] = command.parameters[1];
      break;
    }
    case '*': {
      // The 9-pin modes 0 to 7 are printed; 24-pin ones, from 32, only move the head.
      constexpr int kTwentyFourPin[] = {60, 120, 0, 0, 0, 0, 90, 180, 360};
      if (ninePinDensity(n) > 0) {
        startImage(command.word(1), ninePinDensity(n), 1);
      } else if (n >= 32 && n < 41 && kTwentyFourPin[n - 32] > 0) {
        skipGraphics(command.word(1), kTwentyFourPin[n - 32]);
      }
      break;
    }
    case '^':
      if (n <= 1) startImage(command.word(1), n == 0 ? 60 : 120, 2);
      break;
    default:
      break;  // skipped: typefaces, character tables, bit-image data, paper handling
  }
}

// ESC ! n: pitch, condensed, emphasized, double strike, double width, italic and underline
// at once (bit 1, proportional spacing, is not kept).
void EscpPrinter::selectMaster(uint8_t bits) {
  Settings& s = settings_;
  s.pitch = (bits & 0x01) != 0 ? Pitch::Elite : Pitch::Pica;
  s.condensed = (bits & 0x04) != 0;
  s.emphasized = (bits & 0x08) != 0;
  s.doubleStrike = (bits & 0x10) != 0;
  s.doubleWidth = (bits & 0x20) != 0;
  s.doubleWidthLine = false;
  s.italic = (bits & 0x40) != 0;
  s.underline = (bits & 0x80) != 0;
}

// Longer than 22 inches is more than the printer takes: the length stays as it was. The
// current line becomes the top of the form: what was printed above it is a form ending here,
// a blank stretch above it no form at all.
void EscpPrinter::setFormLength(int32_t length) {
  if (length <= 0 || length > kMaxFormLength) return;
  if (y_ > 0 && pages_.lastPageOpen()) pages_.endForm(y_);
  y_ = 0;
  settings_.formLength = length;
  settings_.perforationSkip = 0;
  pages_.setLength(length);
}

// ESC D: columns of the current pitch, fixed where they are when set; an empty list clears them.
void EscpPrinter::setTabStops(const Command& command) {
  settings_.defaultTabs = false;
  settings_.tabCount = command.count;
  for (uint8_t i = 0; i < command.count; ++i)
    settings_.tabStops[i] = command.parameters[i] * characterAdvance();
}

// 24-pin bit images are not drawn; the print head still moves over them.
void EscpPrinter::skipGraphics(int columns, int dotsPerInch) {
  x_ = std::min(settings_.rightMargin, x_ + columns * (kUnitsPerInch / dotsPerInch));
}

// The image's columns fire from the print position on, its top pin on the current line; the
// columns beyond the right margin are not printed.
void EscpPrinter::startImage(int columns, int dotsPerInch, uint8_t bytesPerColumn) {
  const int32_t pitch = kUnitsPerInch / dotsPerInch;
  const int32_t room = std::max(0, (settings_.rightMargin - x_) / pitch);
  const DotBand place{.x = x_, .top = y_, .pitch = pitch, .first = 0, .count = 0};
  image_.start(place, static_cast<uint32_t>(columns),
               static_cast<uint32_t>(std::min(columns, room)), bytesPerColumn);
  skipGraphics(columns, dotsPerInch);
}

// ESC B: lines of the current spacing from the top of the form; an empty list clears them.
void EscpPrinter::setVerticalStops(const Command& command) {
  settings_.verticalStopCount = command.count;
  for (uint8_t i = 0; i < command.count; ++i)
    settings_.verticalStops[i] = command.parameters[i] * settings_.lineSpacing;
}

// VT: to the next vertical stop below; a line feed when there are none, the top of the next
// form when the paper is at or past the last.
void EscpPrinter::verticalTab() {
  const Settings& s = settings_;
  carriageReturn();
  if (s.verticalStopCount == 0) {
    advancePaper(s.lineSpacing);
    return;
  }
  for (uint8_t i = 0; i < s.verticalStopCount; ++i) {
    if (s.verticalStops[i] > y_) {
      advancePaper(s.verticalStops[i] - y_);
      return;
    }
  }
  nextForm();
}

// A character code as the printer's character tables take it.
void EscpPrinter::character(uint8_t code) {
  const Settings& s = settings_;
  if (code >= 0x80 && code < 0xA0 && s.upperControls) {
    control(code & 0x7F);
    return;
  }
  if (code >= 0x80 && s.italicTable) {
    const bool italic = s.italic;
    settings_.italic = true;
    print(code & 0x7F);
    settings_.italic = italic;
    return;
  }
  print(code);
}

void EscpPrinter::print(uint8_t character) {
  const bool doubled = settings_.doubleWidth || settings_.doubleWidthLine;
  const int32_t width =
      settings_.proportional ? proportionalWidth(character) * (doubled ? 2 : 1) : characterWidth();
  if (x_ + width > settings_.rightMargin) {
    carriageReturn();
    advancePaper(settings_.lineSpacing);
  }
  const bool script = settings_.script != Script::None;
  const CharacterCell cell{
      .x = x_,
      .top = y_ + (settings_.script == Script::Sub ? kLineHeight / 2 : 0),
      .width = width,
      .advance = width + (doubled ? 2 : 1) * settings_.extraSpacing,
      .height = (script ? kLineHeight / 2 : kLineHeight) * (settings_.doubleHeight ? 2 : 1),
      .style = style(),
      .characterSet = settings_.characterSet,
      .letterQuality = settings_.letterQuality,
  };
  if (pages_.add(character, cell)) x_ += cell.advance;
}

void EscpPrinter::tab() {
  const Settings& s = settings_;
  const int32_t column = x_ - s.leftMargin;
  int32_t stop = -1;
  if (s.defaultTabs) {
    const int32_t every = 8 * characterAdvance();
    stop = (column / every + 1) * every;
  } else {
    for (uint8_t i = 0; i < s.tabCount && stop < 0; ++i) {
      if (s.tabStops[i] > column) stop = s.tabStops[i];
    }
  }
  if (stop >= 0 && s.leftMargin + stop <= s.rightMargin) x_ = s.leftMargin + stop;
}

void EscpPrinter::carriageReturn() {
  x_ = settings_.leftMargin;
  settings_.doubleWidthLine = false;
}

// Past the end of the form the paper moves on to the top of the next one.
// With ESC N, already where the blank stretch at its foot begins.
void EscpPrinter::advancePaper(int32_t distance) {
  y_ += distance;
  if (y_ >= settings_.formLength - settings_.perforationSkip) nextForm();
}

void EscpPrinter::nextForm() {
  pages_.endForm(settings_.formLength);
  y_ = 0;
}

// In proportional spacing, the pica width: for margins, tabs and the like.
int32_t EscpPrinter::characterWidth() const {
  // 10, 12 and 15 cpi; condensed about 17.1 and 20 cpi (7/120 and 6/120 inch).
  int32_t width = kUnitsPerInch / 10;
  switch (settings_.proportional ? Pitch::Pica : settings_.pitch) {
    case Pitch::Pica:
      width = settings_.condensed && !settings_.proportional ? kUnitsPerInch * 7 / 120
                                                             : kUnitsPerInch / 10;
      break;
    case Pitch::Elite:
      width = settings_.condensed ? kUnitsPerInch / 20 : kUnitsPerInch / 12;
      break;
    case Pitch::Fifteen:
      width = kUnitsPerInch / 15;
      break;
  }
  return settings_.doubleWidth || settings_.doubleWidthLine ? 2 * width : width;
}

int32_t EscpPrinter::characterAdvance() const {
  const bool doubled = settings_.doubleWidth || settings_.doubleWidthLine;
  return characterWidth() + (doubled ? 2 : 1) * settings_.extraSpacing;
}

uint16_t EscpPrinter::style() const {
  const Settings& s = settings_;
  uint16_t bits = 0;
  if (s.emphasized) bits |= StyleEmphasized;
  if (s.doubleStrike) bits |= StyleDoubleStrike;
  if (s.underline) bits |= StyleUnderline;
  if (s.italic) bits |= StyleItalic;
  if (s.doubleWidth || s.doubleWidthLine) bits |= StyleDoubleWidth;
  if (s.condensed && s.pitch != Pitch::Fifteen && !s.proportional) bits |= StyleCondensed;
  if (s.script == Script::Sub) bits |= StyleSubscript;
  if (s.script == Script::Super) bits |= StyleSuperscript;
  if (s.doubleHeight) bits |= StyleDoubleHeight;
  if (s.proportional) bits |= StyleProportional;
  return bits;
}

}  // namespace tarvin::render
