#include "mcp/tools/search/AiSearchHitGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/profile/FormatContext.h"
#include "search/definition/PredicateNode.h"
#include "search/eventscan/EventScan.h"
#include "search/eventscan/EventTabFixture.h"
#include "search/filescan/FileScan.h"
#include "search/matchers/TextMatcher.h"
#include "search/refine/RefineScan.h"
#include "search/service/SearchService.h"
#include "search/service/SearchSession.h"
#include "support/sources/MemorySource.h"

namespace qv::mcp::detail {
namespace {

// Values that stand on lines of their own inside records of several lines: a key file's body, a YAML
// block scalar's lines and a value on the line after its name.
constexpr std::string_view kPemBody = "QW1X8ZJ3QW5X7ZJ9QW1X3ZJ5QW7X9ZJ1";
constexpr std::string_view kYamlValue = "W1X8Q5ZJ2W4X6Q8Z";
constexpr std::string_view kNextLineValue = "Z1W8X3QJ7Z5W2X9Q";

std::string recordsLog() {
  return "2026-01-01 10:00:00 INFO n=1 key material\n"
         "-----BEGIN RSA PRIVATE KEY-----\n" +
         std::string(kPemBody) +
         "\n"
         "-----END RSA PRIVATE KEY-----\n"
         "2026-01-01 10:00:01 INFO n=2 db:\n"
         "  password: |\n"
         "    " +
         std::string(kYamlValue) +
         "\n"
         "  host: dbhost\n"
         "2026-01-01 10:00:02 INFO n=3 Exception in check(password=\n"
         "    " +
         std::string(kNextLineValue) +
         ") at A.java:3\n"
         "2026-01-01 10:00:03 INFO last line\n";
}

enum class Way { simple, predicate, recordScope };

// The matches of a case-sensitive search for `text` over the log, as an AI client's search counts them
// (`guarded`) or as the window's own does.
std::uint64_t matches(const std::string& log, std::u16string text, Way way, bool guarded) {
  auto format = std::make_shared<FormatContext>(
      makeFormatContext(kFormatAppLog, utf8ToUtf16(log), FormatContextOptions{}));
  scan::ScanContext context;
  context.resultAllowance = 1000;
  if (guarded) context.hitGuard = searchHitGuardFor(InvestigationEnvironment{});
  if (way == Way::simple) {
    context.query.text = text;
    context.query.matchCase = true;
    context.matcher = std::move(*makeTextMatcher(context.query));
  } else {
    const PredicateNode node = PredicateNode::textNode(
        std::move(text), true, way == Way::recordScope ? TextScope::record : TextScope::line);
    context.predicate = std::make_shared<CompiledPredicate>(std::move(*CompiledPredicate::compile(node)));
  }
  scan::FileScan scan(std::make_unique<test::MemorySource>(log), {}, log.size(), 65'536, format, nullptr, 1,
                      0, u"app.log");
  scan.setSliceThreads(1);
  SearchSession session;
  session.maxStored = 1000;
  for (int steps = 0; steps < 10'000; ++steps) {
    const scan::ScanOutcome outcome = scan.step(context);
    session.mergeStep(context);
    if (outcome != scan::ScanOutcome::more && outcome != scan::ScanOutcome::wait) break;
  }
  return session.totals.counters[scan::Counter::matches];
}

// The same counted by a refine of hits on the values' own lines, each with its record's start.
std::uint64_t refinedMatches(const std::string& log, std::u16string text, bool guarded) {
  std::vector<scan::Stored> parent;
  for (const std::string_view value : {kPemBody, kYamlValue, kNextLineValue}) {
    scan::Stored hit;
    hit.source = 0;
    hit.lineStart = log.rfind('\n', log.find(value)) + 1;
    hit.recordStart = log.rfind("\n2026-", hit.lineStart) + 1;
    hit.begin = hit.lineStart;
    hit.end = hit.lineStart + 1;
    parent.push_back(hit);
  }
  std::vector<scan::RefineSource> sources(1);
  sources[0].documentId = 7;
  sources[0].name = u"app.log";
  sources[0].bound = std::make_unique<scan::RefineReader>();
  sources[0].bound->source = std::make_unique<test::MemorySource>(log);
  sources[0].bound->dataEnd = log.size();
  sources[0].bound->format = std::make_shared<FormatContext>(
      makeFormatContext(kFormatAppLog, utf8ToUtf16(log), FormatContextOptions{}));
  scan::RefineScan refine(std::move(parent), std::move(sources), nullptr);
  scan::ScanContext context;
  context.resultAllowance = 1000;
  if (guarded) context.hitGuard = searchHitGuardFor(InvestigationEnvironment{});
  context.query.text = std::move(text);
  context.query.matchCase = true;
  context.matcher = std::move(*makeTextMatcher(context.query));
  SearchSession session;
  session.maxStored = 1000;
  for (int steps = 0; steps < 1000; ++steps) {
    const scan::ScanOutcome outcome = refine.step(context);
    session.mergeStep(context);
    if (outcome != scan::ScanOutcome::more && outcome != scan::ScanOutcome::wait) break;
  }
  return session.totals.counters[scan::Counter::matches];
}

// An event's message holding a password, searched for one text or by a predicate of two conditions (the
// way an AI client's full predicate reaches an event tab).
constexpr std::u16string_view kEventSecret = u"Q7W2X9ZJ4Q1W8X3Z";

std::uint64_t eventMatches(std::u16string text, Way way, bool guarded) {
  auto tab = makeEventTab({tabEvent(0, 4624, u"logon by admin with password=" + std::u16string(kEventSecret)),
                           tabEvent(1, 7036, u"service started")});
  scan::ScanContext context;
  context.resultAllowance = 1000;
  if (guarded) context.hitGuard = searchHitGuardFor(InvestigationEnvironment{});
  if (way == Way::simple) {
    context.query.text = std::move(text);
    context.query.matchCase = true;
    context.matcher = std::move(*makeTextMatcher(context.query));
  } else {
    const PredicateNode node = PredicateNode::group(
        {PredicateNode::textNode(std::move(text), true), PredicateNode::textNode(u"admin", true)});
    context.predicate = std::make_shared<CompiledPredicate>(std::move(*CompiledPredicate::compile(node)));
  }
  scan::EventScan scan(tab, tab->generation.load(), {}, 0, 0, 1, u"Security");
  scan.setMatchAll(SearchService::matchAll());
  for (int steps = 0; steps < 1000; ++steps) {
    const scan::ScanOutcome outcome = scan.step(context);
    if (outcome != scan::ScanOutcome::more) break;
  }
  return context.counters[scan::Counter::matches];
}

TEST(AiSearchHitGuardTest, CountsTellNoCharacterOfAValueOnALineOfItsOwn) {
  ASSERT_TRUE(searchHitGuardFor(InvestigationEnvironment{}));
  const std::string log = recordsLog();
  for (const std::string_view value : {kPemBody, kYamlValue, kNextLineValue}) {
    const std::u16string known = utf8ToUtf16(value.substr(0, 4));
    const std::u16string right = known + static_cast<char16_t>(value[4]);
    const std::u16string wrong = known + u'~';
    for (const Way way : {Way::simple, Way::predicate, Way::recordScope}) {
      const std::string label = std::string(value) + " way " + std::to_string(static_cast<int>(way));
      // The window's own search finds the value: the fixture holds what the guard must hide.
      EXPECT_EQ(matches(log, right, way, false), 1u) << label;
      EXPECT_EQ(matches(log, right, way, true), matches(log, wrong, way, true)) << label;
    }
    EXPECT_EQ(refinedMatches(log, right, false), 1u) << value;
    EXPECT_EQ(refinedMatches(log, right, true), refinedMatches(log, wrong, true)) << value;
  }
}

TEST(AiSearchHitGuardTest, EventCountsTellNoCharacterOfAMaskedValue) {
  const std::u16string known = u"password=" + std::u16string(kEventSecret.substr(0, 4));
  const std::u16string right = known + kEventSecret[4];
  for (const Way way : {Way::simple, Way::predicate}) {
    const int label = static_cast<int>(way);
    EXPECT_EQ(eventMatches(right, way, false), 1u) << label;
    EXPECT_EQ(eventMatches(right, way, true), eventMatches(known + u'~', way, true)) << label;
    // What the client sees of the event still counts.
    EXPECT_EQ(eventMatches(u"logon by", way, true), 1u) << label;
  }
}

TEST(AiSearchHitGuardTest, WhatIsNotMaskedInSuchRecordsStillCounts) {
  const std::string log = recordsLog();
  for (const Way way : {Way::simple, Way::predicate, Way::recordScope}) {
    const std::string label = "way " + std::to_string(static_cast<int>(way));
    EXPECT_EQ(matches(log, u"dbhost", way, true), 1u) << label;
    EXPECT_EQ(matches(log, u"A.java", way, true), 1u) << label;
    EXPECT_EQ(matches(log, u"END RSA", way, true), 1u) << label;
    EXPECT_EQ(matches(log, u"last line", way, true), 1u) << label;
  }
}

}  // namespace
}  // namespace qv::mcp::detail
