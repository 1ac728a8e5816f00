// The parts of a search definition the tools rewrite or describe: a metric in its canonical form, the
// series of a saved tab that follows a dated log, and the sources' line of the investigation trace.

#include <gtest/gtest.h>

#include "ai/trace/TraceRecords.h"
#include "core/text/utf/Utf.h"
#include "mcp/tools/blocks/MetricBlocks.h"
#include "mcp/tools/blocks/ToolWorkspace.h"
#include "mcp/tools/search/DefinitionArgument.h"
#include "mcp/tools/search/DefinitionSourcesText.h"
#include "mcp/tools/search/SourceIdsOnly.h"
#include "mcp/tools/trace/FamilyTrace.h"
#include "support/protocol/ParsedJson.h"

namespace qv::mcp::detail {
namespace {

TEST(MetricArgument, GetsTheProviderAndTheUnitItsCounterGivesAndKeepsWhatItHas) {
  EXPECT_EQ(metricDefinitionJson(test::parsedJson(uR"({"object":"Memory","counter":"Available Bytes"})")),
            uR"({"object":"Memory","counter":"Available Bytes","provider":"pdh","unit":"bytes"})");
  const std::u16string complete = uR"({"provider":"pdh","object":"Memory","counter":"x","unit":"percent"})";
  EXPECT_EQ(metricDefinitionJson(test::parsedJson(complete)), complete);
  EXPECT_EQ(metricDefinitionJson(test::parsedJson(u"{}")), uR"({"provider":"pdh"})");
  EXPECT_EQ(metricDefinitionJson(test::parsedJson(u"[1,2]")), u"[1,2]");

  // The search's metric source reads the canonical form.
  const JsonNode node = test::parsedJson(
      uR"({"sources":[{"kind":"metric","metric":{"object":"Memory","counter":"Available Bytes"}}],)"
      uR"("predicate":{"metric":{"source":0,"op":"lt","value":1000}}})");
  InvestigationEnvironment environment;
  ToolOutcome outcome;
  const SourcePathsAccepted paths;
  const auto read = readDefinitionArgument(node, environment, nullptr, outcome);
  ASSERT_TRUE(read) << utf16ToUtf8(outcome.message);
  EXPECT_EQ(read->sources.at(0).metric.unit, MetricUnit::Bytes);
  EXPECT_EQ(read->sources.at(0).metric.provider, u"pdh");
}

class SavedDefinition : public test::ToolWorkspace {};

TEST_F(SavedDefinition, ASavedTabThatFollowsADatedSeriesKeepsTheSeriesPattern) {
  const std::uint32_t document = openFile("app-2026-03-01.log", "one\n").documentId;
  InvestigationEnvironment::SeriesInfo series;
  series.state = u"following";
  series.pattern = u"app-{date}.log";
  environment_.seriesInfo = [&series](std::uint32_t) {
    return std::optional<InvestigationEnvironment::SeriesInfo>(series);
  };
  const auto savedSeries = [&](const std::u16string& extra) {
    const JsonNode node =
        test::parsedJson(u"{\"sources\":[{\"kind\":\"source\",\"path\":\"" + sourceIdText(document) + u"\"" +
                         extra + u"}],\"predicate\":{\"text\":\"x\"}}");
    ToolOutcome outcome;
    const SourcePathsAccepted paths;
    const auto read = readDefinitionArgument(node, environment_, workspace_.get(), outcome);
    EXPECT_TRUE(read) << utf16ToUtf8(outcome.message);
    return read ? read->sources.at(0).series : u"(unread)";
  };
  EXPECT_EQ(savedSeries(u""), u"app-{date}.log");
  EXPECT_EQ(savedSeries(u",\"series\":\"own-*.log\""), u"own-*.log");
  series.pinnedGeneration = true;
  EXPECT_EQ(savedSeries(u""), u"");
  series.pinnedGeneration = false;
  series.state = u"behind";
  EXPECT_EQ(savedSeries(u""), u"");

  // A search to run never takes the series: it searches the tab as it is.
  series.state = u"switching";
  const JsonNode node = test::parsedJson(u"{\"sources\":[{\"kind\":\"source\",\"path\":\"" +
                                         sourceIdText(document) + u"\"}],\"predicate\":{\"text\":\"x\"}}");
  ToolOutcome outcome;
  const auto run = readDefinitionArgument(node, environment_, workspace_.get(), outcome);
  ASSERT_TRUE(run) << utf16ToUtf8(outcome.message);
  EXPECT_EQ(run->sources.at(0).series, u"");
}

TEST(DefinitionSources, EachSourceKindIsToldAndDiskPathsJoinTheTrace) {
  TraceEvent event;
  for (int i = 0; i < 19; ++i) event.paths.push_back(u"/p" + asciiToUtf16(std::to_string(i)));
  const JsonNode definition = test::parsedJson(
      uR"({"sources":[{"kind":"open"},{"kind":"source","path":"/a.log"},{"kind":"session","session":4},)"
      uR"({"kind":"folder","path":"/logs","include":"*.log","exclude":"old*","recursive":true,)"
      uR"("compressed":false,"archives":true,"entryInclude":"*.txt"},{"kind":"history","path":"/h/app.log",)"
      uR"("series":"app-*.log"},{"kind":"archive","path":"/logs"},{"kind":"metric"},{"kind":"odd"}]})");
  EXPECT_EQ(describeDefinitionSources(definition, event),
            u"open sources; source /a.log; Search #4; folder /logs (*.log; exclude old*; recursive; no "
            u"compressed files; archives; entries *.txt); history /h/app.log (series app-*.log); archive "
            u"/logs; metric; odd");
  // At most 20 paths, each once.
  ASSERT_EQ(event.paths.size(), 20u);
  EXPECT_EQ(event.paths.back(), u"/logs");
  EXPECT_EQ(describeDefinitionSources(test::parsedJson(uR"({"sources":{}})"), event), u"");

  TraceEvent search;
  describeToolFamily(u"varnek_search", R"({"definition":{"sources":[{"kind":"folder","path":"/x"}]}})", {},
                     search);
  EXPECT_EQ(search.scope, u"folder /x");
  EXPECT_EQ(search.paths, std::vector<std::u16string>{u"/x"});
  TraceEvent other;
  describeToolFamily(u"varnek_get_search", R"({"definition":{"sources":[{"kind":"open"}]}})", {}, other);
  EXPECT_EQ(other.scope, u"");
}

}  // namespace
}  // namespace qv::mcp::detail

namespace qv::mcp::detail {
namespace {

// The short form the tools' schema offers is read by the same reader as the full definition.
TEST(ShortDefinition, QueryModeAndTimeBecomeConditionsOfThePredicate) {
  InvestigationEnvironment environment;
  const auto read = [&](std::u16string_view text, ToolOutcome& outcome) {
    const SourcePathsAccepted paths;
    return readDefinitionArgument(test::parsedJson(text), environment, nullptr, outcome);
  };
  ToolOutcome outcome;
  const auto plain = read(uR"({"query":"error","mode":"text"})", outcome);
  ASSERT_TRUE(plain) << utf16ToUtf8(outcome.message);
  ASSERT_EQ(plain->sources.size(), 1u);
  ASSERT_EQ(plain->predicate.children.size(), 1u);
  EXPECT_EQ(plain->predicate.children[0].kind, PredicateKind::text);
  EXPECT_EQ(plain->predicate.children[0].text, u"error");
  EXPECT_FALSE(plain->predicate.children[0].matchCase);

  const auto regex = read(
      uR"({"query":"time(d)? out","mode":"regex","caseSensitive":true,"from":"2026-10-06T04:00:00",)"
      uR"("predicate":{"field":{"name":"level","op":"eq","value":"error"}}})",
      outcome);
  ASSERT_TRUE(regex) << utf16ToUtf8(outcome.message);
  ASSERT_EQ(regex->predicate.children.size(), 3u);
  EXPECT_EQ(regex->predicate.children[0].kind, PredicateKind::regex);
  EXPECT_TRUE(regex->predicate.children[0].matchCase);
  EXPECT_EQ(regex->predicate.children[1].kind, PredicateKind::time);
  EXPECT_EQ(regex->predicate.children[2].kind, PredicateKind::field);

  for (const std::u16string_view bad : {uR"({"mode":"text"})", uR"({"query":"x","mode":"fields"})",
                                        uR"({"query":""})", uR"({"query":"x","caseSensitive":"yes"})",
                                        uR"({"query":"x","from":5})", uR"({"query":"x","queries":1})"}) {
    EXPECT_FALSE(read(bad, outcome)) << utf16ToUtf8(bad);
    EXPECT_EQ(outcome.category, "invalid_arguments") << utf16ToUtf8(bad);
  }
}

}  // namespace
}  // namespace qv::mcp::detail
