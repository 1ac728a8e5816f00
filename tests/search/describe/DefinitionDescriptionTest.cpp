/*
 * Pins the exact wording in which sources, predicates, metric conditions and whole sequences are
 * described to a reader. Builders make nodes and sources with just the fields a case needs, and
 * tables compare each description with its text. Larger descriptions are composed of smaller ones,
 * so a change in how a source, operator or time is worded shows up in several tests. Times are in
 * ticks of 10'000'000 per second, metric windows in milliseconds, and indexes start at 0 while the
 * numbers shown start at 1.
 */
#include "search/describe/DefinitionDescription.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/text/numbers/DurationText.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "search/describe/DescriptionTexts.h"

namespace qv {
namespace {

// The result is dereferenced without a check, so the parts must form a real date and time. The
// last part stays 0; a test that needs a fraction of a second adds ticks itself.
std::int64_t describedLocalTime(int year, int month, int day, int hour, int minute, int second) {
  return *ticksFromParts(year, month, day, hour, minute, second, 0);
}

// Case is ignored, and the description does not mention it: the text a appears simply in quotes.
PredicateNode describedText(std::u16string text) {
  return PredicateNode::textNode(std::move(text), false);
}

// The index counts from 0 and may point past the definition's sources, which a test uses on
// purpose. Index 5 then reads "from source 6".
PredicateNode describedSourceNode(std::uint32_t index) {
  PredicateNode node;
  node.kind = PredicateKind::source;
  node.source = index;
  return node;
}

// Aggregate, window and holding time keep their defaults, which the description leaves
// unmentioned. Tests set them afterwards where they matter.
PredicateNode describedMetricNode(std::uint32_t index, CompareOp op, double value) {
  PredicateNode node;
  node.kind = PredicateKind::metric;
  node.source = index;
  node.metricOp = op;
  node.metricValue = value;
  return node;
}

SearchSource describedPathSource(SourceKind kind, std::u16string path) {
  SearchSource source;
  source.kind = kind;
  source.path = std::move(path);
  return source;
}

// The field name counts only for field input; callers with message or line input pass an empty
// one.
NumberCondition describedNumber(ExtractionInput input, std::u16string field, CompareOp op, double value) {
  NumberCondition number;
  number.extraction.input = input;
  number.extraction.field = std::move(field);
  number.op = op;
  number.value = value;
  return number;
}

TEST(DefinitionDescription, Sources) {
  SearchSource folder = describedPathSource(SourceKind::folder, u"D:\\Logs\\App\\");
  folder.include = u"*.log";
  folder.archives = true;
  // Turning compressed logs off is mentioned, while rootFolder leaves the setting alone and its
  // description says nothing about it.
  folder.compressed = false;
  SearchSource rootFolder = describedPathSource(SourceKind::folder, u"/");
  rootFolder.archives = true;
  rootFolder.entryInclude = u"*.txt";
  SearchSource series = describedPathSource(SourceKind::source, u"C:\\logs\\app.log");
  // The series pattern takes the place of the file name app.log in the description.
  series.series = u"app-{YYYY-MM-DD}.log";
  SearchSource session;
  session.kind = SourceKind::session;
  session.session = 7;
  SearchSource namedMetric;
  namedMetric.kind = SourceKind::metric;
  namedMetric.metric.name = u"CPU";
  // Without a name the counter and its instance are shown. The object, Processor here, does not
  // appear.
  SearchSource unnamedMetric;
  unnamedMetric.kind = SourceKind::metric;
  unnamedMetric.metric.object = u"Processor";
  unnamedMetric.metric.counter = u"% Processor Time";
  unnamedMetric.metric.instance = u"_Total";
  SearchSource entry = describedPathSource(SourceKind::archive, u"D:\\x\\logs.zip");
  entry.entry = u"a/b.log";
  SearchSource masked = describedPathSource(SourceKind::archive, u"D:\\x\\logs.zip");
  masked.include = u"*.log";
  SearchSource unknown;
  // A value outside the named kinds must give an empty text.
  unknown.kind = static_cast<SourceKind>(42);

  const struct {
    SearchSource source;
    std::u16string_view text;
  } kCases[] = {
      {SearchSource{}, u"open sources"},
      {describedPathSource(SourceKind::source, u"eventlog://Application"), u"Application"},
      {describedPathSource(SourceKind::source, u"/var/log/syslog"), u"syslog"},
      {series, u"app-{YYYY-MM-DD}.log (series)"},
      {folder, u"App (*.log) + archive contents, no compressed logs"},
      {rootFolder, u"/ + archive contents (*.txt)"},
      {session, u"#7"},
      {namedMetric, u"CPU"},
      {unnamedMetric, u"% Processor Time (_Total)"},
      {describedPathSource(SourceKind::history, u"C:\\logs\\app.log"), u"app.log (history)"},
      {entry, u"logs.zip :: a/b.log"},
      {masked, u"logs.zip (*.log)"},
      {unknown, u""},
  };
  for (const auto& c : kCases) EXPECT_EQ(describeSource(c.source), c.text) << toUtf8(c.text);
}

// A session alone is described as "#3"; the word "within" comes from describeSources. The list
// keeps the order of the sources, joins them with " + " and is empty for a definition without
// sources.
TEST(DefinitionDescription, SourceListsReadSessionsAsWithin) {
  SearchSource session;
  session.kind = SourceKind::session;
  session.session = 3;
  SearchDefinition onlySession;
  onlySession.sources = {session};
  EXPECT_EQ(describeSources(onlySession), u"within #3");

  SearchDefinition several;
  several.sources = {session, SearchSource{}, describedPathSource(SourceKind::folder, u"/srv/logs")};
  EXPECT_EQ(describeSources(several), u"within #3 + open sources + logs");
  EXPECT_EQ(describeSources(SearchDefinition{}), u"");
}

// An empty group is worded by its meaning: with no condition to fail, an "all" group matches any
// record, and with none to succeed, an "any" group matches nothing.
TEST(DefinitionDescription, Predicates) {
  SearchDefinition withSources;
  // Gives index 1 a name to show. The same node reads "from app.log" with this definition and
  // "from source 2" without one. Source 0 is not a metric, so a metric condition on it falls back
  // to "metric 1".
  withSources.sources = {SearchSource{}, describedPathSource(SourceKind::source, u"C:\\logs\\app.log")};

  // Shows the parts of a number condition in order: input, pattern between slashes, scale after an
  // x, then the comparison.
  NumberCondition scaled = describedNumber(ExtractionInput::Message, u"", CompareOp::ge, 1.5);
  scaled.extraction.extract = Extractor::Regex;
  scaled.extraction.pattern = u"(\\d+)us";
  scaled.scale = 0.001;
  NumberCondition after = describedNumber(ExtractionInput::Text, u"", CompareOp::lt, 10);
  after.extraction.extract = Extractor::After;
  after.extraction.text = u"took";

  // Seconds are shown only when they are not zero, so one range mixes "10:00" with "12:00:30".
  const std::int64_t ten = describedLocalTime(2026, 10, 6, 10, 0, 0);
  const std::int64_t noonThirty = describedLocalTime(2026, 10, 6, 12, 0, 30);
  // The definition may be null; sources are then named by number. The relative time of
  // 72'000'000'000 ticks is 7200 seconds, hence "last 2 hours".
  const struct {
    PredicateNode node;
    const SearchDefinition* definition;
    std::u16string_view text;
  } kCases[] = {
      {PredicateNode::group({}), nullptr, u"any record"},
      {PredicateNode::anyGroup({}), nullptr, u"nothing"},
      {PredicateNode::group(
           {describedText(u"a"), PredicateNode::anyGroup({describedText(u"b"), describedText(u"c")})}),
       nullptr, u"\"a\" AND (\"b\" OR \"c\")"},
      {PredicateNode::anyGroup({describedText(u"a"), PredicateNode::group({describedText(u"b")})}), nullptr,
       u"\"a\" OR \"b\""},
      {PredicateNode::group({PredicateNode::group({}), describedText(u"x")}), nullptr,
       u"any record AND \"x\""},
      {PredicateNode::regexNode(u"ERR\\d+", false, TextScope::record), nullptr, u"/ERR\\d+/ in the record"},
      {PredicateNode::textNode(u"a b", true, TextScope::record), nullptr, u"\"a b\" in the record"},
      {PredicateNode::fromCondition({u"sc-status", FieldOp::GreaterOrEqual, u"500"}), nullptr,
       u"sc-status >= 500"},
      {PredicateNode::relativeTimeNode(72'000'000'000), nullptr, u"last 2 hours"},
      {PredicateNode::timeRangeNode(ten, noonThirty), nullptr, u"2026-10-06 10:00 to 2026-10-06 12:00:30"},
      {PredicateNode::timeRangeNode(ten, std::nullopt), nullptr, u"from 2026-10-06 10:00"},
      {PredicateNode::timeRangeNode(std::nullopt, ten), nullptr, u"before 2026-10-06 10:00"},
      {describedSourceNode(1), &withSources, u"from app.log"},
      {describedSourceNode(1), nullptr, u"from source 2"},
      {describedSourceNode(5), &withSources, u"from source 6"},
      {describedMetricNode(1, CompareOp::ge, 90), nullptr, u"metric 2 >= 90"},
      {describedMetricNode(0, CompareOp::ne, 2.5), &withSources, u"metric 1 != 2.5"},
      {PredicateNode::numberNode(describedNumber(ExtractionInput::Field, u"duration", CompareOp::gt, 250)),
       nullptr, u"number duration > 250"},
      {PredicateNode::numberNode(scaled), nullptr, u"number message /(\\d+)us/ x 0.001 >= 1.5"},
      {PredicateNode::numberNode(after), nullptr, u"number line after \"took\" < 10"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(describePredicate(c.node, c.definition, false), c.text) << toUtf8(c.text);
  }
  // Only a nested group of two or more children is put in parentheses.
  const PredicateNode pair = PredicateNode::anyGroup({describedText(u"b"), describedText(u"c")});
  // The last argument tells that the predicate sits inside another one. The table passes false, so
  // an outermost group gets no parentheses.
  EXPECT_EQ(describePredicate(pair, nullptr, true), u"(\"b\" OR \"c\")");
  EXPECT_EQ(describePredicate(PredicateNode::anyGroup({describedText(u"b")}), nullptr, true), u"\"b\"");
}

// The unit of the metric decides how the value is written: 90 becomes "90.0 %", and 1'048'576
// bytes become "1.00 MiB". A window appears as "over" with its aggregate, a holding time as "for"
// at the end.
TEST(DefinitionDescription, MetricConditions) {
  MetricDefinition cpu;
  cpu.name = u"CPU";
  cpu.unit = MetricUnit::Percent;
  MetricDefinition unnamed;
  unnamed.object = u"Memory";
  unnamed.counter = u"Available Bytes";
  unnamed.unit = MetricUnit::Bytes;

  PredicateNode average = describedMetricNode(0, CompareOp::gt, 90);
  average.aggregate = MetricAggregate::avg;
  average.windowMs = 60'000;
  PredicateNode minimum = describedMetricNode(0, CompareOp::lt, 1'048'576);
  minimum.aggregate = MetricAggregate::min;
  minimum.windowMs = 30'000;
  PredicateNode held = describedMetricNode(0, CompareOp::ge, 80);
  held.forMs = 300'000;
  const PredicateNode latest = describedMetricNode(0, CompareOp::le, 5);
  PredicateNode maximum = describedMetricNode(0, CompareOp::eq, 100);
  maximum.aggregate = MetricAggregate::max;
  maximum.windowMs = 1'500;

  EXPECT_EQ(describeMetricCondition(average, cpu), u"average of CPU over 1 min > 90.0 %");
  EXPECT_EQ(describeMetricCondition(minimum, unnamed), u"minimum of Available Bytes over 30 s < 1.00 MiB");
  EXPECT_EQ(describeMetricCondition(held, cpu), u"CPU >= 80.0 % for 5 min");
  EXPECT_EQ(describeMetricCondition(latest, cpu), u"CPU <= 5.0 %");
  EXPECT_EQ(describeMetricCondition(maximum, cpu), u"maximum of CPU over 1.5 s = 100.0 %");
  // An unchecked window too long for ticks is shown as the longest one, not wrapped to a negative one.
  maximum.windowMs = std::numeric_limits<std::uint64_t>::max();
  // At 10'000 ticks per millisecond the longest window is 922'337'203'685'477 ms. Dividing first
  // and multiplying back keeps the expected value inside 64 bits.
  const std::int64_t longest = std::numeric_limits<std::int64_t>::max() / kTicksPerMillisecond;
  EXPECT_EQ(describeMetricCondition(maximum, cpu),
            u"maximum of CPU over " + formatShortDuration(longest * kTicksPerMillisecond) + u" = 100.0 %");

  // Through a definition whose source at the node's index is that metric.
  SearchDefinition definition;
  // The held condition refers to index 0, so one source is enough. That source must be of the
  // metric kind for its name and unit to be used.
  definition.sources.resize(1);
  definition.sources[0].kind = SourceKind::metric;
  definition.sources[0].metric = cpu;
  definition.predicate = PredicateNode::group({held});
  EXPECT_EQ(describeDefinition(definition), u"CPU >= 80.0 % for 5 min");
}

// The main predicate comes last, as "every step", and the correlation keys stand in parentheses
// before it.
TEST(DefinitionDescription, Sequences) {
  SearchDefinition definition;
  definition.sources = {SearchSource{}, describedPathSource(SourceKind::source, u"/var/log/auth.log")};
  definition.predicate = PredicateNode::group({describedText(u"sshd")});
  SequenceDefinition sequence;
  sequence.steps.resize(3);
  sequence.steps[0].predicate = PredicateNode::group({describedText(u"login failed")});
  sequence.steps[1].predicate = PredicateNode::group({describedText(u"locked"), describedSourceNode(1)});
  // 300'000'000 ticks are 30 seconds. With no earliest bound the window reads "within 30 s"; the
  // third step has both bounds and reads "1 s to 2 min later".
  sequence.steps[1].latest = 300'000'000;
  sequence.steps[2].predicate = PredicateNode::anyGroup({describedText(u"x")});
  sequence.steps[2].earliest = 10'000'000;
  sequence.steps[2].latest = 1'200'000'000;
  // Index 5 has no source and is left out, so only auth.log is named. The condition inside the
  // second step still reads "from source 2", by number.
  sequence.steps[2].sources = {1, 5};
  // The three keys show what a key is called: its own name if it has one, else the field of its
  // mapping, else its position, counted from 1, as in "key 3".
  CorrelationPart byField;
  byField.mappings.resize(1);
  byField.mappings[0].field = u"user";
  CorrelationPart named;
  named.name = u"host id";
  CorrelationPart byMessage;
  byMessage.mappings.resize(1);
  byMessage.mappings[0].input = ExtractionInput::Message;
  sequence.correlation = {byField, named, byMessage};
  // This stores a copy, so the later changes go through definition.sequence and not through the
  // local variable.
  definition.sequence = sequence;

  EXPECT_EQ(
      describeDefinition(definition),
      u"\"login failed\", then within 30 s (\"locked\" AND from source 2), then 1 s to 2 min later \"x\" in "
      u"auth.log (by user + host id + key 3); every step: \"sshd\"");

  // Without correlation and without conditions for every step, only the steps remain.
  definition.sequence->correlation.clear();
  // An empty "all" group adds no condition, so the "every step" part disappears instead of reading
  // "any record".
  definition.predicate = PredicateNode::group({});
  definition.sequence->steps.resize(2);
  EXPECT_EQ(describeDefinition(definition),
            u"\"login failed\", then within 30 s (\"locked\" AND from source 2)");
}

// Operators that test for presence or null drop the value, even though bob is passed each time. An
// unknown field operator leaves just the field name, while an unknown comparison falls back to
// ">".
TEST(DescriptionTexts, OperatorsAndSigns) {
  const struct {
    FieldOp op;
    std::u16string_view text;
  } kOperators[] = {
      {FieldOp::Exists, u"user exists"},
      {FieldOp::Equals, u"user = bob"},
      {FieldOp::NotEquals, u"user != bob"},
      {FieldOp::Contains, u"user contains bob"},
      {FieldOp::StartsWith, u"user startswith bob"},
      {FieldOp::EndsWith, u"user endswith bob"},
      {FieldOp::Greater, u"user > bob"},
      {FieldOp::GreaterOrEqual, u"user >= bob"},
      {FieldOp::Less, u"user < bob"},
      {FieldOp::LessOrEqual, u"user <= bob"},
      {FieldOp::NotExists, u"user missing"},
      {FieldOp::IsNull, u"user is null"},
      {FieldOp::IsNotNull, u"user is not null"},
      {static_cast<FieldOp>(99), u"user"},
  };
  for (const auto& c : kOperators) {
    EXPECT_EQ(operatorText({u"user", c.op, u"bob"}), c.text) << toUtf8(c.text);
  }
  const struct {
    CompareOp op;
    std::u16string_view sign;
  } kSigns[] = {
      {CompareOp::gt, u">"},
      {CompareOp::ge, u">="},
      {CompareOp::lt, u"<"},
      {CompareOp::le, u"<="},
      {CompareOp::eq, u"="},
      {CompareOp::ne, u"!="},
      {static_cast<CompareOp>(9), u">"},
  };
  for (const auto& c : kSigns) EXPECT_EQ(comparisonText(c.op), c.sign) << toUtf8(c.sign);
}

TEST(DescriptionTexts, TimesPathsAndCounts) {
  EXPECT_EQ(shortLocalTime(describedLocalTime(2026, 10, 6, 10, 0, 0)), u"2026-10-06 10:00");
  EXPECT_EQ(shortLocalTime(describedLocalTime(2026, 10, 6, 10, 0, 30)), u"2026-10-06 10:00:30");
  // 2'500'000 ticks are a quarter of a second. A fraction brings the seconds back even when they
  // are zero, and it is written with three digits.
  EXPECT_EQ(shortLocalTime(describedLocalTime(2026, 10, 6, 10, 0, 0) + 2'500'000),
            u"2026-10-06 10:00:00.250");

  // Both kinds of separator count, even mixed in one path, and repeated ones at the end are
  // skipped. A path made only of a separator gives an empty part, so callers need their own
  // fallback.
  const struct {
    std::u16string_view path;
    std::u16string_view part;
  } kPaths[] = {
      {u"D:\\Logs\\App\\", u"App"},
      {u"/var/log//", u"log"},
      {u"app.log", u"app.log"},
      {u"C:\\", u"C:"},
      {u"/", u""},
      {u"a/b\\c", u"c"},
  };
  for (const auto& c : kPaths) EXPECT_EQ(lastPathPart(c.path), c.part) << toUtf8(c.path);

  // Only 1 takes the singular, so 0 reads "0 files". Thousands are grouped with a comma.
  EXPECT_EQ(countText(1, u"sequence", u"sequences"), u"1 sequence");
  EXPECT_EQ(countText(1'200, u"sequence", u"sequences"), u"1,200 sequences");
  EXPECT_EQ(countText(0, u"file", u"files"), u"0 files");
}

}  // namespace
}  // namespace qv
