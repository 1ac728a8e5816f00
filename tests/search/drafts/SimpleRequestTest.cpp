/*
 * Checks which search definitions simpleRequestOf can reduce to a plain request and which it turns
 * away with an empty result. The helpers build a definition from one source and one group of
 * conditions. The first test reads scope, query and time bounds back from four definitions that
 * fit, and the second changes a fitting definition in one respect per case, so that a refusal can
 * be traced to that respect.
 */
#include "search/drafts/SimpleRequest.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using FittingScope = SearchRequest::Scope;

// The conditions become children of one top-level group, even when there is one or none. Tests
// that need another shape alter the returned definition.
SearchDefinition simpleDefinition(SearchSource source, std::vector<PredicateNode> conditions) {
  SearchDefinition definition;
  definition.sources = {std::move(source)};
  definition.predicate = PredicateNode::group(std::move(conditions));
  return definition;
}

SearchSource simpleSource(SourceKind kind, std::u16string path = {}) {
  SearchSource source;
  source.kind = kind;
  source.path = std::move(path);
  return source;
}

TEST(SimpleRequest, FittingDefinitionsGiveTheirRequest) {
  // A default SearchSource stands for the open sources, as the expected scope shows. One text and
  // one time condition may sit side by side because they fill different parts of the request.
  auto open =
      simpleRequestOf(simpleDefinition(SearchSource{}, {PredicateNode::textNode(u"timeout", true),
                                                        PredicateNode::relativeTimeNode(72'000'000'000)}));
  ASSERT_TRUE(open);
  EXPECT_EQ(open->scope, FittingScope::openSources);
  EXPECT_EQ(open->query.text, u"timeout");
  EXPECT_TRUE(open->query.matchCase);
  EXPECT_FALSE(open->query.regex);
  EXPECT_FALSE(open->query.fieldCondition);
  EXPECT_EQ(open->last, 72'000'000'000);
  // A relative time fills `last` alone; the absolute bounds stay unset.
  EXPECT_FALSE(open->from);

  SearchSource folder = simpleSource(SourceKind::folder, u"/srv/logs");
  folder.recursive = false;
  auto inFolder = simpleRequestOf(
      simpleDefinition(folder, {PredicateNode::timeRangeNode(100, 200),
                                PredicateNode::fromCondition({u"level", FieldOp::Equals, u"ERROR"}, false)}));
  ASSERT_TRUE(inFolder);
  EXPECT_EQ(inFolder->scope, FittingScope::folderFiles);
  EXPECT_EQ(inFolder->folder, u"/srv/logs");
  EXPECT_FALSE(inFolder->recursive);
  // The condition's three parts are written out as query text, and fieldCondition tells that text
  // apart from a search for the literal words "level = ERROR".
  EXPECT_EQ(inFolder->query.text, u"level = ERROR");
  EXPECT_TRUE(inFolder->query.fieldCondition);
  EXPECT_FALSE(inFolder->query.matchCase);
  EXPECT_EQ(inFolder->from, 100);
  EXPECT_EQ(inFolder->to, 200);

  auto oneFile =
      simpleRequestOf(simpleDefinition(simpleSource(SourceKind::source, u"/var/log/app.log"),
                                       {PredicateNode::regexNode(u"ERR\\d+", false, TextScope::record)}));
  ASSERT_TRUE(oneFile);
  EXPECT_EQ(oneFile->scope, FittingScope::oneSource);
  EXPECT_EQ(oneFile->source, u"/var/log/app.log");
  EXPECT_TRUE(oneFile->query.regex);
  EXPECT_EQ(oneFile->query.text, u"ERR\\d+");

  SearchSource session = simpleSource(SourceKind::session);
  session.session = 4;
  // No conditions at all still fit: the request then has an empty query text.
  auto within = simpleRequestOf(simpleDefinition(session, {}));
  ASSERT_TRUE(within);
  EXPECT_EQ(within->scope, FittingScope::withinSession);
  EXPECT_EQ(within->session, 4u);
  EXPECT_TRUE(within->query.text.empty());
}

TEST(SimpleRequest, OtherDefinitionsDoNotFit) {
  // Each mask alone is enough for a refusal, since a plain folder source with a text condition
  // would fit.
  SearchSource masked = simpleSource(SourceKind::folder, u"D:\\Logs");
  masked.include = u"*.log";
  SearchSource excluding = simpleSource(SourceKind::folder, u"D:\\Logs");
  excluding.exclude = u"*.gz";
  SearchSource withFormat;
  withFormat.formats = {u"builtin:json"};
  const PredicateNode text = PredicateNode::textNode(u"a", false);
  const PredicateNode time = PredicateNode::relativeTimeNode(9'000'000'000);
  PredicateNode sourceNode;
  sourceNode.kind = PredicateKind::source;

  SearchDefinition twoSources = simpleDefinition(SearchSource{}, {text});
  twoSources.sources.push_back(SearchSource{});
  // Only the kind of the top-level group differs from a fitting definition.
  SearchDefinition anyGroup = simpleDefinition(SearchSource{}, {text});
  anyGroup.predicate.kind = PredicateKind::any;
  SearchDefinition sequence = simpleDefinition(SearchSource{}, {text});
  // An engaged but default sequence already rules the definition out; its content does not matter.
  sequence.sequence.emplace();

  const struct {
    const char* label;
    SearchDefinition definition;
  } kCases[] = {
      {"include mask", simpleDefinition(masked, {text})},
      {"exclude mask", simpleDefinition(excluding, {text})},
      {"formats", simpleDefinition(withFormat, {text})},
      {"archive source", simpleDefinition(simpleSource(SourceKind::archive, u"a.zip"), {text})},
      {"history source", simpleDefinition(simpleSource(SourceKind::history, u"a.log"), {text})},
      {"two texts", simpleDefinition(SearchSource{}, {text, PredicateNode::regexNode(u"b", false)})},
      {"two times", simpleDefinition(SearchSource{}, {time, time})},
      {"a group", simpleDefinition(SearchSource{}, {PredicateNode::group({text})})},
      {"a source condition", simpleDefinition(SearchSource{}, {text, sourceNode})},
      {"two sources", twoSources},
      {"no source", SearchDefinition{}},
      {"any group", anyGroup},
      {"sequence", sequence},
  };
  // The label names the failing row, because the definitions themselves cannot be told apart in
  // the output.
  for (const auto& c : kCases) EXPECT_FALSE(simpleRequestOf(c.definition)) << c.label;
}

}  // namespace
}  // namespace qv
