// The encoder's index: entries that share a bucket are found, and leave it, wherever they
// stand in its chain.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hash_index.h"

namespace kwendar {
namespace {

struct Index {
  std::unique_ptr<HashIndex> index = std::make_unique<HashIndex>();
  std::unique_ptr<PhraseTable> phrases = std::make_unique<PhraseTable>();
  Index() { clearIndex(*index, *phrases); }

  std::uint32_t find(PhraseRecord record) const {
    return findEntry(*index, *phrases, bucketOf(record.prefix, record.suffix), recordKey(record));
  }
  void insert(std::uint16_t code, PhraseRecord record) {
    (*phrases)[code] = record;
    insertEntry(*index, bucketOf(record.prefix, record.suffix), code);
  }
  void remove(std::uint16_t code) {
    const PhraseRecord record = (*phrases)[code];
    removeEntry(*index, bucketOf(record.prefix, record.suffix), code);
  }
};

// Pairs of every prefix and suffix that fall into the bucket of (prefix 300, suffix 98).
std::vector<PhraseRecord> collidingRecords(std::size_t count) {
  const std::uint32_t bucket = bucketOf(300, 98);
  std::vector<PhraseRecord> records;
  for (std::uint16_t suffix = 1; suffix <= 256 && records.size() < count; ++suffix) {
    for (std::uint16_t prefix = 1; prefix <= kLastCode && records.size() < count; ++prefix) {
      if (bucketOf(prefix, suffix) == bucket) records.push_back({prefix, suffix});
    }
  }
  return records;
}

TEST(KwendarHashIndex, EveryPairHasABucket) {
  for (std::uint32_t prefix = 1; prefix <= kLastCode; ++prefix) {
    for (std::uint32_t suffix = 0; suffix <= 256; ++suffix)
      ASSERT_LT(bucketOf(prefix, suffix), kBucketCount) << prefix << ", " << suffix;
  }
}

TEST(KwendarHashIndex, EntriesOfOneBucketAreFoundAndRemovedAnywhereInTheChain) {
  const std::vector<PhraseRecord> records = collidingRecords(6);
  ASSERT_EQ(records.size(), 6u);
  Index index;
  EXPECT_EQ(index.find(records[0]), 0u);  // an empty chain
  for (std::size_t i = 0; i < records.size(); ++i)
    index.insert(static_cast<std::uint16_t>(1000 + i), records[i]);
  for (std::size_t i = 0; i < records.size(); ++i)
    EXPECT_EQ(index.find(records[i]), 1000 + i);

  // The chain holds 1005 first and 1000 last: take out one from the middle, the first and
  // the last, then put one back.
  for (const std::uint16_t gone : {1002, 1005, 1000}) {
    index.remove(gone);
    EXPECT_EQ(index.find(records[gone - 1000]), 0u) << gone;
  }
  for (const std::uint16_t kept : {1001, 1003, 1004})
    EXPECT_EQ(index.find(records[kept - 1000]), kept) << kept;
  index.insert(1002, records[2]);
  for (const std::uint16_t kept : {1001, 1002, 1003, 1004})
    EXPECT_EQ(index.find(records[kept - 1000]), kept) << kept;

  // Emptied again, the chain finds nothing, not even through the sentinel record 0.
  for (const std::uint16_t gone : {1001, 1002, 1003, 1004})
    index.remove(gone);
  for (const PhraseRecord& record : records)
    EXPECT_EQ(index.find(record), 0u);
}

}  // namespace
}  // namespace kwendar
