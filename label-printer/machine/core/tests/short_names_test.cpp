// 8.3 names and aliases for host names.
#include "short_names.h"

#include <gtest/gtest.h>

#include "volume_walk.h"

namespace tarvin {
namespace {

// The two lists run in parallel: expected[i] belongs to hostNames[i]. A stored name is eight
// characters and then three, each part padded with spaces and without the dot, so a.b becomes A,
// seven spaces, B and two spaces.
struct NamingCase {
  std::vector<std::string> hostNames;  // in listing order
  std::vector<std::string> expected;   // stored 11-character names
};

// Aliases are numbered in listing order, and a longer number takes room from the base: the ninth
// long name gets LONGNA~9, the tenth LONGN~10, both eight characters.
TEST(ShortNamesTest, AssignsDistinctDosNames) {
  const NamingCase cases[] = {
      {{"readme.txt"}, {"README  TXT"}},
      {{"Makefile"}, {"MAKEFILE   "}},
      {{"a.b"}, {"A       B  "}},
      {{"$x!#{}~.@^_"}, {"$X!#{}~ @^_"}},
      {{"README.TXT", "readme.txt"}, {"README  TXT", "README~1TXT"}},
      {{"UPPER.TXT", "Upper.txt"}, {"UPPER   TXT", "UPPER~1 TXT"}},
      {{"longfilemore.txt", "longfilename.txt"}, {"LONGFI~1TXT", "LONGFI~2TXT"}},
      {{".profile"}, {"PROFIL~1   "}},
      {{".config.yaml"}, {"CONFIG~1YAM"}},
      {{"..."}, {"_~1        "}},
      {{"a b.c"}, {"AB~1    C  "}},
      {{"x.tar.gz"}, {"XTAR~1  GZ "}},
      {{"caf\xC3\xA9.txt"}, {"CAF_~1  TXT"}},
      {{"a+b.txt"}, {"A_B~1   TXT"}},
      {{"ab.cdef"}, {"AB~1    CDE"}},
      {{"foo."}, {"FOO~1      "}},
      {{"toolongname"}, {"TOOLON~1   "}},
      // A name that fits keeps it, even when an alias could have taken it first.
      {{"longnamex.txt", "LONGNA~1.TXT"}, {"LONGNA~2TXT", "LONGNA~1TXT"}},
      {{"longname01.txt", "longname02.txt", "longname03.txt", "longname04.txt", "longname05.txt",
        "longname06.txt", "longname07.txt", "longname08.txt", "longname09.txt", "longname10.txt",
        "longname11.txt"},
       {"LONGNA~1TXT", "LONGNA~2TXT", "LONGNA~3TXT", "LONGNA~4TXT", "LONGNA~5TXT", "LONGNA~6TXT",
        "LONGNA~7TXT", "LONGNA~8TXT", "LONGNA~9TXT", "LONGN~10TXT", "LONGN~11TXT"}},
  };
  // Each case is named as a whole, since a name's alias depends on the others in its list.
  for (const NamingCase& c : cases) {
    std::vector<std::string> names;
    for (const auto& name : assignShortNames(c.hostNames))
      names.push_back(nameText(name));
    // Comparing whole lists checks order and count too; a failure message shows just the first
    // host name of the case.
    EXPECT_EQ(names, c.expected) << c.hostNames.front();
  }
}

}  // namespace
}  // namespace tarvin
