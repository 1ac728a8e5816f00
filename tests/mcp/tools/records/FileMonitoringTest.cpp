// How a file source tells an AI client that the window keeps it live and follows its rotation.

#include "core/settings/records/RefreshMode.h"
#include "mcp/tools/records/RecordToolCalls.h"

namespace qv::mcp::detail {
namespace {

using FileMonitoring = test::RecordToolCalls;

// Each row sets a refresh mode and a probe result, then reads the answer back through the source
// list, so the mode, the probe and the location are judged together, as a client sees them.
TEST_F(FileMonitoring, TheEffectiveRefreshFollowsTheModeTheProbeAndTheLocation) {
  const std::uint32_t file = openFile("a.log", "one\n").documentId;
  FileWatchProbe probe;
  // The lambda holds the probe by reference and returns a copy, so a later assignment to it shows
  // in the next tool call without installing the callback again.
  environment_.fileProbe = [&probe](std::uint32_t) { return std::optional<FileWatchProbe>(probe); };
  // Asks the tool afresh on each use, so an answer never carries over from an earlier row. The
  // file opened above is the only source the test opens, hence the first entry.
  const auto monitoring = [this](std::string_view member) {
    const JsonNode listed = answer("varnek_list_sources", "{}");
    return text(JsonNode::find(&listed, u"sources")->children.at(0),
                {u"file", u"monitoring", utf8ToUtf16(member)});
  };

  struct Case {
    RefreshKind mode;
    bool polls;
    bool notifications;
    ProbeLocation location;
    const char16_t* effective;
  };
  // The order matters at the end: the checks after the loop read the state the last row leaves
  // behind.
  const Case cases[] = {
      {RefreshKind::Auto, false, true, ProbeLocation::local, u"live"},
      {RefreshKind::Auto, true, true, ProbeLocation::network, u"auto"},
      {RefreshKind::Auto, true, false, ProbeLocation::local, u"auto"},
      {RefreshKind::Poll, true, true, ProbeLocation::local, u"poll"},
      {RefreshKind::Event, true, true, ProbeLocation::local, u"live"},
      // In event mode with neither notifications nor looks, nothing refreshes the file.
      {RefreshKind::Event, false, false, ProbeLocation::unknown, u"none"},
  };
  for (const Case& c : cases) {
    // Only poll mode is given an interval of its own, 2000; the other modes pass 0.
    workspace_->setRefreshMode(file, RefreshMode{c.mode, c.mode == RefreshKind::Poll ? 2000 : 0});
    // The fourth value is true only when the row has neither looks nor notifications, as in the
    // last row: its interval is 0 and that value is true.
    probe = FileWatchProbe{c.polls,    c.polls ? 2000u : 0u,   c.notifications, !c.polls && !c.notifications,
                           c.location, ProbeConnection::online};
    EXPECT_EQ(monitoring("effective"), c.effective) << static_cast<int>(c.mode) << c.polls << c.notifications;
  }
  // Still the last row: event mode, no looks, no notifications. An interval of 0 comes out as
  // empty text, not as "0".
  EXPECT_EQ(monitoring("refresh"), u"event");
  EXPECT_EQ(monitoring("checkIntervalMs"), u"");
  EXPECT_EQ(monitoring("notifications"), u"false");
  EXPECT_EQ(monitoring("location"), u"unknown");

  probe.connection = ProbeConnection::reconnecting;
  probe.polls = true;
  probe.checkIntervalMs = 5000;
  EXPECT_EQ(monitoring("connection"), u"reconnecting");
  EXPECT_EQ(monitoring("checkIntervalMs"), u"5000");
}

TEST_F(FileMonitoring, RotationTellsTheSeriesOfADatedLogAndTheHistoryOfANumberedOne) {
  openFile("app-2026-03-01.log", "one\n");
  InvestigationEnvironment::SeriesInfo info;
  info.historyKind = u"dated";
  info.state = u"following";
  info.following = true;
  info.seriesMode = u"auto";
  info.pattern = u"app-{date}.log";
  info.activePath = u"/logs/app-2026-03-02.log";
  info.thisFileIsPrevious = true;
  info.lastSwitch = 134'000'000'000'000'000;
  info.followsRotation = true;
  info.logicalSource = u"/logs/app-{date}.log";
  info.depth = 2;
  info.generationsKnown = 3;
  info.previousGenerations = {u"/logs/app-2026-02-28.log"};
  // Captured by reference as well, so changing one field of the info below is enough to change the
  // next answer.
  environment_.seriesInfo = [&info](std::uint32_t) {
    return std::optional<InvestigationEnvironment::SeriesInfo>(info);
  };
  // Returns a copy of the node because the parsed list it points into ends with the lambda.
  const auto rotation = [this] {
    const JsonNode listed = answer("varnek_list_sources", "{}");
    return *JsonNode::find(JsonNode::find(&JsonNode::find(&listed, u"sources")->children.at(0), u"file"),
                           u"rotation");
  };
  JsonNode dated = rotation();
  EXPECT_EQ(text(dated, {u"mode"}), u"dated-series");
  EXPECT_EQ(text(dated, {u"thisFile"}), u"previous");
  EXPECT_EQ(text(dated, {u"pattern"}), u"app-{date}.log");
  EXPECT_EQ(text(dated, {u"logicalSource"}), u"/logs/app-{date}.log");
  EXPECT_EQ(text(dated, {u"history", u"generationsKnown"}), u"3");
  EXPECT_EQ(JsonNode::find(JsonNode::find(&dated, u"history"), u"previousGenerations")->children.size(), 1u);
  EXPECT_FALSE(text(dated, {u"lastSwitch"}).empty());
  EXPECT_EQ(JsonNode::find(&dated, u"newerPath"), nullptr);

  // Only the kind of history changes. The pattern is still filled in, yet it must be left out,
  // since it belongs to a dated series.
  info.historyKind = u"numbered";
  const JsonNode numbered = rotation();
  EXPECT_EQ(text(numbered, {u"mode"}), u"same-name");
  EXPECT_EQ(text(numbered, {u"followsRotation"}), u"true");
  EXPECT_EQ(JsonNode::find(&numbered, u"pattern"), nullptr);

  // With no callback at all the file still gets a rotation block, with the mode of a plain file
  // and without a history.
  environment_.seriesInfo = nullptr;
  const JsonNode plain = rotation();
  EXPECT_EQ(text(plain, {u"mode"}), u"same-name");
  EXPECT_EQ(JsonNode::find(&plain, u"history"), nullptr);
}

}  // namespace
}  // namespace qv::mcp::detail
