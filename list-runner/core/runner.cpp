#include "runner.h"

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
// "/C " and a command of at most 80 characters fit in a command tail of 126.
constexpr std::size_t kCommandTailLength = 126;

using Message = BoundedText<160>;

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
  const std::size_t needed = JoinParameters(state.Options.TemplateTail, state.TemplateText);
  // A cut template can lose a code (an @T turns writing into running) or shorten a file name.
  if (state.TemplateText.Truncated()) {
    ReportNumber(dos, "Template too long: ", needed - 1,
                 " characters where at most 79 fit; nothing was run or written");
    state.Status = kExitUsage;
    return false;
  }
  NormaliseTemplate(state.TemplateText.View(), state.Template);

  const DosError listOpened = state.ListFile.Open(dos, state.Template.ListFileName.View());
  if (state.OutputFile.Open(dos, state.Template.OutputFileName.View()) != DosError::None) {
    Report(dos, "Cannot open output file ", OutputName(state));
    state.Status = kExitFailure;
    return false;
  }
  state.OutputFile.EndLinesWithLineFeedOnly(state.Options.LineEnds == ListLineEnds::Lf);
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

using CommandTail = BoundedText<kCommandTailLength>;
using ProgramPath = BoundedText<kProgramPathLength>;

// What the load-and-execute call is given: the interpreter's path and "/C " with the command.
void PrepareCall(const RunnerState& state, std::string_view command, ProgramPath& program,
                 CommandTail& tail) {
  program.Append(state.InterpreterPath.View());
  tail.Append("/C ");
  tail.Append(command);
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
bool AwaitCommand(CommandPool& pool, JobWindow& window) {
  const DosResult<Ticket> ended = pool.WaitForAny();
  if (!ended.Ok()) return false;
  window.MarkEnded(ended.value);
  while (window.FirstHasEnded())
    pool.HandOver(window.TakeFirst());
  return true;
}

// Starts `command` once the window has room for it. False when the run must end.
bool StartCommand(Dos& dos, CommandPool& pool, RunnerState& state, std::string_view command) {
  while (state.Window.Full()) {
    if (!AwaitCommand(pool, state.Window)) return false;
  }
  ProgramPath program;
  CommandTail tail;
  PrepareCall(state, command, program, tail);
  const DosResult<Ticket> started = pool.Start(program.View(), tail.View());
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
    if (!AwaitCommand(pool, state.Window)) break;
  }
  if (!state.Window.Empty()) pool.StopAll();
  state.Window.Reset(1);
}

}  // namespace

void ProcessList(Dos& dos, CommandPool& pool, RunnerState& state) {
  if (state.ListFile.IsStandardInput() && dos.IsConsole(kStandardInput)) {
    dos.ReportError(
        "Reading the list from the keyboard: end a line with Enter, the list with Ctrl-D");
  }
  const bool sideBySide = !state.Template.WriteMode && state.Options.Jobs != 1;
  if (sideBySide)
    state.Window.Reset(state.Options.Jobs == 0 ? pool.ProcessorCount() : state.Options.Jobs);
  while (!dos.BreakRequested()) {
    const int next = state.ListFile.Peek();
    if (next == kEndOfText || next == kCtrlZ) break;
    ReadListLine(state.ListFile, state.Options.LineEnds, state.Line);
    if (state.ListFile.Error() != DosError::None) break;
    // Commands written from an LF list end in LF, whatever the output held before.
    state.OutputFile.EndLinesWithLineFeedOnly(state.Options.LineEnds == ListLineEnds::Lf);
    ++state.LineNumber;

    ExpandTemplate(state.Template.CommandTemplate.View(), state.Line, state.Command);
    // The cut command is still run or written, but it may name the wrong file: say so.
    if (state.Command.Truncated()) {
      ReportNumber(dos, "Warning: the command of list line ", state.LineNumber,
                   " was cut to 80 characters");
    }
    // In a CR LF list a line feed does not end a line, but the interpreter takes it for the end
    // of a command: the rest of the line would run unseen.
    if (!state.Template.WriteMode && HoldsLineFeed(state.Command.View())) {
      state.CommandRefused = true;
      ReportNumber(dos, "Cannot run the command of list line ", state.LineNumber,
                   ": it holds a line feed");
      ExplainLineEnds(dos, state);
      continue;
    }
    if (HoldsLineFeed(state.Line.ListLine.View()) && !state.LineEndsExplained) {
      ReportNumber(dos, "Warning: list line ", state.LineNumber,
                   " holds a line feed, which does not end a line");
      ExplainLineEnds(dos, state);
    }
    if (state.Template.WriteMode) {
      state.OutputFile.WriteLine(state.Command.View());
      if (state.OutputFile.Error() != DosError::None) break;
    } else if (sideBySide) {
      if (!StartCommand(dos, pool, state, state.Command.View())) break;
    } else {
      RunCommand(dos, state, state.Command.View());
    }
  }
  if (sideBySide) FinishCommands(dos, pool, state);
}

void RunCommand(Dos& dos, RunnerState& state, std::string_view command) {
  ProgramPath program;
  CommandTail tail;
  PrepareCall(state, command, program, tail);
  const DosError result =
      dos.Execute(program.View(), tail.View(), state.ListFile.IsStandardInput());
  NoteStartFailure(dos, state, result, program.View());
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
