/*
 * Exercises the search definition as a whole: its defaults, turning relative times into fixed
 * ones, finding regex use, and working out the schema version it needs. These functions have to
 * look at the root predicate and also at the predicates of the optional sequence steps, so several
 * tests place the deciding node in a step or deep inside nested groups.
 */
#include "search/definition/SearchDefinition.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr std::int64_t kNow = 133'000'000'000'000'000;
constexpr std::int64_t kFifteenMinutes = 9'000'000'000;

SearchSource definitionSourceOf(SourceKind kind) {
  SearchSource source;
  source.kind = kind;
  return source;
}

// The sequence is optional and must be created before steps can be added. The root predicate stays
// the empty default group, so whatever a test finds in the result comes from the two steps.
SearchDefinition sequenceOf(PredicateNode first, PredicateNode second) {
  SearchDefinition definition;
  definition.sequence.emplace();
  definition.sequence->steps.push_back({{}, PredicateNode::group({std::move(first)}), {}, 0, 0});
  definition.sequence->steps.push_back({{}, PredicateNode::group({std::move(second)}), {}, 0, 10'000});
  return definition;
}

TEST(SearchDefinition, DefaultsAreAnEmptyAllGroupWithoutSources) {
  SearchDefinition definition;
  EXPECT_TRUE(definition.sources.empty());
  EXPECT_EQ(definition.predicate.kind, PredicateKind::all);
  EXPECT_TRUE(definition.predicate.children.empty());
  EXPECT_FALSE(definition.sequence);
  SearchSource source;
  EXPECT_EQ(source.kind, SourceKind::open);
  EXPECT_TRUE(source.recursive);
  EXPECT_TRUE(source.compressed);
  EXPECT_FALSE(source.archives);
  // A condition built from a field, operator and value matches case unless told otherwise.
  EXPECT_EQ(PredicateNode::fromCondition({u"level", FieldOp::Equals, u"ERROR"}).matchCase, true);
}

TEST(SearchDefinition, ResolvesRelativeTimesInTheRootAndEveryStep) {
  auto definition =
      sequenceOf(PredicateNode::relativeTimeNode(kFifteenMinutes), PredicateNode::timeRangeNode(5, 9));
  definition.predicate =
      PredicateNode::group({PredicateNode::anyGroup({PredicateNode::relativeTimeNode(60)})});

  const auto resolved = resolveRelativeTimes(definition, kNow);
  const auto& rootTime = resolved.predicate.children[0].children[0];
  // The relative span is subtracted from the given time and then cleared, so resolving the result
  // again would have nothing left to shift. The upper bound stays unset, leaving the range open
  // towards later times.
  EXPECT_EQ(rootTime.from, kNow - 60);
  EXPECT_FALSE(rootTime.last);
  const auto& stepTime = resolved.sequence->steps[0].predicate.children[0];
  EXPECT_EQ(stepTime.from, kNow - kFifteenMinutes);
  EXPECT_FALSE(stepTime.to);
  EXPECT_FALSE(stepTime.last);
  // The second step already holds the fixed range 5 to 9 and must come through unchanged.
  EXPECT_EQ(resolved.sequence->steps[1].predicate, definition.sequence->steps[1].predicate);
}

TEST(SearchDefinition, RegexIsFoundInConditionsAndCorrelationButNotInNumberExtractions) {
  SearchDefinition plain;
  NumberCondition number;
  // A regex that merely extracts the number to compare does not count, whereas the same extractor
  // in a correlation mapping further down does.
  number.extraction.extract = Extractor::Regex;
  plain.predicate = PredicateNode::group({PredicateNode::numberNode(number)});
  EXPECT_FALSE(definitionHasRegex(plain));

  auto nested = plain;
  // The regex sits one group deeper than the root's direct children, so a search of the top level
  // alone would miss it.
  nested.predicate.children.push_back(PredicateNode::anyGroup({PredicateNode::regexNode(u"a+", false)}));
  EXPECT_TRUE(definitionHasRegex(nested));

  auto sequence = sequenceOf(PredicateNode::textNode(u"a", false), PredicateNode::textNode(u"b", false));
  EXPECT_FALSE(definitionHasRegex(sequence));
  FieldExtraction mapping;
  mapping.extract = Extractor::Regex;
  sequence.sequence->correlation.push_back({u"", KeyCompare::Exact, {mapping}});
  EXPECT_TRUE(definitionHasRegex(sequence));
}

TEST(SearchDefinition, SchemaVersionIsTheHighestFeatureNeeds) {
  SearchDefinition text;
  text.sources.push_back(definitionSourceOf(SourceKind::open));
  text.predicate = PredicateNode::group({PredicateNode::textNode(u"error", false)});
  EXPECT_EQ(definitionSchemaVersion(text), 1);

  // Both additions are made at once, so this shows one version for the combined definition, not
  // which of the two needs 4.
  auto archiveRecord = text;
  archiveRecord.sources.push_back(definitionSourceOf(SourceKind::archive));
  archiveRecord.predicate.children.push_back(PredicateNode::textNode(u"x", false, TextScope::record));
  EXPECT_EQ(definitionSchemaVersion(archiveRecord), 4);

  SearchDefinition series;
  series.sources.push_back(definitionSourceOf(SourceKind::source));
  series.sources[0].series = u"app-{YYYY-MM-DD}.log";
  EXPECT_EQ(definitionSchemaVersion(series), 2);

  // The root predicate is empty here, so version 2 can only be reached by looking into the steps.
  auto numberInStep = sequenceOf(PredicateNode::numberNode({}), PredicateNode::textNode(u"b", false));
  EXPECT_EQ(definitionSchemaVersion(numberInStep), 2);

  // Builds a fresh folder definition for each change, so the expected version depends on that
  // single setting and not on earlier ones.
  auto folderFlags = [](auto change) {
    SearchDefinition definition;
    definition.sources.push_back(definitionSourceOf(SourceKind::folder));
    change(definition.sources[0]);
    return definitionSchemaVersion(definition);
  };
  EXPECT_EQ(folderFlags([](SearchSource&) {}), 1);
  // Compressed files are included by default, so it is switching them off that raises the version;
  // the archive flags raise it when switched on.
  EXPECT_EQ(folderFlags([](SearchSource& s) { s.compressed = false; }), 3);
  EXPECT_EQ(folderFlags([](SearchSource& s) { s.archives = true; }), 3);
  EXPECT_EQ(folderFlags([](SearchSource& s) { s.nestedArchives = true; }), 3);
  EXPECT_EQ(folderFlags([](SearchSource& s) { s.entryInclude = u"*.log"; }), 3);

  SearchDefinition history;
  history.sources.push_back(definitionSourceOf(SourceKind::history));
  EXPECT_EQ(definitionSchemaVersion(history), 3);
}

}  // namespace
}  // namespace qv
