// The DOS file services on a real directory: what names stand for, files that must be new,
// the temporary file, and putting a finished file in place.
#include "posix_dos_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "files.h"
#include "scratch_directory.h"

namespace kwendar {
namespace {

namespace fs = std::filesystem;

// Runs the file services against a scratch directory that SetUp fills with one name of each sort:
// a file, a directory, a fifo, a link to a file and a link to nothing. The tests then probe, open,
// create, replace and remove by path, and check the outcome through the file system itself as well
// as through the returned values. The services remember the file they created last, so the order
// of create, keep and remove calls matters.
class KwendarPosixFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    ASSERT_TRUE(dostest::writeFile(at("file"), "old"));
    fs::create_directory(at("dir"));
    fs::create_symlink("nowhere", at("dangling"));
    // The target is relative to the link's own directory, and it need not exist yet when the link
    // is made.
    fs::create_symlink("dir/target", at("link"));
    ASSERT_TRUE(dostest::writeFile(at("dir/target"), "target"));
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
  }
  // The services object is held by reference and is not part of the fixture, so a created file it
  // still remembers is dropped here, before the scratch directory goes.
  void TearDown() override { files.keepCreatedFile(); }

  std::string at(const std::string& name) const { return scratch_ / name; }
  static mode_t modeOf(const std::string& path) {
    // Follows links and masks off the file type bits. A failed stat gives 0, which matches none of
    // the modes the tests expect.
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
  }

  dostest::ScratchDirectory scratch_{"kwendar-files"};
  DosFiles& files = posixDosFiles();
};

TEST_F(KwendarPosixFiles, ProbeTellsWhatANameStandsFor) {
  const struct {
    const char* name;
    NameKind kind;
  } cases[] =
      {
          {"missing", NameKind::Missing}, {"file", NameKind::File},
          {"dir", NameKind::Directory},   {"fifo", NameKind::Stream},
          {"dangling", NameKind::File},  // a name that exists, though it leads nowhere
          {"link", NameKind::File},
      };
  for (const auto& c : cases)
    EXPECT_EQ(files.probe(at(c.name)), c.kind) << c.name;
  // Probing a directory succeeds, yet it also leaves a reason behind, so a caller that refuses
  // directories can report it.
  files.probe(at("dir"));
  EXPECT_EQ(files.failureReason(), "Is a directory");
  if (fs::is_character_file("/dev/null")) {
    EXPECT_EQ(files.probe("/dev/null"), NameKind::Stream);
  }
}

TEST_F(KwendarPosixFiles, OnlyFilesOpenForReading) {
  const DosHandle handle = files.openForRead(at("link"));
  ASSERT_GE(handle, 0);
  char bytes[8] = {};
  // The buffer has room for 8 bytes but the count is 6, the length of "target": the open went
  // through the link to the file.
  EXPECT_EQ(::read(handle, bytes, sizeof bytes), 6);
  ::close(handle);
  EXPECT_EQ(files.openForRead(at("dir")), -1);
  EXPECT_EQ(files.failureReason(), "Is a directory");
  EXPECT_EQ(files.openForRead(at("missing")), -1);
  EXPECT_EQ(files.failureReason(), "No such file or directory");
}

TEST_F(KwendarPosixFiles, ANewFileTakesNoNameThatExists) {
  // The dangling link counts as taken although nothing is at its end; creating through it would
  // make a file called "nowhere".
  for (const char* taken : {"file", "dir", "dangling"}) {
    EXPECT_EQ(files.createNew(at(taken)), -1) << taken;
    EXPECT_EQ(files.failureReason(), "File exists");
  }
  EXPECT_FALSE(fs::exists(at("nowhere")));  // the dangling link was not followed
  EXPECT_EQ(dostest::readFile(at("file")), "old");

  const DosHandle handle = files.createNew(at("new"));
  ASSERT_GE(handle, 0);
  EXPECT_EQ(::write(handle, "x", 1), 1);
  ::close(handle);
  EXPECT_EQ(dostest::readFile(at("new")), "x");
}

TEST_F(KwendarPosixFiles, TemporaryFilesTakeAFreeNameAndFollowNoLink) {
  // The preferred name is occupied by a link to an existing file, so writing through it would
  // destroy that file's content.
  fs::create_symlink("file", at("KWENDAR.TMP"));
  std::string first;
  const DosHandle one = files.createTemporary(scratch_ / "", "KWENDAR.TMP", "KWENDAR", first);
  ASSERT_GE(one, 0);
  // The name handed back has no directory part, hence at(first) below. It keeps the stem and the
  // extension, with something in between that makes it free.
  EXPECT_NE(first, "KWENDAR.TMP");
  EXPECT_EQ(first.rfind("KWENDAR", 0), 0u) << first;
  EXPECT_EQ(first.substr(first.size() - 4), ".TMP") << first;
  EXPECT_EQ(modeOf(at(first)), 0600u);
  EXPECT_EQ(dostest::readFile(at("file")), "old");

  fs::remove(at("KWENDAR.TMP"));
  std::string second;
  const DosHandle two = files.createTemporary(at("dir") + "/", "KWENDAR.TMP", "KWENDAR", second);
  ASSERT_GE(two, 0);
  // In a directory where the preferred name is free, it is used unchanged.
  EXPECT_EQ(second, "KWENDAR.TMP");
  EXPECT_TRUE(fs::is_regular_file(at("dir/KWENDAR.TMP")));
  ::close(one);
  ::close(two);
  std::string none;
  EXPECT_EQ(files.createTemporary(at("missing") + "/", "KWENDAR.TMP", "KWENDAR", none), -1);
}

TEST_F(KwendarPosixFiles, AReplacementTakesThePlaceAndThePermissionsOfTheOld) {
  // A mode unlike the 0600 of temporary files, so that the check below shows it was carried over
  // from the old file.
  ASSERT_EQ(::chmod(at("file").c_str(), 0640), 0);
  ASSERT_TRUE(dostest::writeFile(at("new"), "new"));
  ASSERT_EQ(files.replaceWith(at("new"), at("file")), Replacement::Done);
  EXPECT_EQ(dostest::readFile(at("file")), "new");
  EXPECT_EQ(modeOf(at("file")), 0640u);
  EXPECT_FALSE(fs::exists(at("new")));

  // Through a link the file it leads to is replaced, and the link stays.
  EXPECT_EQ(files.replacementTarget(at("link")), fs::canonical(at("dir/target")).string());
  // With no file at the end of the link there is nothing to resolve, so the name itself comes
  // back.
  EXPECT_EQ(files.replacementTarget(at("dangling")), at("dangling"));
  EXPECT_EQ(files.replacementTarget(at("file")), at("file"));
}

TEST_F(KwendarPosixFiles, AFailedReplacementLeavesBothFiles) {
  ASSERT_TRUE(dostest::writeFile(at("new"), "new"));
  // A file cannot take a directory's place.
  EXPECT_EQ(files.replaceWith(at("new"), at("dir")), Replacement::NotRenamed);
  EXPECT_EQ(files.failureReason(), "Is a directory");
  EXPECT_TRUE(fs::is_directory(at("dir")));
  EXPECT_EQ(dostest::readFile(at("new")), "new");
  // A missing source must fail before the old file is touched.
  EXPECT_EQ(files.replaceWith(at("missing"), at("file")), Replacement::NotRenamed);
  EXPECT_EQ(files.failureReason(), "No such file or directory");
  EXPECT_EQ(dostest::readFile(at("file")), "old");
}

// A failed run removes the file it made, and only that very file.
TEST_F(KwendarPosixFiles, RemovingTheCreatedFileRemovesNothingElse) {
  const DosHandle made = files.createNew(at("new"));
  ASSERT_GE(made, 0);
  ::close(made);
  files.removeCreatedFile();
  EXPECT_FALSE(fs::exists(at("new")));

  std::string name;
  const DosHandle temporary = files.createTemporary(scratch_ / "", "KWENDAR.TMP", "KWENDAR", name);
  ASSERT_GE(temporary, 0);
  ::close(temporary);
  // Meanwhile another file took the name: it is not this run's to remove.
  ASSERT_TRUE(dostest::writeFile(at("other"), "someone else's"));
  // The rename puts a different file under the remembered name. A removal that went by name alone
  // would delete it, so the services have to recognise the file itself.
  fs::rename(at("other"), at(name));
  files.removeCreatedFile();
  EXPECT_EQ(dostest::readFile(at(name)), "someone else's");

  const DosHandle kept = files.createNew(at("kept"));
  ASSERT_GE(kept, 0);
  ::close(kept);
  // Once kept, the file is forgotten, and the removal that follows finds nothing to do.
  files.keepCreatedFile();
  files.removeCreatedFile();
  EXPECT_TRUE(fs::exists(at("kept")));
}

}  // namespace
}  // namespace kwendar
