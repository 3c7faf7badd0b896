#include "runner.h"

#include <algorithm>
#include <charconv>

#include "command_line.h"
#include "environment.h"
#include "leading_options.h"
#include "usage.h"

namespace tovrik {

namespace {

constexpr std::string_view kInterpreterVariable = "COMSPEC";
// The load-and-execute call takes a program path of at most 63 characters.
constexpr std::size_t kProgramPathLength = 63;
using Message = BoundedText<256>;

constexpr std::string_view kStandardOutputName = "standard output";

std::string_view ListName(const RunnerState& state) {
  return state.Template.ListFileName.Empty() ? "standard input"
                                             : state.Template.ListFileName.View();
}

std::string_view OutputName(const RunnerState& state) {
  return state.Template.OutputFileName.Empty() ? kStandardOutputName
                                               : state.Template.OutputFileName.View();
}

void Report(Dos& dos, std::string_view text, std::string_view name) {
  Message message;
  message.Append(text);
  message.Append(name);
  dos.ReportError(message.View());
}

void ReportNumber(Dos& dos, std::string_view before, std::uint64_t number, std::string_view after) {
  char digits[24];
  const auto converted = std::to_chars(digits, digits + sizeof digits, number);
  Message message;
  message.Append(before);
  message.Append(std::string_view(digits, static_cast<std::size_t>(converted.ptr - digits)));
  message.Append(after);
  dos.ReportError(message.View());
}

bool HoldsLineFeed(std::string_view text) {
  return text.find('\n') != std::string_view::npos;
}

// A Linux list's lines that are nothing but a code: each line is a command as written.
bool IsOneCodeAlone(std::string_view commandTemplate) {
  int codes = 0;
  for (const char byte : commandTemplate) {
    if (byte >= 1 && byte <= kLineMarker) {
      ++codes;
    } else if (byte != ' ') {
      return false;
    }
  }
  return codes == 1;
}

bool IsDosForm(const RunnerState& state) {
  return IsDosList(state.Options.LineEnds);
}

std::size_t LineLimit(const RunnerState& state) {
  return IsDosForm(state) ? kListLineLength : kLongTextLength;
}

std::size_t CommandLimit(const RunnerState& state) {
  return IsDosForm(state) ? kTextLength : kLongTextLength;
}

// Where a line's command would go, for the messages about it.
std::string_view CommandAction(const RunnerState& state) {
  return state.Template.WriteMode ? "Cannot write the command of list line "
                                  : "Cannot run the command of list line ";
}

void RefuseCommand(Dos& dos, RunnerState& state, std::string_view what, std::uint64_t needed,
                   std::size_t limit) {
  state.CommandRefused = true;
  char digits[3][24];
  const std::uint64_t numbers[3] = {state.LineNumber, needed, limit};
  std::string_view texts[3];
  for (int i = 0; i < 3; ++i) {
    const auto converted = std::to_chars(digits[i], digits[i] + sizeof digits[i], numbers[i]);
    texts[i] = std::string_view(digits[i], static_cast<std::size_t>(converted.ptr - digits[i]));
  }
  Message message;
  message.Append(CommandAction(state));
  message.Append(texts[0]);
  message.Append(what);
  message.Append(texts[1]);
  message.Append(" characters where at most ");
  message.Append(texts[2]);
  message.Append(" fit");
  dos.ReportError(message.View());
}

void AnnounceKeyboard(Dos& dos, RunnerState& state) {
  if (state.KeyboardAnnounced) return;
  state.KeyboardAnnounced = true;
  if (state.ListFile.IsStandardInput() && dos.IsConsole(kStandardInput)) {
    dos.ReportError(
        "Reading the list from the keyboard: end a line with Enter, the list with Ctrl-D");
  }
}

// Whether the list's first line end must be seen before anything is written: what the template
// asks for is refused in one form and not in the other.
bool FormDecidesTemplate(RunnerState& state) {
  if (state.Options.LineEnds != ListLineEnds::FromFirstLine) return false;
  if (state.TemplateText.Needed() > kTextLength) return true;
  return !state.Options.Raw && !IsOneCodeAlone(state.Template.CommandTemplate.View()) &&
         !PrepareShellTemplate(state.Template.CommandTemplate.View(), state.Shell);
}

// Sets the limits and the quoting of the list's form. False, with the message reported and the
// usage status set, when the template does not suit it.
bool SettleForm(Dos& dos, RunnerState& state) {
  state.FormSettled = true;
  if (IsDosForm(state)) {
    // A cut template can lose a code (an @T turns writing into running) or shorten a file name.
    if (state.TemplateText.Needed() > kTextLength) {
      ReportNumber(dos, "Template too long: ", state.TemplateText.Needed() - 1,
                   " characters where at most 79 fit; nothing was run or written");
      state.Status = kExitUsage;
      return false;
    }
    return true;
  }
  state.Quoted = !state.Options.Raw && !IsOneCodeAlone(state.Template.CommandTemplate.View());
  if (state.Quoted && !PrepareShellTemplate(state.Template.CommandTemplate.View(), state.Shell)) {
    dos.ReportError(
        "The template puts a list code where its text cannot be quoted for the shell (inside "
        "backquotes, a # comment or a quoted ${...}, after $'...' or a case inside $(...), or "
        "with a quote left open): use $(...), or --raw to put the text in as it is; nothing was "
        "run or written");
    state.Status = kExitUsage;
    return false;
  }
  return true;
}

void ExplainLineEnds(Dos& dos, RunnerState& state) {
  if (state.LineEndsExplained) return;
  state.LineEndsExplained = true;
  dos.ReportError(
      "List lines end with CR LF, as the first line does; to end them at a line feed too, put "
      "--crlf (or --lf for LF output) before the template");
}

}  // namespace

bool TakeLeadingOptions(Dos& dos, RunnerState& state) {
  state.Options = LeadingOptions{};
  const LeadingOptionsError error = ParseLeadingOptions(dos.CommandTail(), state.Options);
  if (error.Problem != LeadingOptionsError::Kind::None) {
    Message message;
    message.Append(error.Option);
    message.Append(" needs a number of commands (0: one per processor)");
    if (error.Problem == LeadingOptionsError::Kind::BadValue) {
      message.Append(", not \"");
      message.Append(error.Value);
      message.Append('"');
    }
    message.Append("; nothing was run or written");
    dos.ReportError(message.View());
    state.Status = kExitUsage;
    return false;
  }
  return true;
}

bool StartUp(Dos& dos, RunnerState& state) {
  LookUpEnvironment(dos.EnvironmentBlock(), kInterpreterVariable, state.InterpreterPath);
  state.Template.ListFileName.Clear();
  state.Template.OutputFileName.Clear();
  state.TemplateText.Clear();
  JoinParameters(state.Options.TemplateTail, state.TemplateText);
  if (state.TemplateText.Truncated()) {
    ReportNumber(dos, "Template too long: ", state.TemplateText.Needed() - 1,
                 " characters where at most 131070 fit; nothing was run or written");
    state.Status = kExitUsage;
    return false;
  }
  NormaliseTemplate(state.TemplateText.View(), state.Template);
  const std::string_view commandTemplate = state.Template.CommandTemplate.View();
  state.FieldsUsed = std::any_of(commandTemplate.begin(), commandTemplate.end(), [](char byte) {
    return byte >= 1 && byte <= kHighestFieldNumber;
  });

  state.FormFromList = state.Options.LineEnds == ListLineEnds::FromFirstLine;
  const DosError listOpened = state.ListFile.Open(dos, state.Template.ListFileName.View());
  if (listOpened == DosError::None && FormDecidesTemplate(state)) {
    AnnounceKeyboard(dos, state);
    ReadListLine(state.ListFile, state.Options.LineEnds, state.Line, state.FieldsUsed);
    state.LinePending = true;
  }
  const bool formKnown = state.LinePending || state.Options.LineEnds != ListLineEnds::FromFirstLine;
  if (listOpened == DosError::None && formKnown && !SettleForm(dos, state)) return false;
  if (state.OutputFile.Open(dos, state.Template.OutputFileName.View()) != DosError::None) {
    Report(dos, "Cannot open output file ", OutputName(state));
    state.Status = kExitFailure;
    return false;
  }
  state.OutputFile.EndLinesWithLineFeedOnly(state.Options.LineEnds == ListLineEnds::Lf ||
                                            state.Options.LineEnds == ListLineEnds::Nul);
  if (listOpened != DosError::None) {
    state.OutputFile.WriteLine("Error opening input file!");
    state.Status = kExitFailure;
    return false;
  }
  return true;
}

void WriteBanner(RunnerState& state) {
  state.OutputFile.WriteLine("");
  state.OutputFile.WriteLine("Tovrik, a command for each line of a list");
  state.OutputFile.WriteLine("Version 1.1");
}

namespace {

using ProgramPath = BoundedText<kProgramPathLength>;

// What the load-and-execute call is given: the interpreter's path and "/C " with the command.
void PrepareCall(RunnerState& state, ProgramPath& program) {
  program.Append(state.InterpreterPath.View());
  state.Tail.Clear();
  state.Tail.Append("/C ");
  state.Tail.Append(state.Command.View());
}

// A Linux list's status tells whether every command succeeded.
void NoteReturn(RunnerState& state, ReturnCode returned) {
  if (!IsDosForm(state) && !returned.Succeeded()) state.CommandFailed = true;
}

// A failed command makes no difference to the run; a command that could not be handed to the
// interpreter, or an interpreter that cannot be started, does.
void NoteStartFailure(Dos& dos, RunnerState& state, DosError result, std::string_view program) {
  if (result == DosError::InvalidData) {
    state.CommandRefused = true;
    ReportNumber(dos, "Cannot pass the command of list line ", state.LineNumber,
                 " to the command interpreter");
  } else if (result == DosError::OutputNotKept) {
    if (state.OutputNotKept) return;
    state.OutputNotKept = true;
    ReportNumber(dos, "Cannot run the command of list line ", state.LineNumber,
                 ": no temporary file can be made for its output (is TMPDIR a folder tovrik may "
                 "write in?)");
  } else if (result != DosError::None && !state.InterpreterFailed) {
    state.InterpreterFailed = true;
    Report(dos, "Cannot run command interpreter ", program);
  }
}

// Waits until one running command ends, then hands over the output of every command that has
// ended after all those before it. False when the wait was cut short (Ctrl-Break).
bool AwaitCommand(CommandPool& pool, RunnerState& state) {
  const DosResult<EndedCommand> ended = pool.WaitForAny();
  if (!ended.Ok()) return false;
  NoteReturn(state, ended.value.returned);
  state.Window.MarkEnded(ended.value.ticket);
  while (state.Window.FirstHasEnded())
    pool.HandOver(state.Window.TakeFirst());
  return true;
}

// Starts the command once the window has room for it. False when the run must end.
bool StartCommand(Dos& dos, CommandPool& pool, RunnerState& state) {
  while (state.Window.Full()) {
    if (!AwaitCommand(pool, state)) return false;
  }
  ProgramPath program;
  PrepareCall(state, program);
  const DosResult<Ticket> started = pool.Start(program.View(), state.Tail.View());
  if (started.Ok()) {
    state.Window.Add(started.value);
  } else {
    NoteStartFailure(dos, state, started.error, program.View());
  }
  return true;
}

// Lets the running commands end and hands over their outputs; on Ctrl-Break they are stopped
// instead and what they wrote is dropped.
void FinishCommands(Dos& dos, CommandPool& pool, RunnerState& state) {
  while (!state.Window.Empty() && !dos.BreakRequested()) {
    if (!AwaitCommand(pool, state)) break;
  }
  if (!state.Window.Empty()) pool.StopAll();
  state.Window.Reset(1);
}

}  // namespace

namespace {

// Whether a code puts into the command a character with which the shell would read the list's
// text as shell code: what DOS commands take as plain text.
bool InsertsShellSyntax(const RunnerState& state) {
  constexpr std::string_view kShellSyntax = "`$;&|<>()\"'\\";
  for (const char byte : state.Template.CommandTemplate.View()) {
    if (byte < 1 || byte > kLineMarker) continue;
    const std::string_view value =
        byte == kLineMarker ? state.Line.ListLine.View() : FieldText(state.Line, byte);
    if (value.find_first_of(kShellSyntax) != std::string_view::npos) return true;
  }
  return false;
}

// The command of the line just read, in state.Command. False when the line gives none.
bool MakeCommand(Dos& dos, RunnerState& state) {
  const bool dosForm = IsDosForm(state);
  const LongText& line = state.Line.ListLine;
  if (!dosForm && line.Needed() == 0) return false;
  // A cut line or command is not the one the list asked for: it could name another file.
  if (line.Needed() > LineLimit(state)) {
    RefuseCommand(dos, state, ": the line has ", line.Needed(), LineLimit(state));
    return false;
  }
  if (state.Quoted) {
    ExpandShellTemplate(state.Shell, state.Line, state.Command);
  } else {
    ExpandTemplate(state.Template.CommandTemplate.View(), state.Line, state.Command);
  }
  if (state.Command.Needed() > CommandLimit(state)) {
    RefuseCommand(dos, state, ": it needs ", state.Command.Needed(), CommandLimit(state));
    return false;
  }
  if (!dosForm) return true;
  // In a CR LF list a line feed does not end a line, but the interpreter takes it for the end
  // of a command: the rest of the line would run unseen.
  if (!state.Template.WriteMode && HoldsLineFeed(state.Command.View())) {
    state.CommandRefused = true;
    ReportNumber(dos, "Cannot run the command of list line ", state.LineNumber,
                 ": it holds a line feed");
    ExplainLineEnds(dos, state);
    return false;
  }
  if (HoldsLineFeed(line.View()) && !state.LineEndsExplained) {
    ReportNumber(dos, "Warning: list line ", state.LineNumber,
                 " holds a line feed, which does not end a line");
    ExplainLineEnds(dos, state);
  }
  // Lines ending in CR LF make a DOS list, whose text goes to the shell unquoted. When the list
  // itself chose that, a name ending in CR could have chosen it: its text runs only as plain
  // words unless --crlf says the list is a DOS one. A template that a Linux list would not
  // quote either (--raw, one code alone) runs the same text in both forms.
  if (!state.Template.WriteMode && state.FormFromList && !state.Options.Raw &&
      !IsOneCodeAlone(state.Template.CommandTemplate.View()) && InsertsShellSyntax(state)) {
    state.CommandRefused = true;
    ReportNumber(dos, "Cannot run the command of list line ", state.LineNumber,
                 ": its text holds characters the shell acts on, and only the list's own CR LF "
                 "line ends make it a DOS list, whose text is not quoted; put --crlf before the "
                 "template to run it as it is");
    return false;
  }
  return true;
}

// Reads the next line unless start-up has read it. False at the end of the list.
bool NextLine(RunnerState& state) {
  if (state.LinePending) {
    state.LinePending = false;
    return true;
  }
  const int next = state.ListFile.Peek();
  if (next == kEndOfText) return false;
  if (next == kCtrlZ && state.Options.LineEnds != ListLineEnds::Nul) return false;
  ReadListLine(state.ListFile, state.Options.LineEnds, state.Line, state.FieldsUsed);
  return true;
}

}  // namespace

void ProcessList(Dos& dos, CommandPool& pool, RunnerState& state) {
  AnnounceKeyboard(dos, state);
  const bool sideBySide = !state.Template.WriteMode && state.Options.Jobs != 1;
  if (sideBySide)
    state.Window.Reset(state.Options.Jobs == 0 ? pool.ProcessorCount() : state.Options.Jobs);
  while (!dos.BreakRequested() && NextLine(state)) {
    if (state.ListFile.Error() != DosError::None) break;
    if (!state.FormSettled && !SettleForm(dos, state)) break;
    // Commands written from a Linux list end in LF, whatever the output held before.
    state.OutputFile.EndLinesWithLineFeedOnly(!IsDosForm(state));
    ++state.LineNumber;
    if (!MakeCommand(dos, state)) continue;
    if (state.Template.WriteMode) {
      state.OutputFile.WriteLine(state.Command.View());
      if (state.OutputFile.Error() != DosError::None) break;
    } else if (sideBySide) {
      if (!StartCommand(dos, pool, state)) break;
    } else {
      RunCommand(dos, state);
    }
  }
  if (sideBySide) FinishCommands(dos, pool, state);
}

void RunCommand(Dos& dos, RunnerState& state) {
  ProgramPath program;
  PrepareCall(state, program);
  const DosError result =
      dos.Execute(program.View(), state.Tail.View(), state.ListFile.IsStandardInput());
  NoteStartFailure(dos, state, result, program.View());
  if (result == DosError::None) NoteReturn(state, dos.LastReturnCode());
}

int EndRun(Dos& dos, RunnerState& state) {
  const DosError written = state.OutputFile.Close();
  state.ListFile.Close();
  const bool broken = dos.BreakRequested();
  if (!broken && state.ListFile.Error() != DosError::None) {
    Report(dos, "Read error on ", ListName(state));
    state.Status = kExitFailure;
  }
  if (!broken && written != DosError::None) {
    Report(dos, "Write error on ", OutputName(state));
    state.Status = kExitFailure;
  }
  if ((state.InterpreterFailed || state.CommandRefused || state.OutputNotKept) &&
      state.Status == kExitSuccess) {
    state.Status = kExitFailure;
  }
  if (state.CommandFailed && state.Status == kExitSuccess) state.Status = kExitCommandFailed;
  if (broken) state.Status = kExitBreak;
  return state.Status;
}

int RunTovrik(Dos& dos, CommandPool& pool, RunnerState& state) {
  if (!TakeLeadingOptions(dos, state)) return state.Status;
  if (AsksForUsage(state.Options.TemplateTail)) {
    if (WriteUsage(dos) == DosError::None) return kExitSuccess;
    Report(dos, "Write error on ", kStandardOutputName);
    return kExitFailure;
  }
  if (StartUp(dos, state)) {
    if (HasParameters(state.Options.TemplateTail)) {
      ProcessList(dos, pool, state);
    } else {
      WriteBanner(state);
    }
  }
  return EndRun(dos, state);
}

}  // namespace tovrik
