#include "search/sequence/TimeWindowSet.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(TimeWindowSetTest, NormalizeSortsAndMergesTouchingWindows) {
  struct Case {
    const char* name;
    std::vector<TickWindow> in;
    std::vector<TickWindow> out;
  };
  const Case kCases[] = {
      {"empty", {}, {}},
      {"sorted", {{20, 30}, {0, 5}}, {{0, 5}, {20, 30}}},
      {"touching", {{0, 5}, {6, 9}}, {{0, 9}}},
      {"a gap of one tick stays", {{0, 5}, {7, 9}}, {{0, 5}, {7, 9}}},
      {"contained", {{0, 50}, {10, 20}, {51, 60}}, {{0, 60}}},
  };
  for (const Case& c : kCases) EXPECT_EQ(TimeWindowSet::normalize(c.in), c.out) << c.name;
}

TEST(TimeWindowSetTest, TooManyWindowsCloseTheirSmallestGapsFirst) {
  std::vector<TickWindow> windows;
  // Gaps of 10 ticks, except every 1000th window, which lies 1000 ticks after the one before.
  std::int64_t at = 0;
  for (std::size_t i = 0; i < TimeWindowSet::kMaxWindows + 100; ++i) {
    at += (i % 1000 == 0) ? 1000 : 10;
    windows.push_back({at, at});
  }
  const auto merged = TimeWindowSet::normalize(windows);
  EXPECT_LE(merged.size(), TimeWindowSet::kMaxWindows);
  // The small gaps all tie, so they all close; the large ones stay.
  EXPECT_EQ(merged.size(), (TimeWindowSet::kMaxWindows + 100 + 999) / 1000);

  std::vector<TickWindow> distinct;
  at = 0;
  for (std::size_t i = 0; i < TimeWindowSet::kMaxWindows + 2; ++i) {
    at += 3 + static_cast<std::int64_t>(i);  // every gap larger than the one before
    distinct.push_back({at, at});
  }
  const auto fewer = TimeWindowSet::normalize(distinct);
  ASSERT_EQ(fewer.size(), TimeWindowSet::kMaxWindows);
  EXPECT_EQ(fewer.front(), (TickWindow{distinct[0].from, distinct[2].to})) << "the two smallest gaps closed";
}

TEST(TimeWindowSetTest, ContainsLooksUpUtcAndLocalTimes) {
  constexpr std::int64_t kHour = 36'000'000'000;
  constexpr std::int64_t kWiden = TimeWindowSet::kUnknownOffsetTicks;
  // One hour ahead until 31 hours, two hours ahead from then on; times before 0 cannot be converted.
  const UtcToLocal toLocal = [](std::int64_t utc) -> std::optional<std::int64_t> {
    if (utc < 0) return std::nullopt;
    return utc + (utc < 31 * kHour ? kHour : 2 * kHour);
  };
  const TimeWindowSet set({{30 * kHour, 32 * kHour}, {-5, 5}}, toLocal);
  EXPECT_EQ(set.utcWindows(), (std::vector<TickWindow>{{-5, 5}, {30 * kHour, 32 * kHour}}));
  // The window across the change is widened by the change of one hour; the unconverted one by 14 hours.
  EXPECT_EQ(set.localWindows(),
            (std::vector<TickWindow>{{-5 - kWiden, 5 + kWiden}, {30 * kHour, 35 * kHour}}));
  struct Case {
    RecordTime time;
    bool inside;
  };
  const Case kCases[] = {
      {{TimeKind::instant, 30 * kHour}, true},      {{TimeKind::instant, 32 * kHour}, true},
      {{TimeKind::instant, 32 * kHour + 1}, false}, {{TimeKind::instant, 6}, false},
      {{TimeKind::local, 34 * kHour}, true},        {{TimeKind::local, 35 * kHour + 1}, false},
      {{TimeKind::local, 14 * kHour}, true},        {{TimeKind::local, 15 * kHour}, false},
      {{TimeKind::timeOfDay, 30 * kHour}, false},   {{TimeKind::none, 0}, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(set.contains(c.time), c.inside) << static_cast<int>(c.time.kind) << " " << c.time.ticks;
  }
  const TimeWindowSet plain({{0, 10}}, nullptr);
  EXPECT_EQ(plain.localWindows(), plain.utcWindows());
}

// A stretch of a file meets the set when any window overlaps its span, ends included.
TEST(TimeWindowSetTest, MeetsTellsWhetherASpanTouchesAWindow) {
  const TimeWindowSet set({{10, 20}, {40, 50}}, nullptr);
  struct Case {
    TimeKind kind;
    std::int64_t from;
    std::int64_t to;
    bool meets;
  };
  const Case kCases[] = {
      {TimeKind::instant, 0, 9, false},     {TimeKind::instant, 0, 10, true},
      {TimeKind::instant, 21, 39, false},   {TimeKind::instant, 20, 39, true},
      {TimeKind::instant, 15, 45, true},    {TimeKind::instant, 0, 100, true},
      {TimeKind::instant, 51, 90, false},   {TimeKind::local, 45, 46, true},
      {TimeKind::timeOfDay, 0, 100, false}, {TimeKind::none, 0, 100, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(set.meets(c.kind, c.from, c.to), c.meets)
        << static_cast<int>(c.kind) << " " << c.from << "-" << c.to;
  }
}

}  // namespace
}  // namespace qv
