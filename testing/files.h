// Whole files and shell words for tests.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace dostest {

// The bytes of a file; empty when it cannot be read.
std::string readFile(const std::string& path);

// Writes `bytes` as the whole file; false when it cannot.
bool writeFile(const std::string& path, std::string_view bytes);

// True when `path` is a character device. A test that writes to /dev/full or the like checks
// this first: opening a missing device node with O_CREAT, as root, makes a plain file there.
bool isCharacterDevice(const std::string& path);

// `text` as one word for sh: 'it'\''s'.
std::string shellQuote(std::string_view text);

struct CommandResult {
  int status = -1;  // exit status; 128 + n when killed by signal n
  std::string output;
};

// Runs `command` with sh, its standard error going to the output too.
CommandResult runCommand(const std::string& command);

// Polls `ready` until it gives true; false when `limit` passed first.
bool waitFor(const std::function<bool()>& ready,
             std::chrono::milliseconds limit = std::chrono::seconds(15));

}  // namespace dostest
