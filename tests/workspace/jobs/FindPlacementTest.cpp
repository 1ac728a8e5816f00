#include "workspace/jobs/FindPlacement.h"

#include <gtest/gtest.h>

#include <optional>

namespace qv {
namespace {

TEST(FindPlacementTest, AFindStartsAtTheCaretOnlyWhileItIsOnThePage) {
  const VisiblePage page{1'000, 5'000};
  const struct {
    std::uint64_t caret;
    std::optional<VisiblePage> page;
    std::uint64_t start;
  } cases[] = {
      {1'000, page, 1'000},      // the first visible line's start
      {4'999, page, 4'999},      // inside the last visible line
      {5'000, page, 1'000},      // just past the page: scrolled out of view
      {200, page, 1'000},        // above the page
      {9'000, page, 9'000},      // the very end of the data, though the page does not reach it
      {300, std::nullopt, 700},  // nothing could be listed: the view's top
  };
  for (const auto& c : cases) EXPECT_EQ(findStartOnPage(c.caret, c.page, 700, 9'000), c.start) << c.caret;
}

TEST(FindPlacementTest, AMatchOffThePageScrollsItAThirdOfAPageDown) {
  const struct {
    std::uint64_t matchRow;
    std::uint64_t topRow;
    std::optional<std::uint64_t> newTop;
  } cases[] = {
      {100, 100, std::nullopt},  // first row of the page
      {129, 100, std::nullopt},  // last row of the page
      {130, 100, 120},           // one below: 30 / 3 rows above it
      {99, 100, 89},
      {5, 100, 0},      // never above the first row
      {995, 100, 970},  // never below the last full page
  };
  for (const auto& c : cases) EXPECT_EQ(revealTopRow(c.matchRow, c.topRow, 30, 970), c.newTop) << c.matchRow;
}

}  // namespace
}  // namespace qv
