/*
 * Checks that RowCache keeps its rows while the scanner's data end moves forward, and drops them
 * once that end moves back or the scanner is reset.
 */
#include "documents/rows/RowCache.h"

#include <gtest/gtest.h>

#include "support/sources/MemorySource.h"

namespace qv {
namespace {

constexpr TextEncoding kUtf8{EncodingKind::Utf8, 0, false};

TEST(RowCache, KeepsRowsWhileTheDataGrowsAndDropsThemWhenItShrinks) {
  test::MemorySource source(std::string(200, 'x') + "\n");
  BlockCache blocks(&source, 64, 4);
  LineScanner scanner(blocks, 1024);
  scanner.reset(kUtf8, source.size());
  RowCache cache;

  cache.rows(scanner).push_back({0, 0, 100});
  cache.rows(scanner).push_back({0, 100, 100});
  source.append("more\n");
  scanner.setDataEnd(source.size());
  EXPECT_EQ(cache.rows(scanner).size(), 2u);

  scanner.setDataEnd(50);  // truncated
  EXPECT_TRUE(cache.rows(scanner).empty());

  cache.rows(scanner).push_back({0, 0, 50});
  // The size passed here, 206, is above the previous end of 50, so by size alone this would look
  // like growth and the row would stay.
  scanner.reset(kUtf8, source.size());  // reopened from the start: rows of the old data are gone too
  EXPECT_TRUE(cache.rows(scanner).empty());
}

}  // namespace
}  // namespace qv
