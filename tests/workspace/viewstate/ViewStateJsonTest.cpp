/*
 * Pins down the JSON form of a view's state: which members are written and in what order, what the
 * reader fills in or corrects, and the messages it gives for faults. Descriptors go to text
 * through written() and back through readAs(), which keeps either the descriptor or the message.
 * The kind of view is not part of the JSON, so it travels beside the text and decides how that is
 * read. Metrics views also need an installed definition reader, which the fixture sets before each
 * of its tests and removes afterwards.
 */
#include "workspace/viewstate/ViewStateJson.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "support/protocol/ParsedJson.h"
#include "workspace/viewstate/MetricReaderFixture.h"
#include "workspace/viewstate/ViewStateTexts.h"

namespace qv {
namespace {

using test::parsedJson;

std::u16string written(const ViewTransferDescriptor& descriptor) {
  std::u16string out;
  writeViewStateJson(out, descriptor);
  return out;
}

struct ReadOutcome {
  bool ok = false;
  std::u16string message;
  ViewTransferDescriptor descriptor;
};

// The kind is set first because the reader takes it from the descriptor passed in. On success the
// filled descriptor replaces this one; on a refusal the message is kept.
ReadOutcome readAs(ViewKind kind, std::u16string_view text) {
  ReadOutcome outcome;
  outcome.descriptor.kind = kind;
  auto read = readViewStateJson(parsedJson(text), outcome.descriptor);
  outcome.ok = read.hasValue();
  if (read)
    outcome.descriptor = std::move(*read);
  else
    outcome.message = read.problem();
  return outcome;
}

ViewTransferDescriptor readBack(const ViewTransferDescriptor& descriptor) {
  const ReadOutcome outcome = readAs(descriptor.kind, written(descriptor));
  EXPECT_TRUE(outcome.ok) << toUtf8(written(descriptor)) << ": " << toUtf8(outcome.message);
  return outcome.descriptor;
}

// The fixture's reader is what lets metrics views be read here; a definition needs no more than a
// "counter" text.
class ViewStateJsonTest : public test::MetricReaderFixture {};

TEST_F(ViewStateJsonTest, FileViewWritesItsMembersInOrder) {
  ViewTransferDescriptor live;
  // With only a path set, optional members such as format, refresh, find and the identity are left
  // out, while plain flags and positions are written even at their defaults. The quotes in the
  // path must come out escaped.
  live.file.path = u"/var/log/a \"b\".log";
  EXPECT_EQ(
      toUtf8(written(live)),
      R"({"path":"/var/log/a \"b\".log","paused":false,"wrap":false,"size":0,"caret":0,"anchor":0,"top":0,"hScroll":0})");

  ViewTransferDescriptor full;
  FileViewState& file = full.file;
  file.path = u"/logs/app.log";
  file.format = u"builtin:syslog";
  file.encoding = 2;
  // An interval of 0 is written as "poll:5s" and so comes back as 5000 ms. It is the one value
  // here that does not survive the round trip unchanged.
  file.refresh = PollMode{RefreshKind::Poll, 0};
  file.paused = true;
  // The 16 bytes become 32 lowercase hex digits in array order, from ab to ff, with a leading zero
  // for small values. The volume is a member of its own.
  file.identity = FileIdentity{7, {0xab, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xff}};
  file.size = 100;
  file.caret = 100;
  file.anchor = 90;
  file.top = 50;
  file.hScroll = 3;
  file.time = TimePosition{3, -5};
  file.find.text = u"x\ty";
  file.find.regex = true;
  file.series = 2;
  file.seriesPattern = u"app-{date}.log";
  // A set value of 0 differs from no value: it is written, while the untouched descriptor above
  // has no seriesHistory in its text.
  file.seriesHistory = 0;
  file.seriesFollowing = true;
  file.seriesManaged = true;
  file.pinnedGeneration = true;
  EXPECT_EQ(toUtf8(written(full)),
            R"({"path":"/logs/app.log","format":"builtin:syslog","encoding":"utf-16le","refresh":"poll:5s",)"
            R"("paused":true,"wrap":false,"volume":7,"fileId":"ab0102030405060708090a0b0c0d0eff","size":100,)"
            R"("caret":100,"anchor":90,"top":50,"hScroll":3,"timeKind":"timeOfDay","time":-5,)"
            R"("find":{"text":"x\ty","regex":true,"matchCase":false,"wrap":true,"structured":false},)"
            R"("series":"off","seriesPattern":"app-{date}.log","seriesHistory":0,"seriesFollowing":true,)"
            R"("seriesManaged":true,"pinnedGeneration":true})");
  ViewTransferDescriptor expected = full;
  expected.file.refresh = PollMode{RefreshKind::Poll, 5000};  // an interval of 0 is taken as 5 s
  EXPECT_EQ(readBack(full), expected);
}

TEST_F(ViewStateJsonTest, EveryKindRoundTrips) {
  ViewTransferDescriptor events;
  events.kind = ViewKind::EventLog;
  events.events.source = u"eventlog://localhost/Application";
  events.events.history = EventHistory{2, 50, -7};
  events.events.filter =
      EventFilter{4, {u"Service Control Manager", u"Disk"}, u"1-5,7", u"fail", u"*[System]"};
  // Monitoring is on by default, so only the value false can show that the member really passes
  // through the text.
  events.events.monitor = false;
  events.events.paused = true;
  events.events.selectedRecord = 42;
  EXPECT_EQ(readBack(events), events);

  ViewTransferDescriptor metrics;
  metrics.kind = ViewKind::Metrics;
  MetricsViewState& m = metrics.metrics;
  m.name = u"CPU";
  m.metrics = {test::testMetric(u"cpu"), test::testMetric(u"disk")};
  m.intervalMs = 2000;
  // The styles stand in another order than the metrics, and the one for cpu has neither colour nor
  // name; both facts must survive.
  m.styles = MetricStyles{{{u"disk", 0x00FF7F, u"Disk busy"}, {u"cpu", std::nullopt, u""}}, true};
  m.origin = MetricsOrigin{u"system", true, {test::testMetric(u"cpu")}, {}};
  m.live = false;
  m.end = 123;
  m.span = 600;
  m.cursor = -4;
  m.range = std::pair<std::int64_t, std::int64_t>(5, 9);
  m.selected = 1;
  m.fit = true;
  m.hidden = {u"cpu"};
  // The leading zeros of the colour must be kept: 0x00FF7F gives six digits, not FF7F.
  EXPECT_NE(written(metrics).find(u"\"color\":\"#00FF7F\""), std::u16string::npos);
  EXPECT_EQ(readBack(metrics), metrics);
}

TEST_F(ViewStateJsonTest, StylesOfMetricsNotListedAreNotWritten) {
  ViewTransferDescriptor metrics;
  metrics.kind = ViewKind::Metrics;
  metrics.metrics.name = u"n";
  metrics.metrics.metrics = {test::testMetric(u"cpu")};
  // "gone" is no metric of the view and is dropped, since the reader refuses a style of an
  // unlisted metric. Of the two styles for cpu the first wins, so the colour is 2, written as
  // #000002, and 3 is lost.
  metrics.metrics.styles.styles = {{u"gone", 1, u""}, {u"cpu", 2, u""}, {u"cpu", 3, u""}};
  EXPECT_EQ(
      toUtf8(written(metrics)),
      R"({"name":"n","intervalMs":1000,"metrics":[{"counter":"cpu"}],"styles":[{"metric":"cpu","color":"#000002"}],)"
      R"("live":true,"end":0,"span":3000000000,"fit":false})");
}

TEST_F(ViewStateJsonTest, ReaderDefaultsAndCorrections) {
  // A bare "poll" gets an interval of 5000 ms, whereas "poll:3s" is a fault in the test below and
  // is not rounded to something near.
  const ReadOutcome poll =
      readAs(ViewKind::File, uR"({"path":"/a","refresh":"poll","series":"auto","volume":5})");
  ASSERT_TRUE(poll.ok) << toUtf8(poll.message);
  EXPECT_EQ(poll.descriptor.file.refresh, (PollMode{RefreshKind::Poll, 5000}));
  EXPECT_EQ(toUtf8(written(poll.descriptor)).find("\"series\""), std::string::npos)
      << "auto is never written";
  EXPECT_FALSE(poll.descriptor.file.identity) << "a volume without a fileId is ignored";
  EXPECT_FALSE(poll.descriptor.file.seriesHistory);

  const ReadOutcome find = readAs(ViewKind::File, uR"({"path":"/a","find":{"text":"x"}})");
  ASSERT_TRUE(find.ok);
  EXPECT_TRUE(find.descriptor.file.find.wrap);

  // Positions may equal the size, as at the end of a file; those beyond it are refused, such as
  // caret 5 with size 4.
  const ReadOutcome atSize =
      readAs(ViewKind::File, uR"({"path":"/a","size":10,"caret":10,"anchor":10,"top":10})");
  EXPECT_TRUE(atSize.ok);

  const ReadOutcome encoding = readAs(ViewKind::File, uR"({"path":"/a","encoding":"CP1252"})");
  ASSERT_TRUE(encoding.ok);
  EXPECT_EQ(encoding.descriptor.file.encoding, std::optional<std::uint8_t>(7));

  // The largest 64-bit number is valid input but is read as no selected record. Members left out
  // get their defaults: monitoring on and a count of 1000.
  const ReadOutcome events =
      readAs(ViewKind::EventLog,
             uR"({"source":"evtx:///tmp/a.evtx","history":"all","selectedRecord":18446744073709551615})");
  ASSERT_TRUE(events.ok) << toUtf8(events.message);
  EXPECT_FALSE(events.descriptor.events.selectedRecord);
  EXPECT_TRUE(events.descriptor.events.monitor);
  EXPECT_EQ(events.descriptor.events.history.count, 1000u);

  // An interval that is too short is raised, here from 50 to 100, while one that is too long is
  // refused. The origin may have an empty metrics list; for the view itself that is a fault.
  const ReadOutcome metrics =
      readAs(ViewKind::Metrics,
             uR"({"name":"n","intervalMs":50,"metrics":[{"counter":"c"}],"origin":{"id":"o","metrics":[]}})");
  ASSERT_TRUE(metrics.ok) << toUtf8(metrics.message);
  EXPECT_EQ(metrics.descriptor.metrics.intervalMs, 100);
  EXPECT_EQ(metrics.descriptor.metrics.span, MetricsViewState::kDefaultSpan);

  // A kind outside the known ones is let through without a fault, even when the JSON is an array
  // and not an object.
  ViewTransferDescriptor unknown;
  unknown.kind = static_cast<ViewKind>(9);
  EXPECT_TRUE(readViewStateJson(parsedJson(u"[1]"), unknown));
}

TEST_F(ViewStateJsonTest, FaultsGiveTheirMessages) {
  struct Case {
    ViewKind kind;
    std::u16string_view json;
    std::string message;
  };
  const Case cases[] = {
      {ViewKind::File, u"[]", "file: an object expected"},
      {ViewKind::File, uR"({"path":"/a","extra":1})", "file: unknown member \"extra\""},
      {ViewKind::File, uR"({"path":"/a","path":"/b"})", "file: \"path\" appears twice"},
      {ViewKind::File, uR"({"wrap":true})", "file: no \"path\""},
      {ViewKind::File, uR"({"path":""})", "file: \"path\" must be text of up to 32767 characters"},
      {ViewKind::File, uR"({"path":"/a","fileId":"AB0102030405060708090A0B0C0D0EFF"})",
       "file: \"fileId\" must be 32 hex digits"},
      {ViewKind::File, uR"({"path":"/a","fileId":"ab"})", "file: \"fileId\" must be 32 hex digits"},
      {ViewKind::File, uR"({"path":"/a","size":4,"caret":5})", "file: a position beyond the size it was"},
      {ViewKind::File, uR"({"path":"/a","refresh":"poll:3s"})", "file: an unknown refresh mode"},
      {ViewKind::File, uR"({"path":"/a","series":"On"})", "file: an unknown series mode"},
      {ViewKind::File, uR"({"path":"/a","seriesHistory":51})",
       "file: \"seriesHistory\" must be a whole number up to 50"},
      {ViewKind::File, uR"({"path":"/a","size":1.0})",
       "file: \"size\" must be a whole number up to 18446744073709551615"},
      {ViewKind::File, uR"({"path":"/a","size":1e3})",
       "file: \"size\" must be a whole number up to 18446744073709551615"},
      {ViewKind::File, uR"({"path":"/a","paused":null})", "file: \"paused\" must be true or false"},
      {ViewKind::File, uR"({"path":"/a\u0000"})", "file: a control character"},
      {ViewKind::File, uR"({"path":"/a","format":"x\u0001"})", "file: a control character"},
      {ViewKind::File, uR"({"path":"/a","encoding":"latin9"})", "file: an unknown encoding"},
      {ViewKind::File, uR"({"path":"/a","timeKind":"utc"})", "file: an unknown timeKind"},
      {ViewKind::File, uR"({"path":"/a","time":"5"})", "file: \"time\" must be a whole number"},
      {ViewKind::File, uR"({"path":"/a","find":[]})", "file: \"find\" must be an object"},
      {ViewKind::File, uR"({"path":"/a","find":{"regex":true}})", "find: no \"text\""},
      {ViewKind::File, uR"({"path":"/a","find":{"text":"x","case":true}})", "find: unknown member \"case\""},
      {ViewKind::EventLog, uR"({"source":"nowhere","history":"all"})", "events: not an event source"},
      {ViewKind::EventLog, uR"({"source":"evtx:///a.evtx","history":"Last"})", "events: an unknown history"},
      {ViewKind::EventLog, uR"({"source":"evtx:///a.evtx","history":"all","providers":[""]})",
       "events: a bad provider name"},
      {ViewKind::EventLog, uR"({"source":"evtx:///a.evtx","history":"all","count":4294967296})",
       "events: \"count\" must be a whole number up to 4294967295"},
      {ViewKind::Metrics, uR"({"name":"n","metrics":[]})", "metrics: no metrics"},
      {ViewKind::Metrics, uR"({"name":"n"})", "metrics: no \"metrics\" list"},
      {ViewKind::Metrics, uR"({"name":"n","intervalMs":3600001,"metrics":[{"counter":"c"}]})",
       "metrics: \"intervalMs\" must be a whole number up to 3600000"},
      {ViewKind::Metrics, uR"({"name":"n","metrics":[{"counter":"c"},{"counter":"c"}]})",
       "metrics: a metric listed twice"},
      {ViewKind::Metrics, uR"({"name":"n","metrics":[{}]})", "metrics: metric: no \"counter\""},
      {ViewKind::Metrics, uR"({"name":"n","metrics":[{"counter":"c"}],"styles":[{"metric":"d"}]})",
       "metrics: a style of a metric that is not there"},
      {ViewKind::Metrics,
       uR"({"name":"n","metrics":[{"counter":"c"}],"styles":[{"metric":"c","color":"red"}]})",
       "metrics: \"red\" is not a colour (#RRGGBB)"},
      {ViewKind::Metrics, uR"({"name":"n","metrics":[{"counter":"c"}],"hidden":[1]})",
       "metrics: a hidden series that is not a metric of the view"},
      {ViewKind::Metrics, uR"({"name":"n","metrics":[{"counter":"c"}],"hidden":["d"]})",
       "metrics: a hidden series that is not a metric of the view"},
      {ViewKind::Metrics, uR"({"name":"n","metrics":[{"counter":"c"}],"span":0})", "metrics: a bad span"},
      {ViewKind::Metrics, uR"({"name":"n","metrics":[{"counter":"c"}],"rangeFrom":1})",
       "metrics: a range needs both ends"},
      {ViewKind::Metrics, uR"({"name":"n","metrics":[{"counter":"c"}],"rangeFrom":2,"rangeTo":1})",
       "metrics: a range that ends before it starts"},
      {ViewKind::Metrics, uR"({"name":"n","metrics":[{"counter":"c"}],"selected":1})",
       "metrics: \"selected\" must be a whole number up to 0"},
      {ViewKind::Metrics, uR"({"name":"n","metrics":[{"counter":"c"}],"origin":{"id":"o"}})",
       "origin: no \"metrics\" list"},
      {ViewKind::Metrics,
       uR"({"name":"n","metrics":[{"counter":"c"}],"origin":{"id":"o\u0002","metrics":[]}})",
       "origin: a bad id"},
  };
  // Messages are compared whole, so a change of wording fails here. The JSON is printed to tell
  // which case it was.
  for (const Case& c : cases) {
    const ReadOutcome outcome = readAs(c.kind, c.json);
    EXPECT_FALSE(outcome.ok) << toUtf8(c.json);
    EXPECT_EQ(toUtf8(outcome.message), c.message) << toUtf8(c.json);
  }
}

TEST(HistoryModeNamesTest, NamesReadBackExactlyAndUnknownModesAreLast) {
  // An unknown mode such as 7 is named "last", which reads back as 1. The loop from number to name
  // and back therefore stops at 3.
  const std::pair<std::uint8_t, std::u16string_view> names[] = {
      {0, u"live"}, {1, u"last"}, {2, u"since"}, {3, u"all"}, {7, u"last"}};
  for (const auto& [mode, name] : names) EXPECT_EQ(historyModeName(mode), name) << int{mode};
  for (std::uint8_t mode = 0; mode < 4; ++mode) EXPECT_EQ(parseHistoryMode(historyModeName(mode)), mode);
  // Names are matched to the letter, upper and lower case included, and an empty text is no mode.
  EXPECT_FALSE(parseHistoryMode(u"Live"));
  EXPECT_FALSE(parseHistoryMode(u""));
}

// Does without the fixture, whose SetUp would install a reader. With none installed the whole view
// is refused although its JSON is well formed; it is not opened with its metrics left out.
TEST(ViewStateJsonWithoutMetricsEngineTest, MetricsViewsAreRefusedWithAReason) {
  installMetricDefinitionReader(nullptr);  // a workspace made by an earlier test installs the engine's
  ViewTransferDescriptor descriptor;
  descriptor.kind = ViewKind::Metrics;
  const auto read = readViewStateJson(parsedJson(uR"({"name":"n","metrics":[{"counter":"c"}]})"), descriptor);
  ASSERT_FALSE(read);
  EXPECT_EQ(toUtf8(read.problem()), "metrics: metric definitions cannot be read in this build");
}

}  // namespace
}  // namespace qv
