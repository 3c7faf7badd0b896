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

bool StartsName(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool InName(char c) {
  return StartsName(c) || (c >= '0' && c <= '9');
}

// Reads template text as sh would, far enough to tell the context of each code. What it does not
// follow (backquotes, $'...', a comment, quotes inside "${...}", a case statement inside $(...),
// whose patterns end in a parenthesis) makes the codes there, or after it, unquotable rather
// than guessed at.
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
    } else if ((name_ || tilde_) && context != ShellContext::SingleQuoted) {
      // The text would lengthen the variable's name, or name a user's home after a `~`: an
      // empty quoted string keeps it apart.
      shell.Text.Append(context == ShellContext::Bare ? "''" : "\"\"");
    }
    escaped_ = dollar_ = name_ = tilde_ = wordStart_ = false;
    word_ = kNotAWord;
    shell.Text.Append(marker);
    shell.Contexts.Append(static_cast<char>(context));
    return true;
  }

  void Literal(char c) {
    if (comment_ || lost_) return;
    name_ = name_ && InName(c);
    tilde_ = false;
    switch (Top().kind) {
      case Frame::Single:
        if (c == '\'') Pop();
        return;
      case Frame::Backquote:
        if (escaped_) {
          escaped_ = false;
        } else if (c == '\\') {
          escaped_ = true;
        } else if (c == '`') {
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

  // Whether the template ends where it began: outside quotes and substitutions.
  bool Balanced() const { return depth_ == 1 && !escaped_ && !lost_; }

 private:
  struct Nesting {
    Frame kind = Frame::Top;
    int parentheses = 0;  // open ( of subshells and arithmetic inside $( ... )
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
        // $'...' quotes with backslashes in some shells and not in others.
        if (quoted) return false;
        lost_ = true;
        return true;
      case '$':
        return true;  // $$, the process number
      default:
        name_ = StartsName(c);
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
      escaped_ = wordStart_ = false;
      word_ = kNotAWord;
      return;
    }
    if (dollar_ && (c == '(' || c == '{' || c == '\'' || c == '$')) {
      Escape(c, false);
      return;
    }
    if (dollar_) {
      dollar_ = false;
      name_ = StartsName(c);
    }
    const char before = last_;
    last_ = c;
    if (EndsWord(c)) {
      EndWord(c);
      return;
    }
    if (c == '#' && wordStart_) {
      comment_ = true;  // to the end of the line, which is the end of the template
      return;
    }
    if (wordStart_) word_ = 0;
    // A ~ starting a word, or after = or : of an assignment, names a home folder.
    tilde_ = c == '~' && (wordStart_ || before == '=' || before == ':');
    wordStart_ = false;
    TrackWord(c);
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
    // A case statement's patterns end in ), which the shell tells from the end of $( ... ) by
    // its grammar; that is not followed here.
    if (top.kind == Frame::Substitution && (word_ == kCase || word_ == kEsac)) lost_ = true;
    word_ = kNotAWord;
    wordStart_ = true;
    if (top.kind == Frame::Substitution && c == '(') ++top.parentheses;
    if (top.kind == Frame::Substitution && c == ')') {
      if (top.parentheses > 0) {
        --top.parentheses;
      } else {
        Pop();  // the end of the substitution, inside a word of the frame around it
      }
    }
  }

  // The letters of the word being read, while there are at most four.
  void TrackWord(char c) {
    if (word_ == kNotAWord) return;
    word_ = c >= 'a' && c <= 'z' && word_ >> 24 == 0 ? word_ << 8 | static_cast<std::uint8_t>(c)
                                                     : kNotAWord;
  }

  void Push(Frame kind) {
    wordStart_ = kind == Frame::Substitution;
    word_ = kNotAWord;
    if (depth_ == frames_.size()) {
      lost_ = true;
      return;
    }
    if (kind == Frame::QuotedParameter) ++quotedParameters_;
    frames_[depth_++] = Nesting{.kind = kind};
  }

  void Pop() {
    wordStart_ = false;
    word_ = kNotAWord;
    if (depth_ == 1) return;
    if (Top().kind == Frame::QuotedParameter) --quotedParameters_;
    --depth_;
  }

  static constexpr std::uint32_t kNotAWord = 0xFFFFFFFF;
  static constexpr std::uint32_t kCase = 'c' << 24 | 'a' << 16 | 's' << 8 | 'e';
  static constexpr std::uint32_t kEsac = 'e' << 24 | 's' << 16 | 'a' << 8 | 'c';

  std::array<Nesting, kDeepestNesting> frames_{};
  std::size_t depth_ = 1;
  int quotedParameters_ = 0;
  bool escaped_ = false;            // the last character was a backslash that escapes the next
  bool dollar_ = false;             // the last character was a `$` that starts an expansion
  bool name_ = false;               // the last characters are the name of a $NAME
  bool tilde_ = false;              // the last character is a `~` that starts a word
  bool wordStart_ = true;           // the next character starts a word
  char last_ = ' ';                 // the character before, outside quotes
  bool comment_ = false;            // a # began a comment
  bool lost_ = false;               // the shell's reading is not followed from here on
  std::uint32_t word_ = kNotAWord;  // the letters of the word so far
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
  // Digits alone before a < or > would name a file descriptor.
  if (value.find_first_not_of("0123456789") == std::string_view::npos) return false;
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
  // Unbalanced, the shell would read the text of its codes in a context not followed here.
  return shell.Contexts.Empty() || reader.Balanced();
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
