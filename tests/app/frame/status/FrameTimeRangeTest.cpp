// The status strip's time range follows the log: lines appended to a followed log, and the new file
// after a rotation, move "TS first → last" on.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/frame/CMainFrame.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/status/CStatusStrip.h"
#include "app/status/StatusField.h"
#include "core/text/utf/Utf.h"
#include "support/window/QtWaitFor.h"

namespace qv::app {
namespace {

class FrameTimeRangeTest : public test::OpenFrameFixture {
 protected:
  // What the strip shows, as the window refreshed it by itself.
  std::u16string rangeText() {
    for (const StatusField& field : frame->statusStrip()->fields())
      if (field.id == kFieldTimeRange) return field.text;
    return {};
  }
  ::testing::AssertionResult rangeBecomes(const std::u16string& text) {
    if (test::waitForQtCondition([&] { return rangeText() == text; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the strip reads '" << toUtf8(rangeText()) << "', not '" << toUtf8(text) << "'";
  }
};

TEST_F(FrameTimeRangeTest, TheRangeGrowsWithAppendedLinesAndMovesToTheNewFileAfterARotation) {
  openLogInFrame("app.log", "2026-01-02 10:00:00 INFO start\n2026-01-02 10:00:05 INFO next\n");
  ASSERT_TRUE(rangeBecomes(u"TS 10:00:00.000 → 10:00:05.000"));

  std::ofstream(folder.path("app.log"), std::ios::binary | std::ios::app)
      << "2026-01-02 10:07:00 INFO later\n";
  EXPECT_TRUE(rangeBecomes(u"TS 10:00:00.000 → 10:07:00.000"));

  std::filesystem::rename(folder.path("app.log"), folder.path("app.log.1"));
  folder.write("app.log", "2026-01-02 11:00:00 INFO rotated\n2026-01-02 11:00:30 INFO again\n");
  EXPECT_TRUE(rangeBecomes(u"TS 11:00:00.000 → 11:00:30.000"));
}

}  // namespace
}  // namespace qv::app
