/*
 * Sorts the row indices of a small in-memory file list with the size and time comparators, in both
 * directions, and compares the resulting index order with the expected one.
 */
#include "documents/services/ExplorerSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace qv {
namespace {

std::vector<std::uint32_t> sorted(const ExplorerFileList& list,
                                  bool (*before)(const ExplorerFileList&, std::uint32_t, std::uint32_t)) {
  std::vector<std::uint32_t> order(list.rows.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return before(list, a, b); });
  return order;
}

TEST(ExplorerSortTest, SizesSortUnsignedTimesSignedAndTiesKeepNameOrder) {
  ExplorerFileList list;
  // Row a has the top bit of its size set: compared as a signed number it would sort first, not
  // last.
  list.rows = {{u"a", std::uint64_t{1} << 63, -5}, {u"b", 1, 7}, {u"c", 1, -5}, {u"d", 0, 0}};
  EXPECT_EQ(sorted(list, explorerSizeBefore), (std::vector<std::uint32_t>{3, 1, 2, 0}));
  EXPECT_EQ(sorted(list, explorerTimeBefore), (std::vector<std::uint32_t>{0, 2, 3, 1}));
  list.ascending = false;
  // The equal sizes of b and c still give 1, 2; reversing the ascending order 3, 1, 2, 0 would
  // give 2, 1.
  EXPECT_EQ(sorted(list, explorerSizeBefore), (std::vector<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(sorted(list, explorerTimeBefore), (std::vector<std::uint32_t>{1, 3, 0, 2}));
}

}  // namespace
}  // namespace qv
