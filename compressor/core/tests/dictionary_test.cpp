// The phrase dictionary: the leaf list's order decides which code is recycled, so the
// encoder's codes are checked against a plainly written model of the same rules.
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <random>
#include <utility>

#include "ring_feeders.h"
#include "sample_bytes.h"

namespace kwendar {
namespace {

// The leaves from newest to oldest, following the list from its head record.
std::vector<int> leavesNewestFirst(const LeafList& leaves) {
  std::vector<int> order;
  for (int code = leaves[0].older; code != 0 && order.size() < 5000; code = leaves[code].older) {
    order.push_back(code);
  }
  return order;
}

TEST(KwendarDictionary, AfterAbababab) {
  CoderTables tables;
  ASSERT_EQ(encodeBytes(bytesOf("abababab"), tables).status, 0);
  const PhraseTable& phrases = *tables.phrases;
  const LeafList& leaves = *tables.leaves;
  const std::pair<int, int> made[] = {{98, 99}, {99, 98}, {257, 98}, {259, 99}, {99, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(phrases[257 + i].prefix, made[i].first) << "entry " << 257 + i;
    EXPECT_EQ(phrases[257 + i].suffix, made[i].second) << "entry " << 257 + i;
  }
  EXPECT_EQ(leaves[98].newer, -2);
  EXPECT_EQ(leaves[99].newer, -3);
  EXPECT_EQ(leaves[257].newer, -1);
  EXPECT_EQ(leaves[259].newer, -1);
  EXPECT_EQ(leavesNewestFirst(leaves), (std::vector<int>{261, 260, 258}));
  EXPECT_EQ(leaves[0].newer, 258);  // recycled first

  // The list is linked both ways.
  EXPECT_EQ(leaves[258].newer, 260);
  EXPECT_EQ(leaves[260].newer, 261);
  EXPECT_EQ(leaves[261].newer, 0);
}

TEST(KwendarDictionary, FreeCodesRunOutAtTheLastCode) {
  LeafList leaves{};
  PhraseTable phrases{};
  resetDictionary(leaves);
  std::int16_t nextFree = kFirstEntryCode;
  // Each entry extends the one before, as a long run of one byte does.
  std::uint16_t prefix = 98;
  for (int code = kFirstEntryCode; code <= kLastCode; ++code) {
    const Allocation allocation = allocateCode(leaves, phrases, nextFree);
    ASSERT_EQ(allocation.code, code);
    ASSERT_FALSE(allocation.recycled);
    addDependent(leaves, prefix);
    addLeaf(leaves, allocation.code);
    phrases[allocation.code] = {prefix, 98};
    prefix = allocation.code;
  }
  EXPECT_EQ(nextFree, kNoFreeCode);
  // Only the newest entry is a leaf; recycling it makes its prefix a leaf again.
  const Allocation recycled = allocateCode(leaves, phrases, nextFree);
  EXPECT_EQ(recycled.code, kLastCode);
  EXPECT_TRUE(recycled.recycled);
  EXPECT_EQ(leavesNewestFirst(leaves), (std::vector<int>{kLastCode - 1}));
}

TEST(KwendarDictionary, LongRunOfOneByteSettlesOn4094) {
  // Step k writes a phrase of k bytes until the 3839 entries are made; then every step
  // writes 4094, the 3839 bytes of the longest entry that is still in use.
  std::size_t fill = 0;
  for (int k = 1; k <= 3839; ++k)
    fill += static_cast<std::size_t>(k);
  const int extraSteps = 5;
  const std::vector<std::uint8_t> run(fill + 3839 * extraSteps + 1, 'a');
  const auto result = encodeBytes(run);
  ASSERT_EQ(result.status, 0);
  ASSERT_EQ(result.codes.size(), 3839u + extraSteps + 1);
  EXPECT_EQ(result.codes[0], 98);
  EXPECT_EQ(result.codes[3838], 4094);  // step 3839 made 4095
  for (int step = 0; step < extraSteps; ++step)
    EXPECT_EQ(result.codes[3839 + step], 4094);
  EXPECT_EQ(result.codes.back(), 98);  // the one byte left over

  const auto restored = decodeCodes(result.codes);
  ASSERT_EQ(restored.status, 0);
  EXPECT_TRUE(restored.bytes == run);
}

// The encoder written plainly: a map of entries, dependent counts, and the leaves in a
// list ordered by the time each became a leaf.
std::vector<std::uint16_t> modelEncode(const std::vector<std::uint8_t>& input) {
  std::map<std::pair<int, int>, int> entries;
  std::vector<std::pair<int, int>> made(4096);
  std::vector<int> dependents(4096, 0);
  std::list<int> leaves;  // oldest first
  std::vector<std::list<int>::iterator> where(4096, leaves.end());
  std::vector<std::uint16_t> codes;
  std::size_t position = 0;
  const auto next = [&] { return position < input.size() ? input[position++] + 1 : 0; };
  const auto becomeLeaf = [&](int code) { where[code] = leaves.insert(leaves.end(), code); };
  int nextCode = 257;
  int cur = next();
  while (cur != 0) {
    int entry;
    if (nextCode <= 4095) {
      entry = nextCode++;
    } else {
      entry = leaves.front();
      leaves.pop_front();
      entries.erase(made[entry]);
      const int prefix = made[entry].first;
      if (--dependents[prefix] == 0 && prefix >= 257) becomeLeaf(prefix);
    }
    int match = cur;
    int suffix;
    for (;;) {
      suffix = next();
      const auto found = entries.find({match, suffix});
      if (found == entries.end()) break;
      match = found->second;
    }
    if (dependents[match]++ == 0 && match >= 257) leaves.erase(where[match]);
    dependents[entry] = 0;
    becomeLeaf(entry);
    made[entry] = {match, suffix};
    entries[made[entry]] = entry;
    codes.push_back(static_cast<std::uint16_t>(match));
    cur = suffix;
  }
  return codes;
}

TEST(KwendarDictionary, EncoderRecyclesTheCodesOfThePlainModel) {
  std::mt19937 random(7);
  struct Case {
    const char* name;
    int alphabet;
    std::size_t length;
  };
  for (const Case c : {Case{"two symbols", 2, 200000}, Case{"five symbols", 5, 300000},
                       Case{"all bytes", 256, 120000}}) {
    std::vector<std::uint8_t> input(c.length);
    for (auto& byte : input)
      byte = static_cast<std::uint8_t>('a' + random() % c.alphabet);
    const auto expected = modelEncode(input);
    ASSERT_GT(expected.size(), 3839u * 3) << c.name;  // many rounds of recycling
    // Small rings wrap and drain often; the codes must not depend on it.
    for (const std::int16_t ringLast : {std::int16_t{2048}, std::int16_t{5}}) {
      const auto result = encodeBytes(input, bothRings(ringLast));
      ASSERT_EQ(result.status, 0);
      EXPECT_TRUE(result.codes == expected) << c.name << ", ring " << ringLast;
    }
  }
}

}  // namespace
}  // namespace kwendar
