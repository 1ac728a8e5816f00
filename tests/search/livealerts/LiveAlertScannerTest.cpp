#include "search/livealerts/LiveAlertScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeText.h"
#include "documents/session/DocumentSession.h"
#include "documents/session/SessionTestSupport.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/extraction/FieldCondition.h"
#include "formats/profile/FormatContext.h"
#include "sources/file/FileIdentity.h"
#include "support/files/TempFolder.h"
#include "support/sources/MemorySource.h"

namespace qv {
namespace {

constexpr std::int64_t kScannerTestDay = 24 * kTicksPerHour;

std::string appLine(std::int64_t utcTicks, const char* message) {
  return formatIsoUtc(utcTicks) + " ERROR [main] c.e.Disk - " + message + "\n";
}

LiveAlertCondition diskFullInLastDay() {
  using Node = PredicateNode;
  return {5, Node::group({Node::relativeTimeNode(kScannerTestDay), Node::textNode(u"disk full", true)}), 0,
          1};
}

// A growing log, an alert on "disk full" in the last day: before each slice the session prepares the
// evaluator for the present moment, so a line dated a few days back no longer falls in the window the
// evaluator was built with ten days ago, and a line of now does.
TEST(LiveAlertScannerTest, RelativeTimesCountBackFromEachSliceOfAGrowingFile) {
  test::TempFolder folder;
  test::SessionHarness harness;
  const std::int64_t now = preciseNow();
  std::string old;
  for (int i = 0; i < 20; ++i) old += appLine(now - kScannerTestDay * 30 + i * kTicksPerSecond, "started");
  const std::string path = folder.write("app.log", old);
  auto session = createDocumentSession(1, utf8ToUtf16(path), {}, harness.executor(), harness.callback());
  ASSERT_TRUE(session);
  DocumentSession& doc = **session;
  ASSERT_TRUE(harness.waitForIndex(doc));
  ASSERT_TRUE(doc.format());
  ASSERT_EQ(doc.format()->kind, kFormatAppLog);

  const std::int64_t builtAt = fileTimeToLocal(now - 10 * kScannerTestDay).value();
  auto scanner = std::make_shared<LiveAlertScanner>(std::vector{diskFullInLastDay()}, doc.format(), builtAt);
  doc.setLiveAlerts(scanner);
  const std::string stale = appLine(now - 3 * kScannerTestDay, "disk full on /var");
  const std::string fresh = appLine(now, "disk full on /srv");
  const std::string other = appLine(now, "disk fine");
  std::ofstream(path, std::ios::binary | std::ios::app) << stale << fresh << other;
  doc.refresh(fileIdentityOf(doc.path()));
  ASSERT_TRUE(harness.waitFor(doc, [&] {
    std::lock_guard lock(doc.job()->mutex);
    return doc.job()->alertPosition == doc.size();
  }));

  const auto matches = scanner->takeMatches();
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].alertId, 5u);
  EXPECT_EQ(matches[0].count, 1u);
  const LiveAlertOccurrence& hit = matches[0].first;
  const std::uint64_t freshStart = old.size() + stale.size();
  EXPECT_EQ(hit.offset, freshStart + fresh.find("disk full"));
  EXPECT_EQ(hit.length, 9u);
  EXPECT_EQ(hit.documentId, 1u);
  EXPECT_EQ(hit.identity, doc.identity());
  EXPECT_NE(hit.excerpt.find(u"disk full on /srv"), std::u16string::npos);
  EXPECT_TRUE(scanner->takeMatches().empty());
}

TEST(LiveAlertScannerTest, PrepareGetsTheMomentAsLocalTime) {
  struct Recorder : DocumentAlertEvaluator {
    std::int64_t prepared = -1;
    void prepare(std::int64_t localNow) override { prepared = localNow; }
    std::optional<std::uint64_t> evaluateSlice(const DocumentJob::AlertSliceInput&) override { return {}; }
    bool commitSlice(bool) override { return false; }
  } recorder;
  const std::int64_t utc = preciseNow();
  DocumentSession::prepareEvaluator(recorder, utc);
  EXPECT_EQ(recorder.prepared, fileTimeToLocal(utc).value());
}

// Lines are evaluated once complete: not a last line without its terminator, nor one ending in "\r"
// that a "\n" may still follow; a slice that stops there answers where it stopped.
TEST(LiveAlertScannerTest, ALineIsEvaluatedOnlyOnceComplete) {
  using Node = PredicateNode;
  test::MemorySource source("a disk\nb disk\r");
  BlockCache blocks(&source, 4096, 4);
  std::atomic<bool> stop{false};
  const FileIdentity identity;
  LiveAlertScanner scanner({{3, Node::group({Node::textNode(u"disk", true)}), 0, 1}}, nullptr, 0);
  auto slice = [&](std::uint64_t from) {
    auto reached = scanner.evaluateSlice(
        {blocks, TextEncoding{}, nullptr, 1, from, source.size(), stop, 16'384, 9, identity});
    scanner.commitSlice(true);
    return reached;
  };
  EXPECT_EQ(slice(0), 7u);
  source.append("\nc dis");
  blocks.invalidate();
  EXPECT_EQ(slice(7), 15u);
  source.append("k\n");
  blocks.invalidate();
  EXPECT_EQ(slice(15), 22u);
  const auto matches = scanner.takeMatches();
  ASSERT_EQ(matches.size(), 3u);
  const std::uint64_t offsets[] = {2, 9, 17};
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(matches[i].first.offset, offsets[i]);
}

// A condition on the record's text is met again by every further line of a record that holds it: the
// record reports once. A slice the job discards (a restart meanwhile) leaves no matches behind.
TEST(LiveAlertScannerTest, ARecordReportsOnceAndADiscardedSliceKeepsNothing) {
  using Node = PredicateNode;
  // Lines over the line limit arrive as pieces that continue one record.
  test::MemorySource source(std::string(10, 'x') + "disk" + std::string(30, 'y') + "\nnext disk\n");
  BlockCache blocks(&source, 4096, 4);
  std::atomic<bool> stop{false};
  const FileIdentity identity;
  LiveAlertScanner scanner({{4, Node::group({Node::textNode(u"disk", true, TextScope::record)}), 0, 1}},
                           nullptr, 0);
  const DocumentJob::AlertSliceInput input{blocks,        TextEncoding{}, nullptr, 1, 0,
                                           source.size(), stop,           16,      9, identity};
  ASSERT_EQ(scanner.evaluateSlice(input), source.size());
  EXPECT_FALSE(scanner.commitSlice(false));
  EXPECT_TRUE(scanner.takeMatches().empty());

  LiveAlertScanner fresh({{4, Node::group({Node::textNode(u"disk", true, TextScope::record)}), 0, 1}},
                         nullptr, 0);
  ASSERT_EQ(fresh.evaluateSlice(input), source.size());
  EXPECT_TRUE(fresh.commitSlice(true));
  const auto matches = fresh.takeMatches();
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].count, 2u);  // the long record once, "next disk" once
}

// A JSON record past the framing, arriving in pieces as a writer makes it: it is counted once and never
// read as fields, and the record after it is, wherever the pieces break.
TEST(LiveAlertScannerTest, ARecordPastTheFramingIsCountedOnceAndTheNextOneMatches) {
  using Node = PredicateNode;
  FieldCondition user;
  user.field = u"user";
  user.op = FieldConditionOp::Equals;
  user.value = u"mallory";
  const auto record = [](std::size_t padding, const char* second) {
    return std::string(R"({"ts":"2026-12-30T10:00:)") + second + R"(Z","user":"mallory","msg":")" +
           std::string(padding, 'x') + "\"}\n";
  };
  const std::string head = R"({"ts":"2026-12-30T10:00:00Z","user":"alice","msg":"start"})"
                           "\n";
  const std::string huge = record(5 * 1024 * 1024, "01");
  const std::string next = record(4, "02");
  const auto format =
      std::make_shared<const FormatContext>(makeFormatContext(kFormatJsonl, utf8ToUtf16(head), {}));
  for (const std::size_t chunk : {std::size_t{65'536}, std::size_t{1'000'003}, huge.size() + next.size()}) {
    SCOPED_TRACE(chunk);
    test::MemorySource source(head);
    BlockCache blocks(&source, 65'536, 4);
    std::atomic<bool> stop{false};
    const FileIdentity identity;
    LiveAlertScanner scanner({{6, Node::group({Node::fromCondition(user)}), 0, 1}}, format, 0);
    std::uint64_t from = 0;
    const auto slices = [&] {
      for (;;) {
        const auto reached = scanner.evaluateSlice(
            {blocks, TextEncoding{}, format, 1, from, source.size(), stop, 16'384, 9, identity});
        scanner.commitSlice(true);
        if (!reached || *reached == from) return;
        from = *reached;
      }
    };
    slices();
    const std::string rest = huge + next;
    for (std::size_t at = 0; at < rest.size(); at += chunk) {
      source.append(rest.substr(at, chunk));
      blocks.invalidate();
      slices();
    }
    // The padded record is handed over once, untested, with where it begins and its whole size; the
    // next record is a match.
    std::vector<LiveAlertMatch> matches = scanner.takeMatches();
    const auto untested = std::find_if(matches.begin(), matches.end(),
                                       [](const LiveAlertMatch& match) { return match.untested; });
    ASSERT_NE(untested, matches.end());
    EXPECT_EQ(untested->alertId, 6u);
    EXPECT_EQ(untested->count, 1u);
    EXPECT_EQ(untested->first.offset, head.size());
    EXPECT_EQ(untested->first.untestedBytes, huge.size());
    matches.erase(untested);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_FALSE(matches[0].untested);
    EXPECT_EQ(matches[0].count, 1u);
    EXPECT_GE(matches[0].first.offset, head.size() + huge.size());
    EXPECT_LT(matches[0].first.offset, head.size() + huge.size() + next.size());
    EXPECT_EQ(scanner.recordsTooLargeForFields(), 1u);
  }
}

}  // namespace
}  // namespace qv
