// What AI clients are told, over the window's request socket, of a followed dated log and of yesterday's
// file of it opened in a tab of its own: the tab that follows shows the LIVE file, the other an older
// file of the same series, not its current generation.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/McpWindow.h"
#include "app/series/IFollowedSeries.h"
#include "app/series/ISeriesRecords.h"
#include "app/series/SeriesComponent.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "series/patterns/NameDigits.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// The "rotation" object of every file source of a sources answer, by the file's path.
std::map<std::u16string, JsonNode> rotationsByPath(const std::string& answer) {
  std::map<std::u16string, JsonNode> rotations;
  const JsonParseResult parsed = parseJson(utf8ToUtf16(answer), kDefaultJsonLimits);
  const JsonNode* sources = parsed.node ? JsonNode::member(*parsed.node, u"sources") : nullptr;
  if (sources == nullptr) return rotations;
  for (const JsonNode& source : sources->children) {
    const JsonNode* file = JsonNode::member(source, u"file");
    const JsonNode* rotation = file != nullptr ? JsonNode::member(*file, u"rotation") : nullptr;
    if (rotation != nullptr) rotations[JsonNode::textAt(file, {u"path"})] = *rotation;
  }
  return rotations;
}

TEST(FrameSeriesMcp, YesterdaysFileOfAFollowedLogIsToldAsAnOlderFileOfItsSeries) {
  test::McpWindow window(u"VarnekSeriesMcpTest");
  ASSERT_TRUE(window.start());
  std::unique_ptr<CMainFrame>& frame = window.frame;
  frame->settings().mcp.allowWindow = true;
  test::peerOf<IFollowedSeries>(*frame).seriesTracker()->setToday([] { return *civilDay(2026, 12, 16); });
  const std::string yesterday = window.folder.write("app-2026-12-15.log", "yesterday\n");
  const std::string today = window.folder.write("app-2026-12-16.log", "today\n");
  test::openFileInFrame(*frame, today);
  const std::uint32_t todayDocument = frame->activeView()->documentId;
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const FileSeriesTracker::Series* series = test::peerOf<IFollowedSeries>(*frame).seriesOf(todayDocument);
    return series != nullptr && series->state == FileSeriesTracker::SeriesState::Following;
  }));

  test::openFileInFrame(*frame, yesterday);
  const std::uint32_t olderDocument = frame->activeView()->documentId;
  ASSERT_NE(olderDocument, todayDocument);
  // The series takes the older file's tab in on its next pass.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const auto info = test::peerOf<ISeriesRecords>(*frame).seriesInfoForMcp(olderDocument);
    return info && info->thisFileIsPrevious;
  }));

  const mcp::ToolOutcome sources = test::callOverSocket(window.coordinator, u"sources");
  ASSERT_FALSE(sources.isError()) << toUtf8(sources.message);
  const std::map<std::u16string, JsonNode> rotations = rotationsByPath(sources.answer);
  ASSERT_EQ(rotations.count(utf8ToUtf16(today)), 1u) << sources.answer;
  ASSERT_EQ(rotations.count(utf8ToUtf16(yesterday)), 1u) << sources.answer;
  struct Expected {
    std::u16string_view key;
    std::u16string live;   // today's file
    std::u16string older;  // yesterday's
  };
  const Expected expected[] = {
      {u"mode", u"dated-series", u"dated-series"},
      {u"state", u"following", u"following"},
      {u"thisFile", u"live", u"previous"},
      {u"logicalSource", u"app-{YYYY-MM-DD}.log", u"app-{YYYY-MM-DD}.log"},
      {u"activePath", utf8ToUtf16(today), utf8ToUtf16(today)},
      {u"currentGeneration", utf8ToUtf16(today), utf8ToUtf16(today)},
      {u"thisIsCurrentGeneration", u"true", u"false"},
  };
  for (const Expected& e : expected) {
    EXPECT_EQ(JsonNode::textAt(&rotations.at(utf8ToUtf16(today)), {e.key}), e.live) << toUtf8(e.key);
    EXPECT_EQ(JsonNode::textAt(&rotations.at(utf8ToUtf16(yesterday)), {e.key}), e.older) << toUtf8(e.key);
  }
}

}  // namespace
}  // namespace qv::app
