/*
 * Checks a cache that reads a source in blocks of fixed size and keeps them in a few slots. A
 * request names a block and a limit, and the view it gets ends at whichever of the block's end and
 * the limit comes first. MemorySource plays a file that can grow or shrink between requests. The
 * statistics show what the views cannot: whether a request hit, missed, evicted or only read on.
 */
#include "sources/lines/BlockCache.h"

#include <gtest/gtest.h>

#include <string>

#include "support/sources/MemorySource.h"

namespace qv {
namespace {

using test::MemorySource;

std::string viewText(std::span<const std::uint8_t> view) {
  return {view.begin(), view.end()};
}

TEST(BlockCache, NormalisesSizesAndGivesBlocksBelowTheLimit) {
  MemorySource source("0123456789abcdefghijklmnopqrstuvwxyz");
  // An odd block size goes up to the next even one, 15 to 16 and 17 to 18 below, and a single slot
  // becomes two.
  BlockCache cache(&source, 15, 1);
  EXPECT_EQ(cache.blockSize(), 16u);
  EXPECT_EQ(cache.maxSlots(), 2u);
  EXPECT_EQ(BlockCache(&source, 17, 3).blockSize(), 18u);

  // Block 1 covers the offsets 16 to 31, so the limit 36 leaves it whole and the limit 20 leaves
  // four bytes. Block 3 would start at 48, past the limit, and counts as neither hit nor miss.
  EXPECT_EQ(viewText(cache.block(1, 36).value()), "ghijklmnopqrstuv");
  EXPECT_EQ(viewText(cache.block(2, 36).value()), "wxyz");
  EXPECT_EQ(viewText(cache.block(1, 20).value()), "ghij");
  EXPECT_TRUE(cache.block(3, 36).value().empty());
  EXPECT_EQ(cache.statistics().misses, 2u);
  EXPECT_EQ(cache.statistics().hits, 1u);

  std::string copy(30, '.');
  // From offset 10 to the limit 34 there are 24 bytes, spread over three blocks, though the buffer
  // has room for 30.
  auto n = cache.read(10, {reinterpret_cast<std::uint8_t*>(copy.data()), copy.size()}, 34);
  EXPECT_EQ(n.value(), 24u);
  EXPECT_EQ(copy.substr(0, 24), "abcdefghijklmnopqrstuvwx");
}

TEST(BlockCache, ReusesTheLeastRecentlyUsedSlot) {
  MemorySource source(std::string(48, 'x'));
  BlockCache cache(&source, 16, 2);
  // Alternating over three blocks with two slots: every request after the first two evicts.
  for (std::uint64_t index : {0, 1, 2, 0, 1, 2}) ASSERT_TRUE(cache.block(index, 48));
  EXPECT_EQ(cache.statistics().misses, 6u);
  // Blocks 0 and 1 fill the free slots, and the other four requests each push one out.
  EXPECT_EQ(cache.statistics().evictions, 4u);
  // Now 1 and 2 are held; asking 1 again makes 2 the oldest, so 0 replaces 2 and 1 stays.
  ASSERT_TRUE(cache.block(1, 48));
  ASSERT_TRUE(cache.block(0, 48));
  ASSERT_TRUE(cache.block(1, 48));
  // The hits are the two requests for block 1; the second shows that block 0 did not replace it.
  EXPECT_EQ(cache.statistics().hits, 2u);
  EXPECT_EQ(cache.statistics().misses, 7u);
}

TEST(BlockCache, ReadsOnIntoABlockTheFileGrewInto) {
  MemorySource source("0123456789");
  BlockCache cache(&source, 16, 2);
  EXPECT_EQ(viewText(cache.block(0, 10).value()), "0123456789");
  source.append("abcdefghij");
  EXPECT_EQ(viewText(cache.block(0, 16).value()), "0123456789abcdef");
  EXPECT_EQ(cache.statistics().refreshes, 1u);
  EXPECT_EQ(source.lastReadOffset(), 10u);  // only the missing rest was read
  // 10 bytes at first and then 6, so nothing was read twice.
  EXPECT_EQ(cache.statistics().bytesRead, 16u);

  cache.releaseBuffers();
  EXPECT_EQ(viewText(cache.block(1, 20).value()), "ghij");
}

TEST(BlockCache, ASmallFilesBlockHoldsWhatItNeedsAndGrowsWithTheFile) {
  constexpr std::uint64_t kBlock = 1'048'576;
  std::string text(100, 'a');
  MemorySource source(text);
  BlockCache cache(&source, kBlock, 2);
  EXPECT_EQ(viewText(cache.block(0, 100).value()), text);
  // A slot is not given a whole block's room for a file of 100 bytes.
  EXPECT_LT(cache.heldBytes(), kBlock / 4);

  // Within the room the block reads on; past it the slot grows and the block is read again whole.
  for (std::uint64_t size : {5'000u, 300'000u, 1'200'000u}) {
    std::string more(size - text.size(), '\0');
    // The letters follow the offset in the whole text, so bytes put in the wrong place show up in
    // the comparison.
    for (std::size_t i = 0; i < more.size(); ++i) more[i] = static_cast<char>('a' + (text.size() + i) % 26);
    source.append(more);
    text += more;
    // The last size passes the block's end, so block 0 stops at 1,048,576 and block 1 gets the
    // other 151,424 bytes.
    const std::uint64_t wanted = std::min(size, kBlock);
    EXPECT_EQ(viewText(cache.block(0, size).value()), text.substr(0, wanted)) << size;
    EXPECT_GE(cache.heldBytes(), wanted);
    EXPECT_LE(cache.heldBytes(), kBlock);
  }
  EXPECT_EQ(viewText(cache.block(1, text.size()).value()), text.substr(kBlock));
}

TEST(BlockCache, FailuresNameTheirStep) {
  // Creating a cache without a source works; the error comes with the first request.
  BlockCache orphan(nullptr, 16, 2);
  auto noSource = orphan.block(0, 10);
  ASSERT_FALSE(noSource);
  EXPECT_EQ(noSource.error().kind, ErrorKind::Internal);
  EXPECT_STREQ(noSource.error().context, "BlockReader: no source");

  MemorySource source(std::string(40, 'x'));
  BlockCache cache(&source, 16, 2);
  // The limit 40 still promises all of block 1, but the source now ends at 20, four bytes into it.
  source.truncate(20);
  auto shrunk = cache.block(1, 40);
  ASSERT_FALSE(shrunk);
  EXPECT_EQ(shrunk.error().kind, ErrorKind::FileChanged);
  EXPECT_STREQ(shrunk.error().context, "BlockReader: short read (file shrank)");
  // The cache stays usable after the error.
  EXPECT_EQ(cache.block(1, 20).value().size(), 4u);
}

}  // namespace
}  // namespace qv
