#include "shell_quoting.h"

#include <array>

#include "template_language.h"

namespace tovrik {

namespace {

// What the shell is reading at a point of the template.
enum class Frame : std::uint8_t {
  Top,              // the command line itself
  Substitution,     // inside $( ... )
  Parameter,        // inside ${ ... } outside double quotes
  QuotedParameter,  // inside ${ ... } inside double quotes
  Double,           // inside " ... "
  Single,           // inside ' ... '
  Ansi,             // inside $' ... ', where backslashes escape
  Backquote,        // inside ` ... `, read again once it ends
};

// Templates nest no deeper in practice; deeper nesting is not followed.
constexpr std::size_t kDeepestNesting = 64;

bool IsMarker(char byte) {
  return byte >= 1 && byte <= kLineMarker;
}

bool EndsWord(char c) {
  switch (c) {
    case ' ':
    case '\t':
    case ';':
    case '&':
    case '|':
    case '<':
    case '>':
    case '(':
    case ')':
      return true;
    default:
      return false;
  }
}

// A word of at most eight lower-case letters, packed, for telling keywords apart.
constexpr std::uint64_t Packed(std::string_view word) {
  std::uint64_t packed = 0;
  for (const char c : word)
    packed = packed << 8 | static_cast<std::uint8_t>(c);
  return packed;
}

// After these words a command begins, so a `case` there opens a case statement.
constexpr std::uint64_t kCommandKeywords[] = {Packed("then"),  Packed("do"),  Packed("else"),
                                              Packed("elif"),  Packed("if"),  Packed("while"),
                                              Packed("until"), Packed("time")};

// Reads template text as sh would, far enough to tell the context of each code. What it does not
// follow (backquotes, $'...', a comment, quotes inside "${...}") makes the codes there, or after
// it, unquotable rather than guessed at.
class ShellReader {
 public:
  // False when a code cannot be quoted where it stands.
  bool Code(char marker, ShellTemplate& shell) {
    ShellContext context = ShellContext::Bare;
    switch (Top().kind) {
      case Frame::Top:
      case Frame::Substitution:
      case Frame::Parameter:
        context = ShellContext::Bare;
        break;
      case Frame::Double:
        context = ShellContext::DoubleQuoted;
        break;
      case Frame::Single:
        context = ShellContext::SingleQuoted;
        break;
      case Frame::QuotedParameter:
      case Frame::Ansi:
      case Frame::Backquote:
        return false;
    }
    if (comment_ || lost_ || quotedParameters_ > 0) return false;
    if (escaped_) {
      // A backslash would take the first byte of the quoted text. Outside quotes it escaped
      // nothing that matters; inside double quotes it stands for itself, so it is doubled.
      if (context == ShellContext::Bare) {
        shell.Text.DropLast();
      } else {
        shell.Text.Append('\\');
      }
    } else if (dollar_ && context != ShellContext::SingleQuoted) {
      // `$` and the text would read as an expansion: the `$` is made literal.
      shell.Text.DropLast();
      shell.Text.Append("\\$");
    }
    escaped_ = dollar_ = wordStart_ = commandStart_ = keyword_ = false;
    shell.Text.Append(marker);
    shell.Contexts.Append(static_cast<char>(context));
    return true;
  }

  void Literal(char c) {
    if (comment_ || lost_) return;
    switch (Top().kind) {
      case Frame::Single:
        if (c == '\'') Pop();
        return;
      case Frame::Ansi:
      case Frame::Backquote:
        if (escaped_) {
          escaped_ = false;
        } else if (c == '\\') {
          escaped_ = true;
        } else if (c == (Top().kind == Frame::Ansi ? '\'' : '`')) {
          Pop();
        }
        return;
      case Frame::Double:
        InDoubleQuotes(c);
        return;
      case Frame::Parameter:
      case Frame::QuotedParameter:
        InParameter(c);
        return;
      case Frame::Top:
      case Frame::Substitution:
        Unquoted(c);
        return;
    }
  }

 private:
  struct Nesting {
    Frame kind = Frame::Top;
    int parentheses = 0;  // open ( of subshells and arithmetic inside $( ... )
    int cases = 0;        // open case statements, whose patterns end in )
  };

  Nesting& Top() { return frames_[depth_ - 1]; }

  // Takes a backslash or a `$` and what follows them; true when `c` was used up that way.
  bool Escape(char c, bool quoted) {
    if (escaped_) {
      escaped_ = false;
      return true;
    }
    const bool afterDollar = dollar_;
    dollar_ = false;
    if (c == '\\') {
      escaped_ = true;
      return true;
    }
    if (!afterDollar) {
      dollar_ = c == '$';
      return dollar_;
    }
    switch (c) {
      case '(':
        Push(Frame::Substitution);
        return true;
      case '{':
        Push(quoted ? Frame::QuotedParameter : Frame::Parameter);
        return true;
      case '\'':
        if (quoted) return false;
        Push(Frame::Ansi);
        return true;
      case '$':
        return true;  // $$, the process number
      default:
        return false;
    }
  }

  void InDoubleQuotes(char c) {
    if (Escape(c, true)) return;
    if (c == '"') {
      Pop();
    } else if (c == '`') {
      Push(Frame::Backquote);
    }
  }

  void InParameter(char c) {
    const bool quoted = Top().kind == Frame::QuotedParameter;
    // Quotes inside "${...}" are read differently by different shells.
    if (quoted && (c == '"' || c == '\'' || c == '`' || (dollar_ && c == '('))) {
      lost_ = true;
      return;
    }
    if (Escape(c, quoted)) return;
    if (c == '}') {
      Pop();
    } else if (c == '\'') {
      Push(Frame::Single);
    } else if (c == '"') {
      Push(Frame::Double);
    } else if (c == '`') {
      Push(Frame::Backquote);
    }
  }

  void Unquoted(char c) {
    if (escaped_) {
      escaped_ = wordStart_ = commandStart_ = keyword_ = false;
      return;
    }
    if (dollar_ && (c == '(' || c == '{' || c == '\'' || c == '$')) {
      Escape(c, false);
      return;
    }
    dollar_ = false;
    if (EndsWord(c)) {
      EndWord(c);
      return;
    }
    if (c == '#' && wordStart_) {
      comment_ = true;  // to the end of the line, which is the end of the template
      return;
    }
    if (wordStart_) {
      word_ = 0;
      keyword_ = true;
      atCommand_ = commandStart_;
    }
    wordStart_ = commandStart_ = false;
    TrackKeyword(c);
    if (Escape(c, false)) return;
    if (c == '\'') {
      Push(Frame::Single);
    } else if (c == '"') {
      Push(Frame::Double);
    } else if (c == '`') {
      Push(Frame::Backquote);
    }
  }

  void EndWord(char c) {
    Nesting& top = Top();
    const bool wasCommand = keyword_ && atCommand_;
    if (wasCommand && word_ == Packed("case")) ++top.cases;
    if (wasCommand && word_ == Packed("esac") && top.cases > 0) --top.cases;
    bool keywordBeforeCommand = false;
    for (const std::uint64_t keyword : kCommandKeywords)
      keywordBeforeCommand = keywordBeforeCommand || (wasCommand && word_ == keyword);
    keyword_ = false;
    if (top.kind == Frame::Substitution && c == '(') ++top.parentheses;
    if (top.kind == Frame::Substitution && c == ')') {
      if (top.parentheses > 0) {
        --top.parentheses;
      } else if (top.cases == 0) {
        Pop();  // the end of the substitution, inside a word of the frame around it
        return;
      }
    }
    wordStart_ = true;
    const bool blank = c == ' ' || c == '\t';
    if (!blank || keywordBeforeCommand) commandStart_ = c != '<' && c != '>' && c != ')';
  }

  void TrackKeyword(char c) {
    if (!keyword_) return;
    if (c < 'a' || c > 'z' || word_ >> 56 != 0) {
      keyword_ = false;
      return;
    }
    word_ = word_ << 8 | static_cast<std::uint8_t>(c);
  }

  void Push(Frame kind) {
    wordStart_ = commandStart_ = kind == Frame::Substitution;
    keyword_ = false;
    if (depth_ == frames_.size()) {
      lost_ = true;
      return;
    }
    if (kind == Frame::QuotedParameter) ++quotedParameters_;
    frames_[depth_++] = Nesting{.kind = kind};
  }

  void Pop() {
    wordStart_ = commandStart_ = keyword_ = false;
    if (depth_ == 1) return;
    if (Top().kind == Frame::QuotedParameter) --quotedParameters_;
    --depth_;
  }

  std::array<Nesting, kDeepestNesting> frames_{};
  std::size_t depth_ = 1;
  int quotedParameters_ = 0;
  bool escaped_ = false;      // the last character was a backslash that escapes the next
  bool dollar_ = false;       // the last character was a `$` that starts an expansion
  bool wordStart_ = true;     // the next character starts a word
  bool commandStart_ = true;  // ... and that word starts a command
  bool atCommand_ = false;    // the word being read started a command
  bool comment_ = false;      // a # began a comment
  bool lost_ = false;         // nesting deeper than followed
  bool keyword_ = false;      // the word so far is lower-case letters, at most eight
  std::uint64_t word_ = 0;    // those letters
};

// Words that sh would read as part of its grammar at the start of a command.
constexpr std::string_view kReservedWords[] = {
    "case",     "coproc", "do", "done",   "elif", "else", "esac",  "fi",   "for",
    "function", "if",     "in", "select", "then", "time", "until", "while"};

bool IsPlainWord(std::string_view value) {
  if (value.empty()) return false;
  for (const char c : value) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '.' || c == '/' || c == ',' || c == ':' || c == '+' ||
                       c == '-' || c == '@';
    if (!plain) return false;
  }
  for (const std::string_view reserved : kReservedWords) {
    if (value == reserved) return false;
  }
  return true;
}

void AppendSingleQuotedBody(std::string_view value, LongText& out) {
  for (std::size_t quote = value.find('\''); quote != std::string_view::npos;
       quote = value.find('\'')) {
    out.Append(value.substr(0, quote));
    out.Append("'\\''");
    value.remove_prefix(quote + 1);
  }
  out.Append(value);
}

}  // namespace

bool PrepareShellTemplate(std::string_view commandTemplate, ShellTemplate& shell) {
  shell.Text.Clear();
  shell.Contexts.Clear();
  ShellReader reader;
  for (const char byte : commandTemplate) {
    if (IsMarker(byte)) {
      if (!reader.Code(byte, shell)) return false;
    } else {
      shell.Text.Append(byte);
      reader.Literal(byte);
    }
  }
  return true;
}

void AppendShellQuoted(std::string_view value, ShellContext context, LongText& out) {
  switch (context) {
    case ShellContext::Bare:
      if (IsPlainWord(value)) {
        out.Append(value);
      } else {
        out.Append('\'');
        AppendSingleQuotedBody(value, out);
        out.Append('\'');
      }
      return;
    case ShellContext::SingleQuoted:
      AppendSingleQuotedBody(value, out);
      return;
    case ShellContext::DoubleQuoted:
      for (const char c : value) {
        if (c == '$' || c == '`' || c == '"' || c == '\\') out.Append('\\');
        out.Append(c);
      }
      return;
  }
}

void ExpandShellTemplate(const ShellTemplate& shell, const ListLineState& line, LongText& command) {
  command.Clear();
  const std::string_view contexts = shell.Contexts.View();
  std::size_t code = 0;
  for (const char byte : shell.Text.View()) {
    if (!IsMarker(byte)) {
      command.Append(byte);
      continue;
    }
    const std::string_view value =
        byte == kLineMarker ? line.ListLine.View() : FieldText(line, byte);
    AppendShellQuoted(value, static_cast<ShellContext>(contexts[code++]), command);
  }
}

}  // namespace tovrik
