#pragma once

#include <cstdint>
#include <string_view>

#include "bounded_text.h"
#include "command_pool.h"
#include "dos.h"
#include "job_window.h"
#include "leading_options.h"
#include "list_line.h"
#include "shell_quoting.h"
#include "template_language.h"
#include "text_file.h"

namespace tovrik {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitBreak = 255;
// A command of a Linux list ended with a status other than 0, as xargs tells it.
inline constexpr int kExitCommandFailed = 123;

// "/C " and a command of a Linux list.
using CallTail = BoundedText<kLongTextLength + 3>;

// The whole state of a run, in fixed storage.
struct RunnerState {
  // What the leading words asked for; the line ends are settled by the list's first line end
  // when it decides.
  LeadingOptions Options;
  Text80 InterpreterPath;
  LongText TemplateText;
  TemplateState Template;
  // The template as the shell reads it, when a Linux list's text is quoted.
  ShellTemplate Shell;
  ListLineState Line;
  TextInput ListFile;
  TextOutput OutputFile;
  LongText Command;
  CallTail Tail;
  std::uint64_t LineNumber = 0;
  // Whether the template refers to fields: lines are split only then.
  bool FieldsUsed = true;
  // The first line was read at start-up, to learn the list's form before anything is opened.
  bool LinePending = false;
  bool KeyboardAnnounced = false;
  // The limits and the quoting follow the list's form once its first line end has shown it.
  bool FormSettled = false;
  bool Quoted = false;
  // The list's own first line end chose its form, no leading word did.
  bool FormFromList = false;
  bool InterpreterFailed = false;
  // Whether the user was told that the output of commands side by side cannot be kept.
  bool OutputNotKept = false;
  bool CommandRefused = false;
  // A command of a Linux list ended with a status other than 0.
  bool CommandFailed = false;
  // Whether the user was told that this list's lines end with CR LF.
  bool LineEndsExplained = false;
  // The commands running side by side when Options.Jobs is not 1.
  JobWindow Window;
  int Status = kExitSuccess;
};

// Takes the leading words off the command tail. False, with the message reported and the usage
// status set, when a value is missing or wrong; nothing is opened then.
bool TakeLeadingOptions(Dos& dos, RunnerState& state);

// Finds the interpreter, builds the template from Options.TemplateTail and opens the list and the
// output. False when the run ends here: the template does not fit or cannot be quoted (nothing is
// written then; the first line may have been read to learn whether the list is a DOS one), the
// output cannot be opened, or the list cannot (the message is then written).
bool StartUp(Dos& dos, RunnerState& state);

// The banner of a run without parameters: an empty line, the program's name, its version.
void WriteBanner(RunnerState& state);

// One command for each line of the list, run or written, until the list ends, a read or write
// fails, or Ctrl-Break is pressed. A line or a command longer than the list's form allows gives
// no command. In a DOS list a command that holds a line feed is written but not run: the
// interpreter would take the line feed for the end of a command. A Linux list's empty lines give
// no command, and its text is quoted for the shell unless Options.Raw or the template is one code
// alone. When Options.Jobs is not 1, up to that many commands run at once through `pool` (write
// mode ignores it); their outputs are handed over in list order, and Ctrl-Break stops them all.
void ProcessList(Dos& dos, CommandPool& pool, RunnerState& state);

// Runs state.Command through the interpreter and waits until it ends.
void RunCommand(Dos& dos, RunnerState& state);

// The end steps of every run: the output written out and closed, the list closed, failures
// reported. Gives the exit status.
int EndRun(Dos& dos, RunnerState& state);

// The whole program: the leading words, then the usage text for --help alone, or start-up, banner
// or list loop and end steps. Gives the exit status.
int RunTovrik(Dos& dos, CommandPool& pool, RunnerState& state);

}  // namespace tovrik
