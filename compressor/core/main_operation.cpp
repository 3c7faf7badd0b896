#include "main_operation.h"

#include <array>
#include <optional>
#include <string_view>

#include "command_line.h"
#include "compress_file.h"
#include "decompress_file.h"
#include "discarded_output.h"
#include "file_format.h"
#include "run_failure.h"
#include "run_input.h"
#include "run_memory.h"
#include "run_state.h"
#include "terminal_progress.h"

namespace kwendar {
namespace {

constexpr std::string_view kBanner = "kwendar 1.0, 12-bit dictionary compressor\n";

constexpr std::array<std::string_view, 9> kUsage = {
    "The correct form is kwendar inFile outFile [flags]\n",
    "The possible flags are:\n",
    "/e: encode, /d or /u: decode, /s: statistics, /h: help,\n",
    "/n: noisy, /f: filter, /r: replace\n",
    "The noisy option will output digits on stderr to indicate file activity\n",
    "The filter option allows file names to be omitted.  If no files\n",
    "are specified, input is taken from standard input, and output goes\n",
    "to standard output.  If one file name is specified, output goes to\n",
    "to standard output.\n",
};

constexpr std::string_view kPosixUsage =
    "\n"
    "POSIX form: kwendar [-edushnfrqvctk]... [--] [inFile [outFile]]\n"
    "Options come first, each a \"-\" and one or more flag letters (-e, -ds, -rf);\n"
    "\"--\" ends them.  The file names are then taken exactly as given, so they\n"
    "may be absolute paths; \"-\" is standard input or output.  With no names,\n"
    "standard input goes to standard output (kwendar -d < x.kwz > x).  A name\n"
    "alone is the input, and the output is named after it: kwendar -e x writes\n"
    "x.kwz, kwendar -d x.kwz writes x; the input is kept.  -c: the output is\n"
    "standard output; -t: check the compressed input, write nothing; -k: keep\n"
    "the input (it always is).  Only errors are written unless -v (banner,\n"
    "direction, statistics) or -s asks.  A run that takes more than a second\n"
    "shows its progress on a terminal; -q: no progress.  --help: this text,\n"
    "--version: the version.\n";

// What a pipeline (tar -I, a shell's "|") means by calling kwendar with no words: compress
// standard input to standard output, silently.
const std::vector<std::string> kPipelineCall = {"-eq"};

// After the "Illegal flag" lines: how a name with slashes was read, and what to do instead.
constexpr std::string_view kDosFlagHint =
    "In this form \"/\" starts a flag and \"\\\" separates directories; the POSIX form takes "
    "Linux paths: kwendar -e in /tmp/x.kwz\n";
constexpr std::string_view kPosixFlagHint = "kwendar --help lists the options\n";

constexpr std::string_view kTemporaryName = "KWENDAR.TMP";
constexpr std::string_view kTemporaryPrefix = "KWENDAR";

class MainOperation {
 public:
  MainOperation(DosHandles& dos, DosFiles& files, const CommandLine& line)
      : dos_(dos), files_(files), line_(line) {}

  int run() {
    if (line_.names.size() == 2 && (line_.toStandardOutput || line_.testOnly)) {
      dos_.writeError("With -c or -t the one file name is the input\n");
      return kStatusUsage;
    }
    const bool namesOutput = namesItsOutput();
    if (!line_.options.filter && !namesOutput && !writesStandardOutput() &&
        line_.names.size() < 2) {
      dos_.writeError("Must have two file names\n");
      return kStatusUsage;
    }
    run_.statistics = line_.statistics || line_.verbose;
    run_.noisy = line_.noisy;
    if (!line_.names.empty() && !isStandardStream(line_.form, inName())) {
      run_.inputHandle = files_.openForRead(host(inName()));
      if (run_.inputHandle < 0) {
        writeFailure(dos_, "Cannot open " + inName() + " for binary read\n",
                     files_.failureReason());
        return kStatusFailed;
      }
    }
    input_.emplace(dos_, run_.inputHandle);
    if (line_.names.size() == 2) outName_ = line_.names[1];
    if (namesOutput) {
      // The name follows the direction, so that is chosen first.
      if (!chooseDirection()) return failedFirstRead();
      outName_ = outputNameFor(inName(), options_.encode);
      if (outName_.empty()) {
        dos_.writeError("Cannot name the restored file: " + inName() + " does not end in " +
                        std::string(kCompressedSuffix) + "\n");
        return kStatusUsage;
      }
    }
    if (!outName_.empty() && !isStandardStream(line_.form, outName_)) {
      if (const int refused = createOutput(); refused != 0) return refused;
    }
    if (showsProgress()) {
      progress_.emplace(dos_, run_.inputHandle);
      input_->readThrough(*progress_);
    }
    const int status = runCoder();
    settleCreatedOutput(status);
    return status;
  }

 private:
  const std::string& inName() const { return line_.names[0]; }
  const std::string& outName() const { return outName_; }

  // One name in the POSIX form, the input's, stands for the output's too, as it does with
  // the host's compressors; "-" alone filters.
  bool namesItsOutput() const {
    return line_.form == CommandForm::Posix && line_.names.size() == 1 && !line_.options.filter &&
           !writesStandardOutput() && !isStandardStream(line_.form, inName());
  }

  // -c, -t, or the one name "-": the output is standard output (-t's drops what it gets).
  bool writesStandardOutput() const {
    return line_.toStandardOutput || line_.testOnly ||
           (line_.names.size() == 1 && isStandardStream(line_.form, inName()));
  }
  std::string host(const std::string& name) const { return hostPath(line_.form, name); }

  // The services the run goes through: with the progress line between, when it is shown.
  DosHandles& handles() { return progress_ ? static_cast<DosHandles&>(*progress_) : dos_; }

  // Only in the POSIX form, and only where the line disturbs nothing: standard error is a
  // terminal, and neither the input nor the output is one. A filter without names is a part
  // of a pipeline whose other parts may write to the same terminal (tar -xv lists its files
  // there while kwendar -d feeds it), so it shows nothing.
  bool showsProgress() {
    return line_.form == CommandForm::Posix && !line_.quiet && !line_.noisy &&
           !line_.names.empty() && dos_.isTerminal(kStandardError) &&
           !dos_.isTerminal(run_.inputHandle) && !dos_.isTerminal(run_.outputHandle);
  }

  // Creates the output, or the temporary file when an existing one is to be replaced; gives
  // 0 or the exit status of the refusal.
  int createOutput() {
    const std::string outPath = host(outName());
    // A name ending in a colon is a device name: written to directly, as is a device or pipe.
    const bool deviceName = !outName().empty() && outName().back() == ':';
    const NameKind kind = deviceName ? NameKind::Stream : files_.probe(outPath);
    switch (kind) {
      case NameKind::Directory:
        run_.outputHandle = -1;
        break;
      case NameKind::Stream:
        run_.outputHandle = files_.createOrTruncate(outPath);
        break;
      case NameKind::Missing:
        run_.outputHandle = files_.createNew(outPath);
        createdOutput_ = run_.outputHandle >= 0;
        break;
      case NameKind::File: {
        if (!line_.options.replace) {
          dos_.writeError(line_.form == CommandForm::Posix
                              ? "Output file exists, specify -r (for replace)\n"
                              : "Output file exists, specify /r (for replace)\n");
          return kStatusFailed;
        }
        // Through a link, the file it leads to is replaced, and the link stays.
        replacedPath_ = files_.replacementTarget(outPath);
        const bool throughLink = replacedPath_ != outPath;
        const std::string directory = throughLink ? directoryPart(CommandForm::Posix, replacedPath_)
                                                  : directoryPart(line_.form, outName());
        const std::string hostDirectory = throughLink ? directory : host(directory);
        std::string created;
        run_.outputHandle = files_.createTemporary(hostDirectory, std::string(kTemporaryName),
                                                   std::string(kTemporaryPrefix), created);
        workName_ = directory + created;
        workPath_ = hostDirectory + created;
        usesTemporary_ = createdOutput_ = run_.outputHandle >= 0;
        break;
      }
    }
    if (run_.outputHandle < 0) {
      writeFailure(dos_, "Cannot create " + outName() + " for binary write\n",
                   files_.failureReason());
      return kStatusUsage;
    }
    return 0;
  }

  // Reads the first bytes to choose the direction when no flag chose it, and gives them back
  // to the input; false when the read fails.
  bool chooseDirection() {
    if (options_.encode || options_.decode) return true;
    std::uint8_t start[kHeaderBytes];
    const std::int32_t got = input_->read(start, kHeaderBytes);
    if (got < 0) return false;
    input_->pushBack(start, got);
    const bool compressed =
        got == kHeaderBytes && start[0] == kSignature0 && start[1] == kSignature1;
    options_.decode = compressed;
    options_.encode = !compressed;
    if (tellsWhatItDoes(line_))
      handles().writeError(compressed ? "Decompressing . . .\n" : "Compressing . . . .\n");
    return true;
  }

  int failedFirstRead() {
    writeFailure(handles(), "Error reading input\n", handles().failureReason());
    return kStatusFailed;
  }

  int runCoder() {
    if (!chooseDirection()) return failedFirstRead();
    const Options& options = options_;
    if (options.encode && options.decode) {
      dos_.writeError("Both encode and decode specified.\n");
      return kStatusFailed;
    }
    RunMemory memory(dos_);
    if (!memory.obtainBuffers()) {
      dos_.writeError("Insufficient storage available\n");
      return kStatusFailed;
    }
    const std::int16_t status = options.encode ? compressFile(run_, memory, *input_, handles())
                                               : decompressFile(run_, memory, *input_, handles());
    if (progress_) progress_->erase();
    if (status != 0) return kStatusFailed;
    if (!usesTemporary_) return 0;
    switch (files_.replaceWith(workPath_, replacedPath_)) {
      case Replacement::Done:
        return 0;
      case Replacement::NotWritten:
        // The bytes never reached the disk: a write error of the run's last output.
        failRun(dos_, options.encode ? StatusLastBlockShort : StatusFinalWriteFailed,
                files_.failureReason());
        return kStatusFailed;
      case Replacement::NotRenamed:
        writeFailure(dos_,
                     "Final rename of " + outName() + " failed.  Output is in " + workName_ + "\n",
                     files_.failureReason());
        keepsTemporary_ = true;
        return kStatusFailed;
    }
    return kStatusFailed;
  }

  // What becomes of the file this run created: kept after success, and when the message
  // names it as the place of the output; else a temporary file is removed, and so is a new
  // output that received nothing, while one that holds data keeps what could be saved.
  void settleCreatedOutput(int status) {
    if (!createdOutput_) return;
    if (status == 0 || keepsTemporary_) {
      files_.keepCreatedFile();
      return;
    }
    if (!usesTemporary_) {
      dos_.flush(run_.outputHandle);
      if (dos_.fileSize(run_.outputHandle) != 0) {
        files_.keepCreatedFile();
        return;
      }
    }
    files_.removeCreatedFile();
  }

  DosHandles& dos_;
  DosFiles& files_;
  const CommandLine& line_;
  RunState run_;
  Options options_ = line_.options;  // with the direction, once chosen
  std::optional<RunInput> input_;
  std::string outName_;  // the output's name as typed or made from the input's; empty: none
  std::optional<TerminalProgress> progress_;
  std::string workName_;         // the name the output is written under, as shown to the user
  bool usesTemporary_ = false;   // workName_ is a temporary file, to be put in outName's place
  std::string workPath_;         // with a temporary file: its host path...
  std::string replacedPath_;     // ...and the host path of the file it replaces
  bool createdOutput_ = false;   // this run made the file under workName_
  bool keepsTemporary_ = false;  // the temporary file holds the output that could not be renamed
};

void showHelp(DosHandles& dos) {
  for (std::string_view line : kUsage)
    dos.writeError(line);
}

// Writes the whole text to standard output: 0, or 1 after a message when it cannot.
int writeStandardOutput(DosHandles& dos, const std::string& text) {
  const auto size = static_cast<std::int32_t>(text.size());
  if (dos.write(kStandardOutput, text.data(), size) == size && dos.flush(kStandardOutput) == 0) {
    return 0;
  }
  writeFailure(dos, "Cannot write to standard output\n", dos.failureReason());
  return kStatusFailed;
}

}  // namespace

int runKwendar(const std::vector<std::string>& arguments, DosHandles& dos, DosFiles& files) {
  if (arguments.size() > kMaxArguments) {
    dos.writeError("\nTOO MANY ARGS");
    return kStatusTooManyArguments;
  }
  // No words at a terminal ask for the usage; between pipes they are a pipeline's call.
  const bool pipelineCall =
      arguments.empty() && !dos.isTerminal(kStandardInput) && !dos.isTerminal(kStandardOutput);
  const CommandLine line = scanCommandLine(pipelineCall ? kPipelineCall : arguments);
  // In the POSIX form, help and the version are the output asked for, as with other tools.
  if (line.form == CommandForm::Posix && line.illegalFlags.empty()) {
    if (line.outcome == ScanOutcome::VersionWanted) {
      return writeStandardOutput(dos, std::string(kBanner));
    }
    if (line.outcome == ScanOutcome::Proceed && line.options.help) {
      std::string text(kBanner);
      for (std::string_view usageLine : kUsage)
        text += usageLine;
      text += kPosixUsage;
      return writeStandardOutput(dos, text);
    }
  }
  if (tellsWhatItDoes(line)) dos.writeError(kBanner);
  if (!line.illegalFlags.empty()) {
    for (const std::string& flag : line.illegalFlags)
      dos.writeError("Illegal flag " + flag + " \n");
    dos.writeError(line.form == CommandForm::Posix ? kPosixFlagHint : kDosFlagHint);
    return kStatusUsage;
  }
  if (line.outcome == ScanOutcome::TooManyNames) {
    dos.writeError("Must have two file names\n");
    return kStatusUsage;
  }
  if (line.options.help) {
    showHelp(dos);
    return 0;
  }
  if (line.testOnly) {
    DiscardedOutput checking(dos);
    return MainOperation(checking, files, line).run();
  }
  return MainOperation(dos, files, line).run();
}

}  // namespace kwendar
