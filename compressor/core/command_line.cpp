#include "command_line.h"

#include <algorithm>

namespace kwendar {
namespace {

char foldFlagLetter(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The bytes of the character that starts at `at`: all of a well-formed UTF-8 sequence, so
// that a message shows the character typed, else the one byte.
std::size_t characterLength(const std::string& word, std::size_t at) {
  const auto lead = static_cast<unsigned char>(word[at]);
  const std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4
                             : lead >= 0xE0               ? 3
                             : lead >= 0xC2               ? 2
                                                          : 1;
  if (length == 1 || at + length > word.size()) return 1;
  for (std::size_t next = at + 1; next < at + length; ++next) {
    if ((static_cast<unsigned char>(word[next]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// Sets the flag that the letter names; false when the letter is not in the flag table.
bool applyFlag(char typed, CommandLine& line) {
  switch (foldFlagLetter(typed)) {
    case 'e':
      line.options.encode = true;
      return true;
    case 'd':
    case 'u':
      line.options.decode = true;
      return true;
    case 's':
      line.statistics = true;
      return true;
    case 'h':
      line.options.help = true;
      return true;
    case 'n':
      line.noisy = true;
      return true;
    case 'f':
      line.options.filter = true;
      return true;
    case 'r':
      line.options.replace = true;
      return true;
    case 'q':
      // Only the POSIX form shows a progress line to turn off.
      if (line.form != CommandForm::Posix) return false;
      line.quiet = true;
      return true;
    case 'v':
      // Only the POSIX form is silent by default.
      if (line.form != CommandForm::Posix) return false;
      line.verbose = true;
      return true;
    // The letters a user of the host's compressors types first; the DOS form never had them.
    case 'c':
      if (line.form != CommandForm::Posix) return false;
      line.toStandardOutput = true;
      return true;
    case 't':
      if (line.form != CommandForm::Posix) return false;
      line.testOnly = true;
      line.options.decode = true;
      return true;
    case 'k':
      // The input is always kept.
      return line.form == CommandForm::Posix;
    default:
      return false;
  }
}

// Takes the flag character at `at`; gives the number of bytes it has.
std::size_t takeFlag(const std::string& word, std::size_t at, CommandLine& line) {
  const std::size_t length = characterLength(word, at);
  if (length != 1 || !applyFlag(word[at], line))
    line.illegalFlags.push_back(word.substr(at, length));
  return length;
}

// Records one more name; false (and the scan's end) when two are recorded already.
bool recordName(std::string name, CommandLine& line) {
  if (line.names.size() == 2) {
    line.outcome = ScanOutcome::TooManyNames;
    return false;
  }
  line.names.push_back(std::move(name));
  return true;
}

void scanDosForm(const std::vector<std::string>& arguments, CommandLine& line) {
  if (arguments.empty() || (arguments.size() == 1 && arguments[0] == "?")) {
    line.options.help = true;
    return;
  }
  for (const std::string& argument : arguments) {
    std::string name;
    for (std::size_t i = 0; i < argument.size();) {
      if (argument[i] != '/') {
        name += argument[i++];
      } else if (i + 1 < argument.size()) {
        i += 1 + takeFlag(argument, i + 1, line);
      } else {
        line.illegalFlags.emplace_back("/");  // a slash with no letter behind it
        ++i;
      }
    }
    if (!name.empty() && !recordName(std::move(name), line)) return;
  }
}

void scanPosixForm(const std::vector<std::string>& arguments, CommandLine& line) {
  std::size_t next = 0;
  for (; next < arguments.size(); ++next) {
    const std::string& word = arguments[next];
    if (word.size() < 2 || word[0] != '-') break;  // the first name ("-" alone is a name too)
    if (word == "--") {
      ++next;
      break;
    }
    if (word == "--help") {
      line.options.help = true;
    } else if (word == "--version") {
      line.outcome = ScanOutcome::VersionWanted;
      return;
    } else if (word[1] == '-') {
      line.illegalFlags.push_back(word);
    } else {
      for (std::size_t at = 1; at < word.size();)
        at += takeFlag(word, at, line);
    }
  }
  for (; next < arguments.size(); ++next) {
    if (!recordName(arguments[next], line)) return;
  }
  if (line.names.empty()) line.options.filter = true;
}

}  // namespace

CommandLine scanCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  if (!arguments.empty() && arguments[0].size() > 1 && arguments[0][0] == '-') {
    line.form = CommandForm::Posix;
    scanPosixForm(arguments, line);
  } else {
    scanDosForm(arguments, line);
  }
  return line;
}

bool tellsWhatItDoes(const CommandLine& line) {
  return line.form == CommandForm::Dos || line.verbose;
}

bool isStandardStream(CommandForm form, const std::string& name) {
  return form == CommandForm::Posix && name == "-";
}

std::string hostPath(CommandForm form, const std::string& name) {
  std::string path = name;
  if (form == CommandForm::Dos) std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string outputNameFor(const std::string& inputName, bool compressing) {
  if (compressing) return inputName + std::string(kCompressedSuffix);
  const std::size_t suffixAt =
      inputName.size() - std::min(inputName.size(), kCompressedSuffix.size());
  const bool suffixed = inputName.compare(suffixAt, std::string::npos, kCompressedSuffix) == 0;
  if (!suffixed || suffixAt == 0 || inputName[suffixAt - 1] == '/') return std::string();
  return inputName.substr(0, suffixAt);
}

std::string directoryPart(CommandForm form, const std::string& name) {
  const char* separators = form == CommandForm::Dos ? "\\/" : "/";
  const std::size_t last = name.find_last_of(separators);
  return last == std::string::npos ? std::string() : name.substr(0, last + 1);
}

}  // namespace kwendar
