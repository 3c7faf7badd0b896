/*
 * Pins down how a word list becomes a CommandLine and how the names in it become paths. The scan
 * cases sit in one table: each row's words go through scanCommandLine, the set flags are folded
 * into a short string of letters, and the form, outcome, flags, names and illegal flags are
 * compared with the row. The later tests feed scan results to tellsWhatItDoes and call
 * isStandardStream, hostPath, directoryPart and outputNameFor directly. Apart from the constant
 * table no state is shared, so the tests can run in any order.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kwendar {
namespace {

using Words = std::vector<std::string>;

// What a scan should give; flags are written as the letters set, in the order "edhfrsnqvct".
struct ScanCase {
  const char* title;
  Words arguments;
  // In these rows the first word decides the form: a dash with more behind it gives Posix,
  // anything else Dos. A lone "-" or a dash word in second place therefore stays Dos.
  CommandForm form;
  ScanOutcome outcome;
  std::string flags;
  // Holds two names at most; a third ends the scan with TooManyNames and is not recorded. In the
  // Dos form a name is what remains of a word once its flags are cut out, so "A/EB" gives "AB".
  Words names;
  // In the order met and in the case typed. A Dos flag stands without its slash, a lone "/" marks
  // a slash with no letter behind it, and an unknown long option keeps its dashes.
  Words illegalFlags;
};

// The order of the tests below fixes the order of the letters, so the result does not depend on
// how the flags were typed: "-qe" gives "eq". A new flag needs a line here, and its letter at the
// same place in the expected strings. U and k are accepted by the scan but have no letter here, so
// the rows can only show that they are not reported as illegal.
std::string flagLetters(const CommandLine& line) {
  std::string letters;
  if (line.options.encode) letters += 'e';
  if (line.options.decode) letters += 'd';
  if (line.options.help) letters += 'h';
  if (line.options.filter) letters += 'f';
  if (line.options.replace) letters += 'r';
  if (line.statistics) letters += 's';
  if (line.noisy) letters += 'n';
  if (line.quiet) letters += 'q';
  if (line.verbose) letters += 'v';
  if (line.toStandardOutput) letters += 'c';
  if (line.testOnly) letters += 't';
  return letters;
}

constexpr auto Dos = CommandForm::Dos;
constexpr auto Posix = CommandForm::Posix;
constexpr auto Proceed = ScanOutcome::Proceed;
constexpr auto TooMany = ScanOutcome::TooManyNames;

// Some literals are split, as in "\xC3\xA9" "b", because a hex escape swallows any hex digits that
// follow it; joined up, the b would become part of the escape. For a worked row, take "/tmp/x.kwz"
// in the Dos form: /t is cut out as unknown, "mp" is kept, /x is cut out, ".kwz" is kept, which
// leaves the name "mp.kwz" and the reports "t" and "x". A Posix row without names gains an f, so
// "-h" alone expects "hf", while "--version" ends the scan before that.
const ScanCase kCases[] = {
    {"no arguments ask for help", {}, Dos, Proceed, "h", {}, {}},
    {"a lone question mark asks for help", {"?"}, Dos, Proceed, "h", {}, {}},
    {"a question mark beside a name is a name", {"?", "x"}, Dos, Proceed, "", {"?", "x"}, {}},
    {"help after two names", {"a", "b", "/h"}, Dos, Proceed, "h", {"a", "b"}, {}},
    {"a third name stops the scan before /h",
     {"a", "b", "c", "/h"},
     Dos,
     TooMany,
     "",
     {"a", "b"},
     {}},
    {"flags of the third name's word are read before it stops the scan",
     {"a", "b", "c/x/e"},
     Dos,
     TooMany,
     "e",
     {"a", "b"},
     {"x"}},
    {"an unknown letter is reported as typed and the scan goes on",
     {"a", "b", "/x", "/Q/e"},
     Dos,
     Proceed,
     "e",
     {"a", "b"},
     {"x", "Q"}},
    {"flags inside a name, upper case folded",
     {"IN", "OUT/E/S"},
     Dos,
     Proceed,
     "es",
     {"IN", "OUT"},
     {}},
    {"a flag after a name", {"IN.TXT/s", "o"}, Dos, Proceed, "s", {"IN.TXT", "o"}, {}},
    {"a flag in the middle of a name", {"A/EB", "c"}, Dos, Proceed, "e", {"AB", "c"}, {}},
    {"a word of flags only records no name",
     {"/e/s", "a", "b"},
     Dos,
     Proceed,
     "es",
     {"a", "b"},
     {}},
    {"every flag letter", {"/D/N", "/f/R", "/U"}, Dos, Proceed, "dfrn", {}, {}},
    {"only A to Z are folded", {"/\xC9", "a", "b"}, Dos, Proceed, "", {"a", "b"}, {"\xC9"}},
    {"a UTF-8 character after a slash is one flag, whole",
     {"a/\xC3\xA9"
      "b",
      "/\xE2\x82\xAC",
      "/\xF0\x9F\x98\x80"
      "e"},
     Dos,
     Proceed,
     "",
     {"ab", "e"},
     {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}},
    {"bytes that are no UTF-8 character are reported one by one",
     {"/\xC3x", "/\xE2\x82", "/\x80/\xC0"},
     Dos,
     Proceed,
     "",
     {"x", "\x82"},
     {"\xC3", "\xE2", "\x80", "\xC0"}},
    {"a Linux path turns into flags and another name",
     {"report.txt", "/tmp/x.kwz"},
     Dos,
     Proceed,
     "",
     {"report.txt", "mp.kwz"},
     {"t", "x"}},
    {"q is no flag of the DOS form", {"a", "b", "/q"}, Dos, Proceed, "", {"a", "b"}, {"q"}},
    {"v is no flag of the DOS form", {"a", "b", "/V"}, Dos, Proceed, "", {"a", "b"}, {"V"}},
    {"a slash at the end of a word has no letter",
     {"a/", "b"},
     Dos,
     Proceed,
     "",
     {"a", "b"},
     {"/"}},
    {"a slash takes a slash as its letter", {"//e", "b"}, Dos, Proceed, "", {"e", "b"}, {"/"}},
    {"backslashes stay in the names as typed",
     {"sub\\in.txt", "out"},
     Dos,
     Proceed,
     "",
     {"sub\\in.txt", "out"},
     {}},
    {"a lone dash is a name", {"-", "out"}, Dos, Proceed, "", {"-", "out"}, {}},
    {"a dash later on is a name", {"in", "-e"}, Dos, Proceed, "", {"in", "-e"}, {}},

    {"posix: options, then absolute paths",
     {"-e", "/tmp/a", "/tmp/b"},
     Posix,
     Proceed,
     "e",
     {"/tmp/a", "/tmp/b"},
     {}},
    {"posix: several letters in one option", {"-dS", "-rf"}, Posix, Proceed, "dfrs", {}, {}},
    {"posix: an unknown letter is reported and the rest still read",
     {"-xe", "a", "b"},
     Posix,
     Proceed,
     "e",
     {"a", "b"},
     {"x"}},
    {"posix: a double dash ends the options",
     {"--", "-a", "b"},
     Posix,
     Proceed,
     "",
     {"-a", "b"},
     {}},
    {"posix: options come first only", {"-e", "a", "-s"}, Posix, Proceed, "e", {"a", "-s"}, {}},
    {"posix: a backslash is part of the name",
     {"-e", "a\\b", "c:"},
     Posix,
     Proceed,
     "e",
     {"a\\b", "c:"},
     {}},
    {"posix: a slash in a name is no flag", {"-f", "in/e"}, Posix, Proceed, "f", {"in/e"}, {}},
    {"posix: --help", {"--help", "a"}, Posix, Proceed, "h", {"a"}, {}},
    {"posix: -h is the short help", {"-h"}, Posix, Proceed, "hf", {}, {}},
    {"posix: options without names are a filter", {"-d"}, Posix, Proceed, "df", {}, {}},
    {"posix: a double dash alone is a filter", {"--"}, Posix, Proceed, "f", {}, {}},
    {"posix: one name is no filter", {"-d", "x.kwz"}, Posix, Proceed, "d", {"x.kwz"}, {}},
    {"posix: -v asks for the banner and the statistics",
     {"-vE", "a", "b"},
     Posix,
     Proceed,
     "ev",
     {"a", "b"},
     {}},
    {"posix: -q turns the progress line off",
     {"-qe", "a", "b"},
     Posix,
     Proceed,
     "eq",
     {"a", "b"},
     {}},
    {"posix: a UTF-8 letter is reported whole",
     {"-e\xC3\xA9s", "a", "b"},
     Posix,
     Proceed,
     "es",
     {"a", "b"},
     {"\xC3\xA9"}},
    {"posix: a dash is a name", {"-e", "-", "-"}, Posix, Proceed, "e", {"-", "-"}, {}},
    {"posix: --version ends the scan",
     {"-x", "--version", "-y"},
     Posix,
     ScanOutcome::VersionWanted,
     "",
     {},
     {"x"}},
    {"posix: an unknown long option is reported whole",
     {"--bogus", "a", "b"},
     Posix,
     Proceed,
     "",
     {"a", "b"},
     {"--bogus"}},
    {"posix: a third name", {"-e", "a", "b", "c"}, Posix, TooMany, "e", {"a", "b"}, {}},
    {"posix: -c, -t (which decodes) and -k", {"-ck", "-t", "a"}, Posix, Proceed, "dct", {"a"}, {}},
    {"dos: no /c, /t or /k", {"a", "b", "/c/t/k"}, Dos, Proceed, "", {"a", "b"}, {"c", "t", "k"}},
    {"posix: an empty name is a name", {"-e", "", "b"}, Posix, Proceed, "e", {"", "b"}, {}},
};

// Adds nothing to the base; it exists so that the test body can fetch its row with GetParam.
class ScanTest : public testing::TestWithParam<ScanCase> {};

// The checks are EXPECT rather than ASSERT, so a failing row shows all its differences at once.
TEST_P(ScanTest, GivesFormFlagsNamesAndReports) {
  const ScanCase& expected = GetParam();
  const CommandLine line = scanCommandLine(expected.arguments);
  EXPECT_EQ(line.form, expected.form);
  EXPECT_EQ(line.outcome, expected.outcome);
  EXPECT_EQ(flagLetters(line), expected.flags);
  EXPECT_EQ(line.names, expected.names);
  EXPECT_EQ(line.illegalFlags, expected.illegalFlags);
}

// The title names the case, in messages and in the test's name.
void PrintTo(const ScanCase& c, std::ostream* out) {
  *out << c.title;
}

// Without this the parameterised test has no rows to run on. A new row in kCases is picked up by
// itself.
INSTANTIATE_TEST_SUITE_P(Cases, ScanTest, testing::ValuesIn(kCases));

TEST(TellsWhatItDoes, AlwaysInTheDosFormOnlyWithVInThePosixForm) {
  EXPECT_TRUE(tellsWhatItDoes(scanCommandLine({"a", "b"})));
  EXPECT_TRUE(tellsWhatItDoes(scanCommandLine({"/f"})));
  EXPECT_FALSE(tellsWhatItDoes(scanCommandLine({"-e", "a", "b"})));
  EXPECT_FALSE(tellsWhatItDoes(scanCommandLine({"-s"})));
  EXPECT_TRUE(tellsWhatItDoes(scanCommandLine({"-ev", "a", "b"})));
  // The double dash has already ended the options, so verbose stays unset although "-v" is among
  // the words.
  EXPECT_FALSE(tellsWhatItDoes(scanCommandLine({"--", "-v"})));  // a name, not an option
}

struct PathCase {
  CommandForm form;
  std::string name;
  std::string host;
  // Keeps the separators of the name as typed, the last one included; empty when the name has
  // none.
  std::string directory;
};

TEST(NamePaths, ADashIsAStandardStreamOnlyInThePosixForm) {
  EXPECT_TRUE(isStandardStream(Posix, "-"));
  EXPECT_FALSE(isStandardStream(Dos, "-"));
  EXPECT_FALSE(isStandardStream(Posix, "--"));
  EXPECT_FALSE(isStandardStream(Posix, "./-"));
}

// Only the host path is translated: in the Dos form "sub\in.txt" becomes "sub/in.txt", while its
// directory part stays "sub\". In the Posix form a backslash is an ordinary character, so "a\b"
// has no directory. A colon does not separate either, which leaves "B:OUT" whole.
TEST(NamePaths, HostPathAndDirectoryPart) {
  const PathCase cases[] = {
      {Dos, "sub\\in.txt", "sub/in.txt", "sub\\"},
      {Dos, "\\tmp\\x\\OUT", "/tmp/x/OUT", "\\tmp\\x\\"},
      {Dos, "OUT", "OUT", ""},
      {Dos, "B:OUT", "B:OUT", ""},
      {Posix, "/tmp/x/out", "/tmp/x/out", "/tmp/x/"},
      {Posix, "a\\b", "a\\b", ""},
      {Posix, "/out", "/out", "/"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hostPath(c.form, c.name), c.host);
    EXPECT_EQ(directoryPart(c.form, c.name), c.directory);
  }
}

// Compressing appends the suffix even where one is already present. Decompressing takes off one
// ".kwz" at the very end, in lower case only, and refuses when no file name would remain:
// "sub/.kwz" would leave just "sub/".
TEST(NamePaths, TheOutputOfOneNameAddsOrTakesOffTheSuffix) {
  const struct {
    std::string name;
    bool compressing;
    std::string output;  // empty: refused
  } cases[] = {
      {"notes", true, "notes.kwz"},
      {"notes.kwz", true, "notes.kwz.kwz"},
      {"/tmp/a.b/notes.txt", true, "/tmp/a.b/notes.txt.kwz"},
      {"notes.kwz", false, "notes"},
      {"/tmp/x.kwz/notes.kwz", false, "/tmp/x.kwz/notes"},
      {"notes", false, ""},
      {"notes.KWZ", false, ""},
      {"notes.kwz.txt", false, ""},
      {".kwz", false, ""},
      {"sub/.kwz", false, ""},
      {"kwz", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outputNameFor(c.name, c.compressing), c.output);
  }
}

}  // namespace
}  // namespace kwendar
