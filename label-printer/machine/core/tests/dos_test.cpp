// DOS functions other than the console: memory and vectors, date, drives,
// free space, the volume-label search and the directory search.
#include <memory>

#include "fake_volume.h"
#include "machine_fixture.h"

namespace tarvin {
namespace {

using Dos = MachineFixture;

// Packs a date as a directory entry holds it: years since 1980 from bit 9, the month from bit 5
// and the day below. 7 March 1985 gives 5 << 9 | 3 << 5 | 7, which is 0A67h. The year must not be
// before 1980.
constexpr uint16_t dosDate(int year, int month, int day) {
  return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}

TEST_F(Dos, LoadMapsDataSegmentPspAndTransferArea) {
  EXPECT_EQ(machine.resolve(segments.data, 0, 4096), data.data());
  EXPECT_EQ(machine.resolve(segments.data, 10, 1), &data[10]);
  // The range as a whole must fit: offset 4095 is the last valid byte, so asking for two there
  // gives null.
  EXPECT_EQ(machine.resolve(segments.data, 4095, 2), nullptr);    // past the data
  EXPECT_EQ(machine.resolve(segments.code, 0, 1), nullptr);       // code is not bytes
  EXPECT_EQ(machine.resolve(segments.data, 0xFFFF, 2), nullptr);  // no wrap
  const InterruptRegisters r = dos(0x2F00);
  EXPECT_EQ(r.es, segments.psp);
  EXPECT_EQ(r.bx, 0x80);
  // The default transfer area is the upper half of the 256-byte PSP, so 128 bytes must be
  // reachable from offset 80h.
  EXPECT_NE(machine.resolve(r.es, r.bx, 128), nullptr);
}

TEST_F(Dos, PspWordTwoEndsTheGrantedMemory) {
  const uint8_t* psp = machine.resolve(segments.psp, 0, 256);
  ASSERT_NE(psp, nullptr);
  // Reads the word anew on each call, so the change made by setGrantedMemory is seen through the
  // same pointer.
  auto top = [&] { return static_cast<uint16_t>(psp[2] | psp[3] << 8); };
  EXPECT_EQ((top() - segments.data) * 16, 0x10000);
  machine.setGrantedMemory(1000);
  // Memory is granted in units of 16 bytes: 1000 / 16 is 62 whole paragraphs, or 992 bytes.
  EXPECT_EQ((top() - segments.data) * 16, 992);  // whole paragraphs
}

TEST_F(Dos, SetVectorWritesTheRealVectorTable) {
  dos(0x2524, {.dx = 1, .ds = segments.code});
  // Each vector takes four bytes, the offset first and then the segment, so the one for interrupt
  // 24h starts at address 90h.
  const uint8_t* vector = machine.resolve(0, 0x24 * 4, 4);
  ASSERT_NE(vector, nullptr);
  EXPECT_EQ(vector[0] | vector[1] << 8, 1);
  EXPECT_EQ(vector[2] | vector[3] << 8, segments.code);
}

TEST_F(Dos, DateComesFromTheClockWithTheWeekday) {
  InterruptRegisters r = dos(0x2A00);
  EXPECT_EQ(r.cx, 1987);
  // DH is the month and DL the day, so 030Fh is 15 March. AL counts the weekday from Sunday as 0.
  EXPECT_EQ(r.dx, 0x030F);
  EXPECT_EQ(r.ax & 0xFF, 0);  // 15 March 1987 was a Sunday
  machine.setDate(2024, 2, 29);
  r = dos(0x2A00);
  EXPECT_EQ(r.cx, 2024);
  EXPECT_EQ(r.dx, 0x021D);
  EXPECT_EQ(r.ax & 0xFF, 4);  // Thursday
}

// Provides a small directory tree on A: with normal, hidden, system and read-only entries, and an
// empty C:. The order in which entries are added is the order searches are expected to return
// them.
class Drives : public MachineFixture {
 protected:
  // A:, an unconfigured B: and C:.
  void SetUp() override {
    MachineFixture::SetUp();
    auto a = std::make_unique<FakeVolume>(volumeA);
    a->setSpace(VolumeSpace{1024, 354, 100, 512, 2});
    a->setLabel("WORK DISK");
    a->add("", "COMMAND.COM", kAttrArchive, 25307, dosDate(1985, 3, 7), 0x6000);
    a->add("", "IO.SYS", kAttrHidden | kAttrSystem | kAttrReadOnly, 22100);
    a->add("", "WORK", kAttrDirectory);
    a->add("", "SECRET", kAttrDirectory | kAttrHidden);
    a->add("WORK", ".", kAttrDirectory);
    a->add("WORK", "..", kAttrDirectory);
    a->add("WORK", "README.TXT", kAttrReadOnly, 1025, dosDate(1987, 3, 15));
    a->add("WORK", "OLD", kAttrDirectory);
    a->add("WORK\\OLD", "MAKEFILE", 0, 0);
    a->add("", "README.TXT", 0, 1);
    // A plain pointer kept for later changes, taken before the volume moves into the machine,
    // which owns it from then on. Running SetUp again replaces it.
    fakeA = a.get();
    machine.setDrive('A', std::move(a));
    machine.setDrive('C', std::make_unique<FakeVolume>(volumeC));
  }

  // The names a search of `pattern` with `mask` returns, in order.
  std::vector<std::string> search(const std::string& pattern, uint16_t mask) {
    std::vector<std::string> names;
    InterruptRegisters r =
        dos(0x4E00, {.cx = mask, .dx = putString(0, pattern), .ds = segments.data});
    while (r.carry == 0) {
      names.emplace_back(reinterpret_cast<const char*>(dta() + 30));
      r = dos(0x4F00);
    }
    // A search that found something must end with 18. Codes 2 and 3, file and path not found, are
    // accepted only when no name was returned at all.
    EXPECT_TRUE(r.ax == 18 || (names.empty() && (r.ax == 2 || r.ax == 3))) << r.ax;
    return names;
  }

  FakeVolume::Shared volumeA, volumeC;
  FakeVolume* fakeA = nullptr;
};

TEST_F(Drives, CountIsTheHighestLetterAndSelectionKeepsAValidDrive) {
  EXPECT_EQ(dos(0x1900).ax & 0xFF, 0);
  // Selecting a drive returns the highest configured letter as a count, 3 for C:, although B: in
  // between is missing.
  EXPECT_EQ(dos(0x0E00, {.dx = 0}).ax & 0xFF, 3);
  EXPECT_EQ(dos(0x0E00, {.dx = 2}).ax & 0xFF, 3);
  EXPECT_EQ(dos(0x1900).ax & 0xFF, 2);
  dos(0x0E00, {.dx = 1});  // B: is not configured
  EXPECT_EQ(dos(0x1900).ax & 0xFF, 2);
}

TEST_F(Drives, FreeSpaceGivesTheGeometry) {
  // DL = 1 is A:. The sectors per cluster come back in AX, free clusters in BX, bytes per sector
  // in CX and total clusters in DX.
  const InterruptRegisters r = dos(0x3600, {.dx = 1});
  EXPECT_EQ(r.ax, 2);
  EXPECT_EQ(r.bx, 100);
  EXPECT_EQ(r.cx, 512);
  EXPECT_EQ(r.dx, 354);
}

TEST_F(Drives, InvalidDrivesGiveFfffAndFailingSearchesWithoutCriticalErrors) {
  installHandlers();
  EXPECT_EQ(dos(0x3600, {.dx = 2}).ax, 0xFFFF);  // B:
  EXPECT_EQ(dos(0x3600, {.dx = 9}).ax, 0xFFFF);  // I:
  EXPECT_EQ(dos(0x4E00, {.cx = 0x10, .dx = putString(0, "B:\\*.*"), .ds = segments.data}).carry, 1);
  data[7] = 2;  // extended FCB for B:
  data[0] = 0xFF;
  data[6] = kAttrVolumeLabel;
  std::memset(&data[8], '?', 11);
  EXPECT_EQ(dos(0x1100, {.dx = 0, .ds = segments.data}).ax & 0xFF, 0xFF);
  // A drive that does not exist is an error for the caller and not a device fault, so the
  // installed handler must not be called.
  EXPECT_TRUE(criticalErrors.empty());
}

TEST_F(Drives, FreeSpaceOfLargeVolumesScalesTheClusterToKeepTheTotals) {
  struct Case {
    VolumeSpace space;
    uint64_t totalBytes, freeBytes;
  };
  // The counts come back in 16-bit registers, so larger volumes have to be reported with fewer,
  // bigger clusters. 500000 clusters of 4096 bytes do not fit, but 62500 of 32768 bytes give the
  // same total. The test compares only the products and leaves the choice of cluster size open.
  const Case cases[] = {
      {{4096, 0xFFFF, 1000, 512, 8}, 0xFFFFull * 4096, 1000ull * 4096},
      {{4096, 500000, 250000, 512, 8}, 500000ull * 4096, 250000ull * 4096},
      {{32768, 1u << 27, 1u << 26, 512, 64}, (1ull << 27) * 32768, (1ull << 26) * 32768},
  };
  for (const Case& c : cases) {
    SetUp();
    fakeA->setSpace(c.space);
    const InterruptRegisters r = dos(0x3600, {.dx = 1});
    // Widened before multiplying, since the product of two 16-bit registers can exceed an int.
    const uint64_t cluster = uint64_t{r.ax} * r.cx;
    EXPECT_EQ(cluster * r.dx, c.totalBytes) << c.space.totalClusters;
    EXPECT_EQ(cluster * r.bx, c.freeBytes) << c.space.totalClusters;
  }
}

TEST_F(Drives, VolumeLabelSearchByExtendedFcb) {
  data[0] = 0xFF;
  data[6] = kAttrVolumeLabel;
  data[7] = 1;
  std::memset(&data[8], '?', 11);
  InterruptRegisters r = dos(0x1100, {.dx = 0, .ds = segments.data});
  EXPECT_EQ(r.ax & 0xFF, 0);
  const uint8_t* found = dta();
  // The result has the layout of the request, with the label padded to 11 characters from offset 8
  // and the attribute right after it at 19.
  EXPECT_EQ(found[0], 0xFF);
  EXPECT_EQ(found[7], 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(found + 8), 11), "WORK DISK  ");
  EXPECT_EQ(found[19], kAttrVolumeLabel);

  data[7] = 3;  // C: has no label
  r = dos(0x1100, {.dx = 0, .ds = segments.data});
  EXPECT_EQ(r.ax & 0xFF, 0xFF);
}

TEST_F(Drives, SearchReturnsWhatTheMaskSelectsInDirectoryOrder) {
  // Bit 10h adds directories to the plain files. Hidden and system entries stay out until their
  // own bits are set, as with 16h below, while the archive and read-only attributes do not keep an
  // entry out.
  EXPECT_EQ(search("A:\\*.*", 0x10),
            (std::vector<std::string>{"COMMAND.COM", "WORK", "README.TXT"}));
  EXPECT_EQ(search("A:\\*.*", 0x00), (std::vector<std::string>{"COMMAND.COM", "README.TXT"}));
  EXPECT_EQ(search("A:\\*.*", 0x16),
            (std::vector<std::string>{"COMMAND.COM", "IO.SYS", "WORK", "SECRET", "README.TXT"}));
  EXPECT_EQ(search("A:\\WORK\\*.*", 0x10),
            (std::vector<std::string>{".", "..", "README.TXT", "OLD"}));
  EXPECT_EQ(search("a:\\work\\old\\*.*", 0x10), std::vector<std::string>{"MAKEFILE"});
  // ".." is followed to WORK, so its README.TXT is found. Above the root, in a later case, it
  // leads nowhere and the search finds nothing.
  EXPECT_EQ(search("A:\\WORK\\OLD\\..\\*.TXT", 0x10), std::vector<std::string>{"README.TXT"});
  // A pattern without an extension matches only names that have none, which leaves WORK, as SECRET
  // is hidden.
  EXPECT_EQ(search("A:\\*", 0x10), std::vector<std::string>{"WORK"});
  EXPECT_EQ(search("A:\\R?ADME.*", 0x10), std::vector<std::string>{"README.TXT"});
  // Without a drive letter the search uses the current drive, which is A: at the start.
  EXPECT_EQ(search("\\*.COM", 0x10), std::vector<std::string>{"COMMAND.COM"});
  EXPECT_TRUE(search("A:\\NOWHERE\\*.*", 0x10).empty());
  EXPECT_TRUE(search("A:\\..\\*.*", 0x10).empty());
  EXPECT_TRUE(search("C:\\*.*", 0x10).empty());
}

TEST_F(Drives, SearchRecordCarriesAttributeTimeDateSizeAndName) {
  ASSERT_EQ(dos(0x4E00, {.cx = 0x10, .dx = putString(0, "A:\\*.*"), .ds = segments.data}).carry, 0);
  const uint8_t* record = dta();
  EXPECT_EQ(record[21], kAttrArchive);
  EXPECT_EQ(record[22] | record[23] << 8, 0x6000);
  EXPECT_EQ(record[24] | record[25] << 8, dosDate(1985, 3, 7));
  // The size is four bytes, lowest first. The name field from 30 to 42 has room for 12 characters
  // and the closing zero.
  EXPECT_EQ(record[26] | record[27] << 8 | record[28] << 16 | record[29] << 24, 25307);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + 30)), "COMMAND.COM");
  EXPECT_EQ(record[42], 0);
}

TEST_F(Drives, SavedSearchRecordResumesAfterANestedSearch) {
  ASSERT_EQ(dos(0x4E00, {.cx = 0x10, .dx = putString(0, "A:\\*.*"), .ds = segments.data}).carry, 0);
  ASSERT_EQ(dos(0x4F00).carry, 0);  // WORK
  std::array<uint8_t, 43> saved;
  // The position of a search lives in this 43-byte record, which the nested search overwrites.
  // Putting the copy back lets the outer search go on after WORK, with README.TXT as its last
  // match.
  std::memcpy(saved.data(), dta(), saved.size());
  EXPECT_EQ(search("A:\\WORK\\*.*", 0x10).size(), 4u);
  std::memcpy(dta(), saved.data(), saved.size());
  ASSERT_EQ(dos(0x4F00).carry, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dta() + 30)), "README.TXT");
  EXPECT_EQ(dos(0x4F00).carry, 1);
}

TEST_F(Drives, DirectoryPathsLongerThan64CharactersAreNotFound) {
  // "\WORK\OLD" made longer with components that lead to the same place.
  auto pathOfLength = [](size_t length) {
    std::string path = "\\WORK\\OLD";
    // The base has 9 characters and each "\." adds 2, so an odd remainder is evened out first with
    // a 7-character detour. For 64 that gives 9 + 7 + 24 * 2, and for 65 it is 9 + 28 * 2.
    if ((length - path.size()) % 2 != 0) path += "\\..\\OLD";
    while (path.size() < length)
      path += "\\.";
    return path;
  };
  ASSERT_EQ(pathOfLength(64).size(), 64u);
  // The limit covers the directory part alone: the drive letter and the pattern come on top of the
  // 64 characters and the search still succeeds.
  EXPECT_EQ(search("A:" + pathOfLength(64) + "\\*.*", 0x10), std::vector<std::string>{"MAKEFILE"});
  EXPECT_TRUE(search("A:" + pathOfLength(65) + "\\*.*", 0x10).empty());
}

}  // namespace
}  // namespace tarvin
