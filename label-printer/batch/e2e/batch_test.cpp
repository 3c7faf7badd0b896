// The built tarvin-batch over a collection of 200 images of every kind tarvin reads, made here
// from a handful of mkfs.fat and mtools templates: each label byte for byte what tarvin prints
// for that image alone in drive A: (tarvin's program on the test machine for all of them, the
// built tarvin in tmux for a few), the printer's set-up before each label and its reset once at
// the end; the catalogue against what mdir, minfo and sha256sum say; an image that cannot be
// read, a file that is no image and a missing one told in tarvin's words, without a label, and
// the run going on to status 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fat_image.h"
#include "files.h"
#include "host_volume.h"
#include "pdf_tools.h"
#include "program.h"
#include "program_fixture.h"
#include "program_run.h"
#include "scratch_directory.h"
#include "tmux_terminal.h"

namespace tarvin {
namespace {

using dostest::FatImage;
using dostest::ScratchDirectory;
using dostest::shellQuote;

// The host's local date, which the test machine is given so that its day agrees with that of the
// batch program's run.
std::tm now() {
  std::time_t seconds = std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

// The printer output of tarvin with `image` alone in drive A: on the test machine, the menu's
// marks moved by `choose` first: the space bar, Return if a prompt comes up, then Esc.
std::string tarvinPrints(const std::string& image, std::initializer_list<KeyStroke> choose = {}) {
  TestMachine machine;
  const std::tm today = now();
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
  machine.setDate(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
  machine.setDrive('A', openHostVolume(image), image);
  machine.pressKeys(choose);
  machine.pressKeys({keys::Space});
  // The prompt is looked for on three rows, so the test does not depend on which of them holds it.
  // Esc is pressed in either case, to end the session.
  machine.then([](TestMachine& m) {
    const bool prompt = m.row(23).find("Esc to quit") != std::string::npos ||
                        m.row(24).find("Esc to quit") != std::string::npos ||
                        m.row(25).find("Esc to quit") != std::string::npos;
    if (prompt) m.pressKeys({keys::Return});
    m.pressKeys({keys::Esc});
  });
  // A session that does not exit is recorded as a failure, but its output is still returned, and
  // the caller's comparison goes on with it.
  const ProgramRun run = runToExit(machine, [](Pc& pc) { runTarvin(pc); });
  EXPECT_TRUE(run.exited) << run.failure;
  return text(run.printed);
}

// One label: the printer output of a session of tarvin without its closing reset.
std::string labelOf(const std::string& session) {
  // The check is a non-fatal one because googletest's ASSERT macros cannot be used in a function
  // that returns a value. With the reset cut off, labels can be strung together and one reset put
  // after the last.
  EXPECT_TRUE(session.ends_with(kReset));
  return session.substr(0, session.size() - kReset.size());
}

// RFC 4180 rows: quoted fields with doubled quotes, CR LF ends.
std::vector<std::vector<std::string>> parseCsv(const std::string& text) {
  // A small state machine: characters gather in `field`, fields in `row`, rows in `rows`. Commas
  // and line ends count as separators only outside quotes.
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Within quotes a doubled quote stands for one, and the second is skipped; this must be
      // tested before the single quote that closes the field. "a""b" in quotes gives a"b.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // The row's last field has no comma after it, so the line end has to store it.
      row.push_back(field);
      field.clear();
      rows.push_back(row);
      row.clear();
      ++i;
    } else {
      field += c;
    }
  }
  // Text after the last CR LF would still be held here, as only a line end moves a row into the
  // result.
  EXPECT_TRUE(row.empty() && field.empty()) << "the last row has no CR LF";
  return rows;
}

// A command that fails is reported with its output, but the test runs on with whatever it printed.
std::string shell(const std::string& command) {
  const dostest::CommandResult result = dostest::runCommand(command);
  EXPECT_EQ(result.status, 0) << command << "\n" << result.output;
  return result.output;
}

// What mtools says of a raw image: the catalogue's facts.
struct MtoolsFacts {
  std::string label;
  // The space for files in whole clusters, not the size of the image: the boot sector, FATs and
  // root directory are left out.
  uint64_t totalBytes = 0;
  uint64_t freeBytes = 0;
  int files = 0;
  int folders = 0;
  std::set<std::string> fileRows;  // "\DOS\COMMAND.COM 17408 1985-03-07T12:00"
};

// The newline before the key keeps it from matching in the middle of a line. For "sector size", 11
// characters long, the number starts 14 after the match: the newline, the key, the colon and the
// space. A key that is absent gives 0.
uint64_t minfoNumber(const std::string& info, const std::string& key) {
  const size_t at = info.find("\n" + key + ": ");
  if (at == std::string::npos) return 0;
  return std::stoull(info.substr(at + key.size() + 3));
}

MtoolsFacts mtoolsFacts(const std::string& image) {
  MtoolsFacts facts;
  const std::string quoted = shellQuote(image);
  const std::string info = shell("minfo -i " + quoted + " ::");
  const uint64_t sector = minfoNumber(info, "sector size");
  const uint64_t cluster = minfoNumber(info, "cluster size");
  // A FAT boot sector has a 16-bit count of sectors and a 32-bit one; a zero in the small field
  // means that the big one holds the count.
  uint64_t sectors = minfoNumber(info, "small size");
  if (sectors == 0) sectors = minfoNumber(info, "big size");
  // A root directory entry takes 32 bytes. On a usual 1440K diskette this is 2880 - 1 - 2 * 9 -
  // 224 * 32 / 512 = 2847 sectors.
  const uint64_t dataSectors =
      sectors - minfoNumber(info, "reserved (boot) sectors") -
      minfoNumber(info, "fats") * minfoNumber(info, "sectors per fat") -
      minfoNumber(info, "max available root directory slots") * 32 / sector;
  // The division drops sectors that do not fill a cluster, since files cannot use them: 709
  // sectors at 2 to a cluster count as 708.
  facts.totalBytes = dataSectors / cluster * cluster * sector;

  // mdir -/ finds nothing to list on a disk without files; mdir of the root still tells its
  // label and free space.
  dostest::CommandResult mdir = dostest::runCommand("mdir -/ -a -i " + quoted + " ::");
  if (mdir.status != 0) mdir = dostest::runCommand("mdir -a -i " + quoted + " ::/");
  EXPECT_EQ(mdir.status, 0) << mdir.output;
  std::istringstream listing(mdir.output);
  std::string directory;
  // Each line of the listing is told by its form. `directory` holds the last heading seen and
  // applies to the entries below it, so the lines must be read in order.
  for (std::string line; std::getline(listing, line);) {
    // The prefix is 22 characters long. A disk without a label has no such line, and its label
    // stays empty.
    if (line.starts_with(" Volume in drive : is ")) {
      facts.label = line.substr(22);
      while (!facts.label.empty() && facts.label.back() == ' ')
        facts.label.pop_back();
    } else if (line.starts_with("Directory for ::/")) {
      // Cuts 16 of the heading's 17 characters, so the slash stays: "Directory for ::/DOS" gives
      // "/DOS", and the root gives "/".
      directory = line.substr(16);
    } else if (line.find(" bytes free") != std::string::npos) {
      // The number may be printed in groups, so the digits are gathered from the whole line: "213
      // 952 bytes free" gives 213952.
      std::string digits;
      for (const char c : line)
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
      facts.freeBytes = std::stoull(digits);
    } else if (line.size() > 13 && line[0] != ' ' && !line.starts_with("Total files")) {
      // "README   TXT         2 2027-01-04  17:14" or "DOS          <DIR>     ..."
      std::string name = line.substr(0, 8);
      // The name fills columns 0 to 7 and the extension columns 9 to 11, both padded with spaces
      // that are trimmed below.
      std::string extension = line.substr(9, 3);
      while (!name.empty() && name.back() == ' ')
        name.pop_back();
      while (!extension.empty() && extension.back() == ' ')
        extension.pop_back();
      // The entries for a subfolder itself and its parent are no folders of the disk's own and
      // must not be counted.
      if (name == "." || name == "..") continue;
      // Starts just after the extension, so that splitting at spaces gives size, date and time
      // whatever the name holds.
      std::istringstream rest(line.substr(12));
      std::string size, date, time;
      rest >> size >> date >> time;
      if (time.size() == 4) time = "0" + time;  // " 8:30"
      // A folder is counted but gets no row, as fileRows is compared with the catalogue's rows for
      // files.
      if (size == "<DIR>") {
        ++facts.folders;
        continue;
      }
      ++facts.files;
      // The root's "/" becomes nothing, or its files would begin with two backslashes. "/DOS"
      // becomes "\DOS", and COMMAND.COM in it "\DOS\COMMAND.COM".
      std::string path = directory == "/" ? "" : directory;
      for (char& c : path)
        if (c == '/') c = '\\';
      path += "\\" + name + (extension.empty() ? "" : "." + extension);
      // The same form as the test builds from the catalogue's columns, so that the two sets can be
      // compared directly.
      facts.fileRows.insert(path + " " + size + " " + date + "T" + time);
    }
  }
  return facts;
}

// The templates the collection is copied from, one of each diskette size and of every
// way a label can come out: a format kept, a format lowered, names left off, no files.
class BatchCollection : public ::testing::Test {
 protected:
  // The tests pick templates by position, so their order must be kept: 0 small, 1 letters, 2
  // without a label, 3 full, 4 sparse, 5 empty.
  void SetUp() override {
    FatImage small(360, "WORK DISK");
    small.addFile("README", 2048);
    small.makeDirectory("DOS");
    small.addFile("DOS/COMMAND.COM", 17 * 1024, "1985-03-07 12:00");
    FatImage letters(720, "LETTERS");
    letters.addFiles("", "LTR", 25);  // more than "Filename.ext, size, date" shows
    FatImage noLabel(1200, "");
    noLabel.makeDirectory("SRC");
    noLabel.addFiles("SRC", "C", 45);  // more than "Filename.ext" shows
    FatImage full(1440, "FULL");
    full.makeDirectories({"A", "B"});
    full.addFiles("A", "F", 40);
    full.addFiles("B", "G", 35);  // 75 names: 15 left off
    FatImage sparse(1440, "SPARSE");
    sparse.addFile("AUTOEXEC.BAT", 100, "1991-06-01 08:30");
    // This file has the latest date on its disk and is hidden as well, so the catalogue's newest
    // time shows whether hidden files are counted.
    sparse.addFile("HIDDEN.SYS", 3000, "2003-12-31 23:58");
    sparse.setAttributes("HIDDEN.SYS", "+h +s");
    sparse.addFile("RO.TXT", 10);
    sparse.setAttributes("RO.TXT", "+r");
    FatImage empty(1440, "EMPTY");
    // The FatImage objects end with this method, while the copies stay in the fixture's scratch
    // directory. A failed ASSERT here keeps the test body from running on templates that are not
    // there.
    for (FatImage* image : {&small, &letters, &noLabel, &full, &sparse, &empty}) {
      ASSERT_TRUE(image->ok()) << image->failures();
      templates.push_back(scratch / ("template-" + std::to_string(templates.size()) + ".img"));
      std::filesystem::copy_file(image->path(), templates.back());
    }
  }

  // The collection's folder: `copies` raw images from the templates in turn, each with a
  // label of its own, and one of every other kind.
  void makeCollection(int copies) {
    const std::string folder = scratch / "disks";
    std::filesystem::create_directories(folder + "/more");
    for (int i = 0; i < copies; ++i) {
      // Three digits with leading zeros make name order the same as number order, which the test
      // relies on when it lists the images it expects.
      char name[64];
      std::snprintf(name, sizeof name, "%s/disk-%03d.img", folder.c_str(), i);
      std::filesystem::copy_file(templates[i % templates.size()], name);
      char label[16];
      // Copies of one template would otherwise be alike, and a label printed for the wrong one of
      // them would go unnoticed.
      std::snprintf(label, sizeof label, "DISK %03d", i);
      // The template without a label keeps none.
      if (i % templates.size() != 2)
        shell("mlabel -i " + shellQuote(name) + " ::" + shellQuote(label));
      // Remembers the plain copies, the only images whose facts are later compared with mtools in
      // full.
      raw.insert(name);
    }
    // The packed images all hold the first template, so their facts can be checked against the
    // first raw copy. gzip replaces gz.img by gz.img.gz, the name expected later.
    const std::string small = templates[0].string();
    shell("cp " + shellQuote(small) + " " + shellQuote(folder + "/more/gz.img") + " && gzip " +
          shellQuote(folder + "/more/gz.img"));
    // Zipping from within the folder stores the bare name inner.img. The loose copy is then
    // removed, or the folder search would find one image too many.
    shell("cd " + shellQuote(folder + "/more") + " && cp " + shellQuote(small) +
          " inner.img && zip -q zipped.zip inner.img && rm inner.img");
    // An archive format through libdsk's own converter, where libdsk-utils is installed.
    withArchive = dostest::runCommand("command -v dsktrans").status == 0;
    if (withArchive) {
      shell("dsktrans -itype raw -otype imd " + shellQuote(small) + " " +
            shellQuote(folder + "/more/archive.imd") + " > /dev/null 2>&1");
    }
    // The partition starts at sector 2048, which at 512 bytes a sector is 1 MiB, the "@@1M" that
    // mcopy is given. Its only file is the small template, stored as DISK.IMG, so the catalogue
    // must count one file and show the label PARTED and not that of the diskette inside.
    const std::string parted = folder + "/more/parted.img";
    shell("truncate -s 8M " + shellQuote(parted) + " && echo 'start=2048, type=6' | sfdisk -q " +
          shellQuote(parted) + " && mkfs.fat --offset=2048 -n PARTED " + shellQuote(parted) +
          " 3072 > /dev/null 2>&1 && mcopy -i " + shellQuote(parted + "@@1M") + " " +
          shellQuote(small) + " ::DISK.IMG");
    // A diskette cut short inside its FAT, and one whose boot sector is all 0xFF.
    shell("head -c 1024 " + shellQuote(templates[3].string()) + " > " +
          shellQuote(folder + "/more/cut.img"));
    // The shell's printf repeats its format for each of the 512 numbers, and "%.0s" uses up a
    // number without printing it, which leaves 512 bytes of 0xFF. conv=notrunc keeps the rest of
    // the image behind them.
    shell("cp " + shellQuote(templates[4].string()) + " " + shellQuote(folder + "/more/wiped.img") +
          " && printf '\\377%.0s' $(seq 512) | dd of=" + shellQuote(folder + "/more/wiped.img") +
          " conv=notrunc status=none");
    // Not an image, left out of the folder search but named on its own.
    dostest::writeFile(folder + "/more/notes.txt", "not a disk\n");
    dostest::writeFile(scratch / "notes.txt", "not a disk\n");
  }

  ScratchDirectory scratch{"batch"};
  // In the order in which SetUp makes them; copy i of the collection comes from template i modulo
  // their number.
  std::vector<std::filesystem::path> templates;
  std::set<std::string> raw;
  // Set by makeCollection; the ImageDisk file is expected only when the tool that writes it was
  // found.
  bool withArchive = false;
};

TEST_F(BatchCollection, LabelsEveryImageAsTarvinAndCataloguesWhatMtoolsSees) {
  // 193 raw copies, six images of other kinds and the notes.txt named on its own make 200 when the
  // archive can be written.
  makeCollection(193);
  const std::string folder = scratch / "disks";
  const std::string notes = scratch / "notes.txt";
  const dostest::ProgramRun run =
      dostest::runProgram({.program = TARVIN_BATCH_PROGRAM,
                           .arguments = {"-r", "-o", "labels.prn", "--catalogue", "catalogue.csv",
                                         "--files", folder, notes},
                           .directory = scratch.path()});
  // Three of the inputs cannot be read, which must not stop the others but does show in the exit
  // status.
  EXPECT_EQ(run.status, 1);
  // The labels and the catalogue both go to files and the messages to standard error, so nothing
  // is left for standard output.
  EXPECT_EQ(run.output, "");

  // In name order, the subfolder's images where its name falls, after disk-192.img.
  std::vector<std::string> images;
  for (int i = 0; i < 193; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/disk-%03d.img", folder.c_str(), i);
    images.push_back(name);
  }
  for (const char* name :
       {"archive.imd", "cut.img", "gz.img.gz", "parted.img", "wiped.img", "zipped.zip"}) {
    if (withArchive || std::string_view(name) != "archive.imd") {
      images.push_back(folder + "/more/" + name);
    }
  }
  images.push_back(notes);
  // With the subfolder's notes.txt, which is not searched, 200 files.
  ASSERT_EQ(images.size(), withArchive ? 200u : 199u);

  const std::set<std::string> unreadable = {folder + "/more/cut.img", folder + "/more/wiped.img",
                                            notes};
  // The expected file is put together from a separate session of tarvin for each image, with the
  // resets between labels taken out and one put at the end.
  std::string expected;
  for (const std::string& image : images) {
    const std::string session = tarvinPrints(image);
    if (unreadable.count(image) != 0) {
      // A session that prints no label still sends its reset, so an unreadable image adds nothing
      // to the expected labels.
      EXPECT_EQ(session, kReset) << image;
    } else {
      EXPECT_TRUE(session.starts_with(kSetUp)) << image;
      expected += labelOf(session);
    }
  }
  expected += kReset;
  // Compared as a plain condition, so a difference gives this short message and not a dump of
  // about 200 labels' printer bytes.
  EXPECT_TRUE(dostest::readFile(scratch / "labels.prn") == expected)
      << "the labels differ from tarvin's";
  const std::string unreadableMessage =
      "The diskette in A: could not be read. It may be unformatted or a non-DOS disk.";
  for (const std::string& image : unreadable) {
    // The whole line is looked for, path and line end included, but not its place among the other
    // messages.
    EXPECT_NE(run.errors.find("tarvin-batch: " + image + ": " + unreadableMessage + "\n"),
              std::string::npos)
        << run.errors;
  }

  const auto rows = parseCsv(dostest::readFile(scratch / "catalogue.csv"));
  ASSERT_FALSE(rows.empty());
  const std::vector<std::string> header = rows[0];
  // The checks below address the columns by number, so a column added or moved means going through
  // all of them.
  ASSERT_EQ(header.size(), 18u);
  std::map<std::string, std::vector<std::string>> imageRows;
  std::map<std::string, std::set<std::string>> fileRows;
  std::vector<std::string> order;
  // Starts at 1 to pass over the header. Image rows are kept by path and their order apart, since
  // the map sorts its keys.
  for (size_t r = 1; r < rows.size(); ++r) {
    ASSERT_EQ(rows[r].size(), header.size()) << "row " << r;
    if (rows[r][0] == "image") {
      imageRows[rows[r][1]] = rows[r];
      order.push_back(rows[r][1]);
    } else {
      ASSERT_EQ(rows[r][0], "file");
      // A file row has to follow the row of the image it belongs to, with no other image between
      // them.
      ASSERT_EQ(order.back(), rows[r][1]) << "a file row away from its image";
      // Sixteen characters keep the time to the minute, which is all that mdir shows:
      // "1985-03-07T12:00:00" becomes "1985-03-07T12:00".
      fileRows[rows[r][1]].insert(rows[r][14] + " " + rows[r][15] + " " +
                                  rows[r][16].substr(0, 16));
    }
  }
  // Every image, readable or not, has exactly one row, in the order of the labels.
  EXPECT_EQ(order, images);

  for (const std::string& image : images) {
    SCOPED_TRACE(image);
    const std::vector<std::string>& row = imageRows[image];
    ASSERT_EQ(row.size(), 18u);
    const std::string sum = shell("sha256sum " + shellQuote(image));
    // sha256sum prints 64 hex digits before the name. The sum is that of the file as stored, so
    // for a packed image it covers the packed bytes.
    EXPECT_EQ(row[2], sum.substr(0, 64));
    if (unreadable.count(image) != 0) {
      EXPECT_EQ(row[13], unreadableMessage);
      // The count of files is left empty, not 0, so an unreadable disk cannot be taken for an
      // empty one.
      EXPECT_EQ(row[8], "");
      continue;
    }
    EXPECT_EQ(row[13], "ok");
    // Only the raw copies go on to mtools; the other kinds are checked after the loop.
    if (raw.count(image) == 0) continue;
    EXPECT_EQ(row[3], "raw");
    const MtoolsFacts facts = mtoolsFacts(image);
    EXPECT_EQ(row[4], facts.label);
    EXPECT_EQ(row[5], std::to_string(facts.totalBytes));
    EXPECT_EQ(row[7], std::to_string(facts.freeBytes));
    EXPECT_EQ(row[6], std::to_string(facts.totalBytes - facts.freeBytes));
    EXPECT_EQ(row[8], std::to_string(facts.files));
    EXPECT_EQ(row[9], std::to_string(facts.folders));
    // Both sides are sets, so the order of the file rows within an image is not tested.
    EXPECT_EQ(fileRows[image], facts.fileRows);
  }
  // The other kinds hold the 360K template, as mtools sees it in the first raw copy.
  const std::vector<std::string>& first = imageRows[images[0]];
  for (const auto& [name, readAs] : std::vector<std::pair<std::string, std::string>>{
           {"archive.imd", "ImageDisk"}, {"gz.img.gz", "gzip"}, {"zipped.zip", "zip"}}) {
    if (!withArchive && name == "archive.imd") continue;
    const std::vector<std::string>& row = imageRows[folder + "/more/" + name];
    EXPECT_EQ(row[3], readAs) << name;
    // The label is compared by itself because the first raw copy was renamed to "DISK 000", while
    // the packed images still carry the template's own.
    EXPECT_EQ(row[4], "WORK DISK") << name;
    // Columns 5 to 11 hold the sizes, the counts of files and folders, and the oldest and newest
    // file times.
    for (size_t field = 5; field <= 11; ++field)
      EXPECT_EQ(row[field], first[field]) << name << " " << header[field];
  }
  const std::vector<std::string>& parted = imageRows[folder + "/more/parted.img"];
  EXPECT_EQ(parted[3], "raw, partition 1");
  EXPECT_EQ(parted[4], "PARTED");
  EXPECT_EQ(parted[8], "1");
  // The full disk's label holds 60 of its 75 names.
  EXPECT_EQ(imageRows[images[3]][12], "15");
  // The first six images come from the six templates in turn, so the position here is also the
  // template's. Column 12 is the number of names left off the label.
  EXPECT_EQ(imageRows[images[0]][12], "0");
  EXPECT_EQ(imageRows[images[4]][10], "1987-03-15T12:00:00");  // RO.TXT
  // The time of HIDDEN.SYS, which counts although the file is hidden.
  EXPECT_EQ(imageRows[images[4]][11], "2003-12-31T23:58:00");
}

TEST_F(BatchCollection, EachChoiceGivesTarvinsLabelAndAMissingImageStartsTarvinAfresh) {
  const std::string crowded = templates[2].string();  // 45 names: the format is lowered
  const std::string sparse = templates[4].string();
  const std::string missing = scratch / "missing.img";
  // The missing image stands between two that can be read, and both templates come again after it,
  // so the run is seen to go on with its choices kept.
  const dostest::ProgramRun run =
      dostest::runProgram({.program = TARVIN_BATCH_PROGRAM,
                           .arguments = {"--format=size", "--heading=internal", "-o", "labels.prn",
                                         crowded, missing, sparse, crowded, sparse},
                           .directory = scratch.path()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "tarvin-batch: " + missing + ": Drive A: is not ready.\n");
  // "Filename.ext, size" and "QOR Internal Use Only", marked with Return.
  const auto choose = {keys::Down, keys::Down, keys::Down, keys::Down,  keys::Return,
                       keys::Down, keys::Down, keys::Down, keys::Return};
  // Each call starts a new test machine, so the same keys lead to the same choices for both
  // images.
  const std::string crowdedLabel = labelOf(tarvinPrints(crowded, choose));
  const std::string sparseLabel = labelOf(tarvinPrints(sparse, choose));
  // Makes sure that the keys really reached the heading, so that the comparison below is one of
  // labels with the choice made.
  EXPECT_NE(crowdedLabel.find("QOR Internal Use Only"), std::string::npos);
  // The missing image ends one run of tarvin, with its reset; the next starts afresh.
  EXPECT_TRUE(dostest::readFile(scratch / "labels.prn") ==
              crowdedLabel + kReset + sparseLabel + crowdedLabel + sparseLabel + kReset);
}

TEST_F(BatchCollection, TheBuiltTarvinPrintsTheSameLabels) {
  if (!dostest::tmuxAvailable()) GTEST_SKIP() << "tmux is missing";
  // A lightly filled disk and the one with names left off.
  const std::vector<std::string> images = {templates[0].string(), templates[3].string()};
  const dostest::ProgramRun run =
      dostest::runProgram({.program = TARVIN_BATCH_PROGRAM,
                           .arguments = {"-o", "batch.prn", images[0], images[1]},
                           .directory = scratch.path()});
  ASSERT_EQ(run.status, 0) << run.errors;
  std::string interactive;
  for (size_t i = 0; i < images.size(); ++i) {
    const std::string printer = scratch / ("tarvin-" + std::to_string(i) + ".prn");
    // tarvin takes its image and its printer file from the environment. Each session has a printer
    // file of its own, so the label can be read from it without the other's.
    dostest::TmuxTerminal terminal("TERM=xterm TARVIN_A=" + shellQuote(images[i]) + " TARVIN_PRN=" +
                                   shellQuote(printer) + " " + shellQuote(TARVIN_PROGRAM));
    ASSERT_TRUE(terminal.started());
    // The key is sent only once the menu stands, as the program has to be ready for it.
    ASSERT_TRUE(terminal.waitForText("override the volume label.")) << "the menu did not appear";
    terminal.keys("Space");
    // Esc must wait for this message, or the session could end before the label is out.
    ASSERT_TRUE(terminal.waitForText("Label printed to"));
    terminal.keys("Escape");
    int status = -1;
    // The printer file is read only after the program has ended, when its closing reset has been
    // written too.
    ASSERT_TRUE(terminal.waitForEnd(status));
    EXPECT_EQ(status, 0);
    interactive += labelOf(dostest::readFile(printer));
  }
  EXPECT_TRUE(dostest::readFile(scratch / "batch.prn") == interactive + kReset);
}

TEST_F(BatchCollection, ASheetPdfHoldsTheLabelsAsTarvinRenderPlacesTheirBytes) {
  // Missing tools fail this test at once instead of skipping it, as every comparison below needs
  // them.
  ASSERT_EQ(render::missingPdfTools(), "");
  std::vector<std::string> images;
  // Five rounds of the six templates give 30 labels, enough to run over the end of a sheet more
  // than once.
  for (int i = 0; i < 5; ++i) {
    for (const std::filesystem::path& image : templates)
      images.push_back(image.string());
  }
  const auto batch = [&](const std::vector<std::string>& options) {
    std::vector<std::string> all = options;
    all.insert(all.end(), images.begin(), images.end());
    return dostest::runProgram(
        {.program = TARVIN_BATCH_PROGRAM, .arguments = all, .directory = scratch.path()});
  };
  // The same images are run twice: once straight to a sheet, and once to printer bytes that
  // tarvin-render then places on the same stock from the same cell.
  const dostest::ProgramRun sheet =
      batch({"--sheet", "Avery 5161", "--start", "18", "-o", "sheet.pdf"});
  ASSERT_EQ(sheet.status, 0) << sheet.errors;
  const dostest::ProgramRun bytes = batch({"-o", "labels.prn"});
  ASSERT_EQ(bytes.status, 0) << bytes.errors;
  const dostest::ProgramRun rendered = dostest::runProgram(
      {.program = TARVIN_RENDER_PROGRAM,
       .arguments = {"--sheet", "Avery 5161", "--start", "18", "labels.prn", "rendered.pdf"},
       .directory = scratch.path()});
  ASSERT_EQ(rendered.status, 0) << rendered.errors;
  // 30 labels from cell 18 of 20: three sheets.
  EXPECT_EQ(render::pdfInfo(scratch / "sheet.pdf").pages, 3);
  // Three labels fit in cells 18 to 20, twenty on the second sheet and seven on the third. The two
  // files are compared by their words and where these stand, so other differences in the PDF do
  // not matter.
  const std::vector<render::PdfWord> words = render::pdfWords(scratch / "sheet.pdf");
  const std::vector<render::PdfWord> expected = render::pdfWords(scratch / "rendered.pdf");
  ASSERT_EQ(words.size(), expected.size());
  for (size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(words[i].page, expected[i].page);
    EXPECT_EQ(words[i].text, expected[i].text);
    EXPECT_DOUBLE_EQ(words[i].xMin, expected[i].xMin);
    EXPECT_DOUBLE_EQ(words[i].yMin, expected[i].yMin);
  }
}

TEST_F(BatchCollection, APrinterThatFailsEndsTheLabelsAndTheCatalogueListsEveryImage) {
  const std::vector<std::string> images = {templates[0].string(), templates[1].string(),
                                           templates[4].string()};
  // The printer command exits with 3 without taking the label. The catalogue goes to standard
  // output and the messages to standard error, so the rows can be read unmixed.
  const dostest::ProgramRun run = dostest::runProgram(
      {.program = TARVIN_BATCH_PROGRAM,
       .arguments = {"-o", "|exit 3", "--catalogue", "-", images[0], images[1], images[2]},
       .directory = scratch.path()});
  EXPECT_EQ(run.status, 1);
  const std::string fault = "An error has occurred in DOS. (10)";
  // Only the first image meets the fault itself; the other two are not tried, which gives "2 of
  // 3".
  EXPECT_EQ(run.errors, "tarvin-batch: " + images[0] + ": not labelled: " + fault +
                            "\ntarvin-batch: the printer failed: " + fault +
                            "\ntarvin-batch: not labelled after it: 2 of 3 images\n"
                            "tarvin-batch: the printer command \"exit 3\" failed with exit "
                            "status 3\n"
                            "tarvin-batch: the label not printed is saved in " +
                            scratch / "tarvin-unprinted.pdf" + "\n");
  // The label the command did not take is the first image's.
  const std::string label = mtoolsFacts(images[0]).label;
  ASSERT_FALSE(label.empty());
  // The PDF gives single words, while a label such as "WORK DISK" has two, so they are joined with
  // spaces before the search.
  std::string saved;
  for (const render::PdfWord& word : render::pdfWords(scratch / "tarvin-unprinted.pdf"))
    saved += word.text + " ";
  EXPECT_NE(saved.find(label), std::string::npos) << saved;
  const auto rows = parseCsv(run.output);
  // The header and one row for each image, as --files is not given.
  ASSERT_EQ(rows.size(), 4u);
  for (size_t i = 0; i < images.size(); ++i) {
    EXPECT_EQ(rows[i + 1][1], images[i]);
    EXPECT_EQ(rows[i + 1][13], "not labelled: " + fault);
    // The images after the fault are still read for the catalogue: their labels are filled in
    // although none was printed.
    EXPECT_EQ(rows[i + 1][4], mtoolsFacts(images[i]).label);
  }
}

TEST_F(BatchCollection, ARunLongerThanASecondShowsItsProgressOnATerminal) {
  if (!dostest::tmuxAvailable()) GTEST_SKIP() << "tmux is missing";
  // A printer command that takes its time over each of the six labels.
  std::string command = shellQuote(TARVIN_BATCH_PROGRAM) + " -o '|sleep 0.3; cat > /dev/null'";
  // Six labels at 0.3 seconds each take at least 1.8 seconds, past the second from which progress
  // is shown.
  for (const std::filesystem::path& image : templates)
    command.append(" ").append(shellQuote(image.string()));
  dostest::TmuxTerminal terminal("cd " + shellQuote(scratch.path()) + " && " + command, 100, 10);
  ASSERT_TRUE(terminal.started());
  EXPECT_TRUE(terminal.waitForText("tarvin-batch: 6/6 images, "));
  int status = -1;
  ASSERT_TRUE(terminal.waitForEnd(status));
  EXPECT_EQ(status, 0);
  // Looked for after the program has ended, so the last progress line must stay on the screen.
  EXPECT_TRUE(terminal.shows(" per second"));
}

// Status 2 is kept for a wrong command line; a run that merely finds nothing to do ends with 1.
TEST(BatchCommandLine, RefusesAWrongOneWithStatusTwo) {
  ScratchDirectory scratch("batch-usage");
  const dostest::ProgramRun run = dostest::runProgram({.program = TARVIN_BATCH_PROGRAM,
                                                       .arguments = {"--format=big", "a.img"},
                                                       .directory = scratch.path()});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors,
            "tarvin-batch: --format takes sample, name, ext, size or date, not 'big'\n"
            "Try 'tarvin-batch --help' for more information.\n");
  // readBatchCommand accepts this line, as it does not compare the sheet with the target. The
  // refusal comes later, because the default target tarvin.prn is no sheet.
  const dostest::ProgramRun sheet =
      dostest::runProgram({.program = TARVIN_BATCH_PROGRAM,
                           .arguments = {"--sheet=Avery 5161", "a.img"},
                           .directory = scratch.path()});
  EXPECT_EQ(sheet.status, 2);
  EXPECT_EQ(sheet.errors,
            "tarvin-batch: --sheet places labels for a .pdf, .png or cups: target, not for "
            "tarvin.prn\nTry 'tarvin-batch --help' for more information.\n");
  // The line is refused before the printer file is created.
  EXPECT_FALSE(std::filesystem::exists(scratch / "tarvin.prn"));
  // A folder without images is no collection.
  std::filesystem::create_directory(scratch / "empty");
  const dostest::ProgramRun empty = dostest::runProgram(
      {.program = TARVIN_BATCH_PROGRAM, .arguments = {"-r", "empty"}, .directory = scratch.path()});
  // The command line itself is in order here, hence 1 and not 2, and again no printer file is left
  // behind.
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.errors, "tarvin-batch: no disk images found\n");
  EXPECT_FALSE(std::filesystem::exists(scratch / "tarvin.prn"));
}

}  // namespace
}  // namespace tarvin
