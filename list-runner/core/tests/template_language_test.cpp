#include "template_language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovrik {
namespace {

// Writes marker bytes readably: <F1> to <F9> for the field markers, <LINE> for the line marker.
std::string Markers(std::string text) {
  for (char k = 1; k <= 9; ++k) {
    const std::string code = "<F" + std::to_string(static_cast<int>(k)) + ">";
    for (auto at = text.find(code); at != std::string::npos; at = text.find(code)) {
      text.replace(at, code.size(), 1, k);
    }
  }
  for (auto at = text.find("<LINE>"); at != std::string::npos; at = text.find("<LINE>")) {
    text.replace(at, 6, 1, kLineMarker);
  }
  return text;
}

TemplateState Normalise(const std::string& parameters) {
  Text80 templateText;
  JoinParameters(parameters, templateText);
  TemplateState state;
  NormaliseTemplate(templateText.View(), state);
  return state;
}

std::string Expand(const TemplateState& state, const std::string& line, bool* cut = nullptr) {
  ListLineState listLine;
  listLine.ListLine.Append(line);
  SplitListLine(listLine);
  Text80 command;
  ExpandTemplate(state.CommandTemplate.View(), listLine, command);
  if (cut != nullptr) *cut = command.Truncated();
  return std::string(command.View());
}

struct WorkedExample {
  std::string parameters;
  std::string commandTemplate;  // with Markers()
  bool writeMode;
  std::string listFileName;
  std::string outputFileName;
  std::string listLine;
  std::string command;
};

TEST(TovrikTemplate, WorkedExamples) {
  const std::vector<WorkedExample> examples = {
      {"@Ifiles.lst copy @1 b:", "copy <F1> b:", false, "files.lst", "", "report.txt",
       "copy report.txt b:"},
      {"@Odel.bat @T del @1", " del <F1>", true, "", "del.bat", "a.bak", " del a.bak"},
      {"@t ren @2 @1", " ren <F2> <F1>", true, "", "", "old.txt new.txt", " ren new.txt old.txt"},
      {"echo @L", "echo <LINE>", false, "", "", "a b,c", "echo a b,c"},
      {R"(copy "@1" @2)", R"(copy "<F1>" <F2>)", false, "", "", R"("My File.txt",B:)",
       R"(copy "My File.txt" B:)"},
      {"{@echo} @1", "@echo <F1>", false, "", "", "x y", "@echo x"},
      {"{a b} @1", "a b <F1>", false, "", "", "z", "a b z"},
      {"a@Xb @0 @@ c", "ab   c", false, "", "", "any", "ab   c"},
      {"{{x}}", "{x}", false, "", "", "any", "{x}"},
      {"{}x @1", "}x @1", false, "", "", "any", "}x @1"},
      {"{a}{b} @1", "a{b} @1", false, "", "", "any", "a{b} @1"},
      {"a} {b @1", "a} {b <F1>", false, "", "", "q", "a} {b q"},
      {"@Ia @Ib x", "x", false, "ab", "", "", "x"},
      {"@Ia@Ob x", "x", false, "a@Ob", "", "", "x"},
      {"x @", "x ", false, "", "", "any", "x "},
      // Codes in either case; @I directly followed by a blank adds nothing.
      {"@l @i @Ofile.bat", "<LINE> ", false, "", "file.bat", "a b", "a b "},
      // A field the line does not have gives empty text, the literal text stays.
      {"[@3] [@1]", "[<F3>] [<F1>]", false, "", "", "one", "[] [one]"},
      // Only file codes: every line expands to an empty command.
      {"@Ilist @Oout", "", false, "list", "out", "a b", ""},
      // Expansion is a single pass: codes and braces from the line are copied.
      {"echo @1", "echo <F1>", false, "", "", "@2{x}", "echo @2{x}"},
  };
  for (const WorkedExample& e : examples) {
    SCOPED_TRACE(e.parameters);
    const TemplateState state = Normalise(e.parameters);
    EXPECT_EQ(state.CommandTemplate.View(), Markers(e.commandTemplate));
    EXPECT_EQ(state.WriteMode, e.writeMode);
    EXPECT_EQ(state.ListFileName.View(), e.listFileName);
    EXPECT_EQ(state.OutputFileName.View(), e.outputFileName);
    EXPECT_EQ(Expand(state, e.listLine), e.command);
  }
}

TEST(TovrikJoinParameters, SingleBlanksAndACutAt80) {
  struct Case {
    std::string tail;
    std::string text;
  };
  const std::string x76(76, 'x');
  const std::vector<Case> cases = {
      {"a", "a "},
      {"  a \t b\x01"
       "c  ",
       "a b c "},
      {"{a   b}", "{a b} "},
      {"", ""},
      {x76 + " abc", x76 + " abc"},       // 80 characters: the closing blank is lost
      {x76 + " abcdef g", x76 + " abc"},  // the rest is cut off
      {"\xE9t\xE9 x", "\xE9t\xE9 x "},    // codes above 127 are parameter characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    Text80 text;
    JoinParameters(c.tail, text);
    EXPECT_EQ(text.View(), c.text);
  }
}

TEST(TovrikNormaliseTemplate, TheLastCharacterOfACutTextStillCompletesACode) {
  const std::string x77(77, 'x');
  // "x...x @T": the T is the 80th character; it is not copied but sets WriteMode.
  TemplateState state = Normalise(x77 + " @T");
  EXPECT_TRUE(state.WriteMode);
  EXPECT_EQ(state.CommandTemplate.View(), x77 + " ");
  // A name after @I ends at the end of the cut text.
  state = Normalise(std::string(75, 'x') + " @Ifoo.lst");
  EXPECT_EQ(state.ListFileName.View(), "fo");
  // Without a cut the 80th character is the one that is never copied.
  state = Normalise(std::string(79, 'y') + "z");
  EXPECT_EQ(state.CommandTemplate.View(), std::string(79, 'y'));
}

TEST(TovrikNormaliseTemplate, NamesAppendToWhatIsThereAndWriteModeStartsCleared) {
  TemplateState state;
  state.WriteMode = true;
  state.ListFileName.Append("pre");
  NormaliseTemplate("@Ifix x ", state);
  EXPECT_EQ(state.ListFileName.View(), "prefix");
  EXPECT_FALSE(state.WriteMode);
}

TEST(TovrikExpandTemplate, CutsTheCommandAt80AndSaysSo) {
  const std::string line(100, 'L');
  bool cut = false;
  EXPECT_EQ(Expand(Normalise("@L"), line, &cut), std::string(80, 'L'));
  EXPECT_TRUE(cut);
  EXPECT_EQ(Expand(Normalise("echo @L"), line, &cut), "echo " + std::string(75, 'L'));
  EXPECT_TRUE(cut);
  // Exactly 80 characters fit; an empty field after them loses nothing.
  EXPECT_EQ(Expand(Normalise("@1@2"), std::string(80, 'e'), &cut), std::string(80, 'e'));
  EXPECT_FALSE(cut);
}

}  // namespace
}  // namespace tovrik
