/*
 * Checks which alert definitions watch a given file live and through which of their sources.
 * liveAlertsForFile returns one condition for each definition that applies, in the order given,
 * with a bit mask of the matching sources. A source matches by its path, by its own dated name
 * pattern or by the series pattern of the open document. The table goes through these ways and the
 * reasons to leave a definition out.
 */
#include "alerts/live/LiveAlertsForFile.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "support/alerts/AlertDefinitions.h"

namespace qv {
namespace {

// The name fits the pattern app_{YYYY-MM-DD}.log, so files of other days in the same folder belong
// to its series.
constexpr std::u16string_view kWatchedLog = u"/logs/app_2026-10-14.log";

AlertDefinition alertWithSources(std::vector<SearchSource> sources) {
  AlertDefinition alert = test::diskFullAlert(5, u"");
  alert.condition.sources = std::move(sources);
  return alert;
}

// Built as a file source first and then given another kind, so a folder or metric source differs
// from a file source in its kind alone.
SearchSource sourceOfKind(SourceKind kind, std::u16string path = {}) {
  SearchSource source = test::alertFileSource(std::move(path));
  source.kind = kind;
  return source;
}

TEST(LiveAlertsForFileTest, WhichDefinitionsApply) {
  const auto pattern = parseNamePattern(u"app_{YYYY-MM-DD}.log");
  ASSERT_TRUE(pattern);
  // A definition holds at most 16 sources, so the mask's limit of 32 is never the one that cuts.
  std::vector<SearchSource> fullSources(kMaxDefinitionSources, test::alertFileSource(u"/logs/other.log"));
  // Only the last of the 16 sources names the log, so the expected mask is bit 15 alone, 1 << 15 =
  // 32'768.
  fullSources.back() = test::alertFileSource(std::u16string(kWatchedLog));
  // Every one of the 40 sources names the log, so an empty result can only come from their number:
  // the definition is refused whole, not cut to the first 16.
  std::vector<SearchSource> tooManySources(40, test::alertFileSource(std::u16string(kWatchedLog)));
  AlertDefinition disabled = alertWithSources({test::alertFileSource(std::u16string(kWatchedLog))});
  disabled.enabled = false;
  AlertDefinition badCapture = alertWithSources({test::alertFileSource(std::u16string(kWatchedLog))});
  badCapture.capture.push_back(CaptureItem{});  // keeps neither records nor a time window

  struct Case {
    const char* what;
    AlertDefinition alert;
    // Null when the document has no series pattern. Otherwise it points into the pattern parsed
    // above, which has to outlive the table.
    const NamePattern* series;
    std::uint32_t mask;  // 0: the alert does not apply
  };
  // Source i sets bit i. With the log as sources 0 and 2 the mask is 1 + 4 = 5; with a match in
  // source 1 alone it is 2. Paths compare without regard to case, and a series reaches only files
  // in the source's own folder. A metric or open source rules the alert out even when a file
  // source beside it matches.
  const Case cases[] = {
      {"same path", alertWithSources({test::alertFileSource(std::u16string(kWatchedLog))}), nullptr, 1},
      {"path in other case", alertWithSources({test::alertFileSource(u"/LOGS/App_2026-10-14.LOG")}), nullptr,
       1},
      {"another file", alertWithSources({test::alertFileSource(u"/logs/app_2026-10-13.log")}), nullptr, 0},
      {"disabled", disabled, nullptr, 0},
      {"a metric source",
       alertWithSources(
           {test::alertFileSource(std::u16string(kWatchedLog)), sourceOfKind(SourceKind::metric)}),
       nullptr, 0},
      {"cannot run live (all open sources)",
       alertWithSources({test::alertFileSource(std::u16string(kWatchedLog)), sourceOfKind(SourceKind::open)}),
       nullptr, 0},
      {"capture policy with a problem", badCapture, nullptr, 0},
      {"a folder source is not a file", alertWithSources({sourceOfKind(SourceKind::folder, u"/logs")}),
       nullptr, 0},
      {"the source's own dated series takes the file in",
       alertWithSources({test::alertFileSource(u"/logs/app_2026-10-13.log", u"app_{YYYY-MM-DD}.log")}),
       nullptr, 1},
      {"the source's series in another folder",
       alertWithSources({test::alertFileSource(u"/old/app_2026-10-13.log", u"app_{YYYY-MM-DD}.log")}),
       nullptr, 0},
      {"the document's series pattern names the source",
       alertWithSources(
           {test::alertFileSource(u"/other.log"), test::alertFileSource(u"/Logs/app_2026-10-13.log")}),
       &*pattern, 2},
      {"the document's series pattern, source in another folder",
       alertWithSources({test::alertFileSource(u"/old/app_2026-10-13.log")}), &*pattern, 0},
      {"the document's series pattern does not match the source",
       alertWithSources({test::alertFileSource(u"/logs/app.log")}), &*pattern, 0},
      {"several sources apply",
       alertWithSources({test::alertFileSource(std::u16string(kWatchedLog)), test::alertFileSource(u"/x.log"),
                         test::alertFileSource(u"/logs/APP_2026-10-14.log")}),
       nullptr, 5},
      {"the last of 16 sources", alertWithSources(fullSources), nullptr, 1u << (kMaxDefinitionSources - 1)},
      {"more sources than a definition may hold", alertWithSources(tooManySources), nullptr, 0},
  };
  // Each definition is passed alone, so the result has one condition or none, and a failure names
  // its case by c.what.
  for (const auto& c : cases) {
    const auto conditions = liveAlertsForFile({c.alert}, kWatchedLog, c.series);
    if (c.mask == 0) {
      EXPECT_TRUE(conditions.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(conditions.size(), 1u) << c.what;
    EXPECT_EQ(conditions[0].sourceMask, c.mask) << c.what;
    EXPECT_EQ(conditions[0].alertId, 5u) << c.what;
    EXPECT_EQ(conditions[0].predicate, c.alert.condition.predicate) << c.what;
  }
}

TEST(LiveAlertsForFileTest, ConditionsFollowTheDefinitionsInOrder) {
  // The numbers 9, 4 and 2 run against the list order, so a result sorted by number would fail.
  // The skipped definition in the middle must leave no gap.
  AlertDefinition first = test::diskFullAlert(9, std::u16string(kWatchedLog));
  AlertDefinition skipped = test::diskFullAlert(4, u"/logs/other.log");
  AlertDefinition second = test::diskFullAlert(2, std::u16string(kWatchedLog));
  // A predicate of its own shows that each condition carries that of its definition, not the first
  // one's.
  second.condition.predicate = PredicateNode::group({PredicateNode::textNode(u"timeout", true)});
  const auto conditions = liveAlertsForFile({first, skipped, second}, kWatchedLog, nullptr);
  ASSERT_EQ(conditions.size(), 2u);
  EXPECT_EQ(conditions[0].alertId, 9u);
  EXPECT_EQ(conditions[1].alertId, 2u);
  EXPECT_EQ(conditions[1].predicate, second.condition.predicate);
  EXPECT_TRUE(liveAlertsForFile({}, kWatchedLog, nullptr).empty());
}

}  // namespace
}  // namespace qv
