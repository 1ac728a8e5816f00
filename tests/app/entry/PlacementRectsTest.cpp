/*
 * Checks the arithmetic that places a window: a default rectangle, clamping to a work area,
 * scaling between dpi values, and the choice whether a saved placement is used. Rectangles are
 * left, top, right, bottom, so a width is right minus left. savedPlacement builds on the same
 * clamping, which the last test shows with two monitors.
 */
#include "app/entry/PlacementRects.h"

#include <gtest/gtest.h>

namespace qv::app {
namespace {

// The work area is 40 px shorter than the monitor, so a result taken from the wrong one of the two
// shows in the bottom edge.
constexpr ScreenRect kWork{0, 0, 1920, 1040};
constexpr MonitorArea kMonitor{{0, 0, 1920, 1080}, kWork};

std::string rectText(const ScreenRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST(PlacementRectsTest, AWindowWithoutASavedPlacementTakesThreeQuartersOfTheWorkAreaCentred) {
  // Three quarters of 1920 x 1040 is 1440 x 780; half of what remains gives the corner, 240 and
  // 130.
  EXPECT_EQ(defaultWindowRect(ScreenRect{0, 0, 1920, 1040}), (ScreenRect{240, 130, 1680, 910}));
  EXPECT_EQ(defaultWindowRect(ScreenRect{1920, 40, 3200, 1064}), (ScreenRect{2080, 168, 3040, 936}));
  // A tiny work area still gives the smallest usable window.
  EXPECT_EQ(defaultWindowRect(ScreenRect{0, 0, 100, 100}), (ScreenRect{-50, -25, 150, 125}));
}

TEST(PlacementRectsTest, ClampKeepsWhatIsReachableAndMovesTheRest) {
  struct Case {
    ScreenRect rect;
    ScreenRect expected;
  };
  // The second case shows 220 of its 800 px and moves to left = 1920 - 800 = 1120; the third shows
  // 520 of 600 px and stays.
  const Case cases[] = {
      {{100, 100, 900, 700}, {100, 100, 900, 700}},         // inside
      {{1700, 100, 2500, 700}, {1120, 100, 1920, 700}},     // mostly off the right edge
      {{1400, 100, 2000, 700}, {1400, 100, 2000, 700}},     // mostly shown, title strip over 100 px
      {{-700, 100, 100, 700}, {0, 100, 800, 700}},          // mostly off the left edge
      {{100, -20, 900, 580}, {100, -20, 900, 580}},         // title strip partly above, 12 px still shown
      {{100, -40, 900, 560}, {100, 0, 900, 600}},           // title strip entirely above the work area
      {{0, 0, 3000, 2000}, {0, 0, 1920, 1040}},             // larger than the work area
      {{5000, 5000, 5800, 5600}, {1120, 440, 1920, 1040}},  // entirely elsewhere
      {{100, 100, 100, 700}, {100, 100, 100, 700}},         // no width: moved into place, size kept
  };
  for (const Case& c : cases)
    EXPECT_EQ(rectText(clampToWorkArea(c.rect, kWork)), rectText(c.expected)) << rectText(c.rect);
}

TEST(PlacementRectsTest, ScalingRoundsTheSizeAndKeepsTheCorner) {
  struct Case {
    ScreenRect rect;
    std::uint32_t from;
    std::uint32_t to;
    ScreenRect expected;
  };
  // The size is scaled and added to the unchanged corner: 800 x 1.5 = 1200, so right is 10 + 1200
  // = 1210. A dpi of 0 on either side leaves the rectangle alone.
  const Case cases[] = {
      {{10, 20, 810, 620}, 96, 144, {10, 20, 1210, 920}},
      {{10, 20, 811, 621}, 96, 144, {10, 20, 1212, 922}},  // 801 x 1.5 = 1201.5 rounds up
      {{0, 0, 1200, 900}, 144, 96, {0, 0, 800, 600}},
      {{0, 0, 800, 600}, 96, 96, {0, 0, 800, 600}},
      {{0, 0, 800, 600}, 0, 144, {0, 0, 800, 600}},
      {{0, 0, 800, 600}, 96, 0, {0, 0, 800, 600}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rectText(scaleRectForDpi(c.rect, c.from, c.to)), rectText(c.expected))
        << c.from << "->" << c.to;
}

TEST(PlacementRectsTest, OnlyAUsableSavedPlacementIsTaken) {
  Settings settings;
  settings.window.placement = WindowPlacement{100, 100, 900, 700, true, 96, true};
  SavedPlacement used = savedPlacement(settings, {kMonitor});
  ASSERT_TRUE(used.valid);
  EXPECT_TRUE(used.maximized);
  EXPECT_EQ(rectText(used.rect), "100,100,900,700");

  struct Case {
    WindowPlacement placement;
    bool restoreWindow;
    const char* why;
  };
  const Case refused[] = {
      {{100, 100, 299, 500, false, 96, true}, true, "199 wide"},
      {{100, 100, 900, 249, false, 96, true}, true, "149 high"},
      {{4000, 100, 4800, 700, false, 96, true}, true, "on a monitor that is gone"},
      {{100, 100, 900, 700, false, 96, false}, true, "never saved"},
      {{100, 100, 900, 700, false, 96, true}, false, "restoreWindow off"},
  };
  for (const Case& c : refused) {
    settings.window.placement = c.placement;
    // Set in each round, because the rounds share one Settings object.
    settings.general.restoreWindow = c.restoreWindow;
    EXPECT_FALSE(savedPlacement(settings, {kMonitor}).valid) << c.why;
  }
}

TEST(PlacementRectsTest, APlacementHalfOffScreenIsClampedToTheMonitorItOverlapsMost) {
  const MonitorArea right{{1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}};
  Settings settings;
  // The window spans x 3500 to 4300, so 340 of its 800 px lie on the right monitor and none on the
  // first. Clamping keeps the width: 3840 - 800 = 3040.
  settings.window.placement = WindowPlacement{3500, 100, 4300, 700, false, 96, true};
  const SavedPlacement used = savedPlacement(settings, {kMonitor, right});
  ASSERT_TRUE(used.valid);
  EXPECT_EQ(rectText(used.rect), "3040,100,3840,700");
}

}  // namespace
}  // namespace qv::app
