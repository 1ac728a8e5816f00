/*
 * Pins down the sentences and positions with which a search definition is refused, and the
 * boundary values that are still accepted. Small builders make a definition that runs, a test
 * spoils one part of it, and messageOf reduces the answer of validateDefinition to a text. Where
 * an editor would need to find the faulty part, the tests also check the problem's source, path,
 * step or key index. Validation stops at the first problem, so several tests depend on the order
 * of the checks. liveAlertProblems is the exception, since it returns the full list of reasons.
 */
#include "search/checks/DefinitionChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

SearchSource sourceOf(SourceKind kind, std::u16string path = {}) {
  SearchSource source;
  source.kind = kind;
  source.path = std::move(path);
  return source;
}

// The conditions become children of a root group over one source of the kind "open". The root
// counts as a node in the limits but gets no condition number in the messages.
SearchDefinition plainSearch(std::vector<PredicateNode> conditions) {
  SearchDefinition definition;
  definition.sources.push_back(sourceOf(SourceKind::open));
  definition.predicate = PredicateNode::group(std::move(conditions));
  return definition;
}

// Pairs the source with a condition that is sound, so a reported problem can come only from the
// source.
SearchDefinition withSource(SearchSource source) {
  auto definition = plainSearch({PredicateNode::textNode(u"x", false)});
  definition.sources = {std::move(source)};
  return definition;
}

// A valid definition yields the marker "(runs)", which lets accepted and refused cases be compared
// in the same way.
std::u16string messageOf(const SearchDefinition& definition) {
  const auto problem = validateDefinition(definition);
  return problem ? problem->message : u"(runs)";
}

// The default values already make a condition that runs, provided the index names a metric source;
// tests then alter one member.
PredicateNode metricCondition(std::uint32_t source = 0) {
  PredicateNode node;
  node.kind = PredicateKind::metric;
  node.source = source;
  return node;
}

// Both names are filled in because a metric source without them is refused before its other
// settings matter.
SearchSource metricSource() {
  SearchSource source = sourceOf(SourceKind::metric);
  source.metric.object = u"Memory";
  source.metric.counter = u"Available Bytes";
  return source;
}

TEST(DefinitionChecks, SourcesAreCheckedInOrderWithTheirIndex) {
  SearchDefinition many = plainSearch({PredicateNode::textNode(u"x", false)});
  many.sources.assign(17, sourceOf(SourceKind::open));
  EXPECT_EQ(messageOf(many), u"A search has at most 16 sources");

  // With 16 sources the count is accepted and the sources themselves are looked at. The faulty one
  // is put last, so the 15 sound ones before it must pass. The message counts from 1 (Source 16),
  // while the problem's index counts from 0 (15).
  many.sources.resize(16);
  many.sources[15] = sourceOf(SourceKind::folder);
  const auto problem = validateDefinition(many);
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->message, u"Source 16: choose a folder");
  EXPECT_EQ(problem->source, 15);
  EXPECT_TRUE(problem->path.empty());
  // A path that is empty and a step of -1 mean that the problem belongs to no condition and no
  // sequence step.
  EXPECT_EQ(problem->step, -1);

  SearchDefinition none = plainSearch({PredicateNode::textNode(u"x", false)});
  none.sources.clear();
  EXPECT_EQ(messageOf(none), u"Choose where to search - at least one source");
}

TEST(DefinitionChecks, SourceProblemsByKind) {
  struct Case {
    std::function<SearchSource()> make;
    std::u16string_view message;
  };
  // Returns a function that builds a folder source and then applies the change. The change is
  // captured by value, because the returned function is called long after this one has ended.
  auto folder = [](auto change) {
    return [change] {
      auto source = sourceOf(SourceKind::folder, u"/var/log");
      change(source);
      return source;
    };
  };
  auto archive = [](std::u16string path, auto change) {
    return [path, change] {
      auto source = sourceOf(SourceKind::archive, path);
      change(source);
      return source;
    };
  };
  auto none = [](SearchSource&) {};
  // One mask more than the 32 allowed. Some cases below capture this string by reference, so it
  // has to exist before the table and outlive it.
  std::u16string masks33;
  for (int i = 0; i < 33; ++i) masks33 += u"a*.log;";
  const Case kCases[] = {
      {[] { return sourceOf(SourceKind::source); }, u"choose the file or event log"},
      {[] {
         auto s = sourceOf(SourceKind::source, u"eventlog://System");
         s.series = u"x-{YYYY-MM-DD}.log";
         return s;
       },
       u"an event log has no dated file series"},
      {[] {
         auto s = sourceOf(SourceKind::source, u"/logs/app-2026-01-05.log");
         // A number token alone does not make a dated series; the pattern needs a date token.
         s.series = u"app-{N}.log";
         return s;
       },
       u"\"app-{N}.log\" is not a dated series pattern (one date token such as {YYYY-MM-DD} or {YYMMDD}, an "
       u"optional time {HH...}, an optional {N})"},
      {[] {
         auto s = sourceOf(SourceKind::source, u"/logs/app-2026-01-05.log");
         // The pattern is sound here, but the file's name starts with "app" and not "web", so the
         // file does not belong to its own series.
         s.series = u"web-{YYYY-MM-DD}.log";
         return s;
       },
       u"\"app-2026-01-05.log\" is not a member of the series web-{YYYY-MM-DD}.log"},
      {[] {
         // Month 13 and day 45 have the right number of digits but are no date, so the shape alone
         // is not enough. The name in the message has lost its .gz, since a history is compared
         // without the compression suffix.
         auto s = sourceOf(SourceKind::history, u"/logs/app-2026-13-45.log.gz");
         s.series = u"app-{YYYY-MM-DD}.log";
         return s;
       },
       u"\"app-2026-13-45.log\" is not a member of the series app-{YYYY-MM-DD}.log"},
      {folder([&](SearchSource& s) { s.include = masks33; }), u"at most 32 file masks per list"},
      {folder([](SearchSource& s) { s.include = u"*.log;..\\*.log"; }),
       u"the file mask \"..\\*.log\" points outside the folder"},
      {folder([](SearchSource& s) { s.exclude = u"C:\\x.log"; }),
       u"the file mask \"C:\\x.log\" points outside the folder"},
      {folder([](SearchSource& s) { s.nestedArchives = true; }),
       u"archives inside archives are not searched (an archive in an archive is a binary entry) - leave "
       u"nestedArchives off"},
      {folder([](SearchSource& s) { s.entryInclude = u"*.log"; }),
       u"entry masks choose entries of archives - turn on archive contents (\"archives\":true) or leave them "
       u"empty"},
      {folder([&](SearchSource& s) {
         // Archive contents must be turned on first; otherwise the case would end in the earlier
         // sentence that entry masks need them.
         s.archives = true;
         s.entryInclude = masks33;
       }),
       u"at most 32 entry masks"},
      {[] {
         auto s = sourceOf(SourceKind::session);
         return s;
       },
       u"choose the search whose results to search"},
      {[] { return sourceOf(SourceKind::metric); }, u"choose the metric (an object and a counter)"},
      {[] {
         auto s = metricSource();
         s.formats = {u"builtin:csv"};
         return s;
       },
       u"a metric has no file format"},
      {[] { return sourceOf(SourceKind::history); }, u"choose the log file whose history to search"},
      {[] { return sourceOf(SourceKind::history, u"evtx:///x.evtx"); }, u"an event log has no file history"},
      {[] { return sourceOf(SourceKind::history, u"/x/old.tar.gz"); },
       u"a ZIP or TAR archive is not a log's history - search it as an archive"},
      {archive(u"", none), u"choose the archive or compressed file"},
      {archive(u"/x/app.log", none),
       u"\"app.log\" is not a file Varnek reads as an archive (varnek_list_formats: archiveFormats)"},
      {archive(u"/x/app.log.gz", [](SearchSource& s) { s.entry = u"app.log"; }),
       u"a compressed log (gzip, zstd, xz, bzip2, lz4) holds one log - it has no entries to choose"},
      {archive(u"/x/logs.zip",
               [](SearchSource& s) {
                 // An entry and masks are two ways to choose from an archive. Either is accepted
                 // alone, so the refusal comes from setting both.
                 s.entry = u"a.log";
                 s.include = u"*.log";
               }),
       u"choose one entry or entry masks, not both"},
      {archive(u"/x/logs.zip", [](SearchSource& s) { s.entry.assign(1'025, u'e'); }),
       u"the entry's name is too long"},
      {archive(u"/x/logs.zip", [&](SearchSource& s) { s.exclude = masks33; }),
       u"at most 32 entry masks per list"},
      {[] {
         auto s = sourceOf(SourceKind::open);
         s.formats.assign(17, u"builtin:csv");
         return s;
       },
       u"at most 16 formats"},
      {[] {
         auto s = sourceOf(SourceKind::open);
         // The first format is known and passes, so the message has to name the second one.
         s.formats = {u"builtin:windows-event-log", u"builtin:nonsense"};
         return s;
       },
       u"unknown format \"builtin:nonsense\""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(messageOf(withSource(c.make())), u"Source 1: " + std::u16string(c.message))
        << toUtf8(c.message);
  }

  auto fine = [](SearchSource source) { return messageOf(withSource(std::move(source))); };
  auto entry1024 = sourceOf(SourceKind::archive, u"/x/logs.zip");
  // The longest name accepted; the table above refuses 1'025 characters.
  entry1024.entry.assign(1'024, u'e');
  EXPECT_EQ(fine(entry1024), u"(runs)");
  auto archives = sourceOf(SourceKind::folder, u"/var/log");
  archives.archives = true;
  archives.entryInclude = u"*.log;nested/*.txt";
  // Question marks are allowed as wildcards, unlike the square brackets tried further down.
  archives.include = u"u_ex2611??.log";
  EXPECT_EQ(fine(archives), u"(runs)");
  // A history's generation is matched without its compression suffix.
  auto dated = sourceOf(SourceKind::history, u"/logs/app-2026-01-05.log.gz");
  dated.series = u"app-{YYYY-MM-DD}.log";
  EXPECT_EQ(fine(dated), u"(runs)");
  auto current = sourceOf(SourceKind::source, u"/logs/app-2026-01-05.log");
  current.series = u"app-{YYYY-MM-DD}.log";
  EXPECT_EQ(fine(current), u"(runs)");
  // The same source that ran a moment ago is refused once its entry mask uses brackets, which
  // shows that entry masks go through the same syntax check as file masks. Only the start of the
  // sentence is compared.
  archives.entryInclude = u"app[1-2].log";
  EXPECT_TRUE(fine(archives).starts_with(u"Source 1: the file mask \"app[1-2].log\" uses [ ] or { }"));
  // A single compressed file can be a log's history, in contrast to the .tar.gz refused in the
  // table.
  EXPECT_EQ(fine(sourceOf(SourceKind::history, u"/var/log/syslog.gz")), u"(runs)");
}

TEST(DefinitionChecks, ConditionsAreNumberedAndPlaced) {
  EXPECT_EQ(messageOf(plainSearch({})), u"Add a condition - text, a field condition or a time range");

  // Conditions are numbered in reading order across groups, and the groups take no number: a is 1,
  // b is 2 and level is 3. The path instead gives child indexes from 0, so {1, 1} is the second
  // child of the root's second child.
  auto nested = plainSearch(
      {PredicateNode::textNode(u"a", false),
       PredicateNode::anyGroup({PredicateNode::textNode(u"b", false),
                                PredicateNode::fromCondition({u"level", FieldOp::Equals, u""})})});
  const auto problem = validateDefinition(nested);
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->message, u"Condition 3: type the value to compare level with");
  EXPECT_EQ(problem->path, (std::vector<std::uint16_t>{1, 1}));
  EXPECT_EQ(problem->source, -1);

  // Asking whether a field exists compares nothing, so the empty value that was refused is now
  // fine.
  nested.predicate.children[1].children[1].field.op = FieldOp::Exists;
  EXPECT_EQ(messageOf(nested), u"(runs)");

  PredicateNode source;
  source.kind = PredicateKind::source;
  // The search has one source, with index 0, so index 1 names nothing.
  source.source = 1;
  // Equal ends are refused as well: To has to be strictly later than From.
  auto badFrom = PredicateNode::timeRangeNode(5, 5);
  auto both = PredicateNode::relativeTimeNode(10'000'000);
  // A relative range takes its end from the present, so a fixed end beside it contradicts it.
  both.to = 3;
  struct Case {
    PredicateNode node;
    std::u16string_view message;
  };
  const Case kCases[] = {
      {PredicateNode::textNode(u"", false), u"type the text to find"},
      {PredicateNode::regexNode(u"", false), u"type the regular expression"},
      {PredicateNode::fromCondition({u"", FieldOp::Exists, u""}), u"choose a field"},
      {badFrom, u"To must be later than From"},
      {PredicateNode::timeRangeNode(std::nullopt, std::nullopt), u"set From, To or both"},
      {both, u"a relative time range (the last ...) has no From or To"},
      {PredicateNode::relativeTimeNode(kMaxRelativeSpanTicks + 1),
       u"the last ... must be between 1 second and 400 days"},
      {PredicateNode::relativeTimeNode(0), u"the last ... must be between 1 second and 400 days"},
      {source, u"the source it names is not in the search"},
      {PredicateNode::anyGroup({}), u""},
  };
  for (const auto& c : kCases) {
    // An empty message in the table stands for the ANY group, whose sentence carries no condition
    // number. It is kept apart because the other expected texts are built with the "Condition 1: "
    // prefix.
    const auto expected = c.message.empty() ? std::u16string(u"An ANY group needs at least one condition")
                                            : u"Condition 1: " + std::u16string(c.message);
    EXPECT_EQ(messageOf(plainSearch({c.node})), expected) << toUtf8(c.message);
  }
  // The upper limit itself is accepted; the table refuses a span one tick longer.
  EXPECT_EQ(messageOf(plainSearch({PredicateNode::relativeTimeNode(kMaxRelativeSpanTicks)})), u"(runs)");
  const auto regex = messageOf(plainSearch({PredicateNode::regexNode(u"(unclosed", false)}));
  // The prefix "Condition 1: " has 13 characters, so more than 14 means that an explanation of the
  // syntax error follows. Its wording belongs to the regex engine and is not fixed here.
  EXPECT_TRUE(regex.starts_with(u"Condition 1: ") && regex.size() > 14) << toUtf8(regex);
}

TEST(DefinitionChecks, MetricAndNumberConditions) {
  // Builds a search with one metric source and one condition on it, applies the change and returns
  // the resulting text. With a single source, index 0 is the one a condition can name.
  auto metricSearch = [](auto change) {
    SearchDefinition definition;
    definition.sources = {metricSource()};
    auto node = metricCondition();
    change(node);
    definition.predicate = PredicateNode::group({node});
    return messageOf(definition);
  };
  EXPECT_EQ(metricSearch([](PredicateNode&) {}), u"(runs)");
  EXPECT_EQ(metricSearch([](PredicateNode& n) { n.source = 1; }),
            u"Condition 1: a metric condition compares a metric source - choose one");
  EXPECT_EQ(metricSearch([](PredicateNode& n) { n.metricValue = NAN; }),
            u"Condition 1: type the value to compare with");
  // Makes a change that sets an aggregate with its window and its "for" time. The two numbers are
  // captured by value so that the change can be applied after this call has returned.
  auto avg = [](std::uint64_t window, std::uint64_t forMs) {
    return [=](PredicateNode& n) {
      n.aggregate = MetricAggregate::avg;
      n.windowMs = window;
      n.forMs = forMs;
    };
  };
  // One millisecond under the smallest window; the next check shows that 1'000 runs.
  EXPECT_EQ(metricSearch(avg(999, 0)),
            u"Condition 1: an average, minimum or maximum covers 1 second to 60 minutes");
  EXPECT_EQ(metricSearch(avg(1'000, 0)), u"(runs)");
  EXPECT_EQ(metricSearch(avg(1'000, 1'000)),
            u"Condition 1: \"for\" applies to the latest value (an aggregate has its window)");
  // The aggregate is left at the latest value here, so a window has nothing to cover and is
  // refused instead of being ignored.
  EXPECT_EQ(metricSearch([](PredicateNode& n) { n.windowMs = 5'000; }),
            u"Condition 1: the latest value has no window - choose average, minimum or maximum for one");
  EXPECT_EQ(metricSearch([](PredicateNode& n) { n.forMs = 500; }),
            u"Condition 1: \"for\" is 1 second to 60 minutes");
  EXPECT_EQ(metricSearch([](PredicateNode& n) { n.forMs = 1'000; }), u"(runs)");

  // Starts from a number condition that runs with just its field named, so each change below
  // brings in exactly one fault.
  auto numberSearch = [](auto change) {
    NumberCondition number;
    number.extraction.field = u"elapsed";
    change(number);
    return messageOf(plainSearch({PredicateNode::numberNode(number)}));
  };
  EXPECT_EQ(numberSearch([](NumberCondition&) {}), u"(runs)");
  EXPECT_EQ(numberSearch([](NumberCondition& n) { n.scale = 0; }),
            u"Condition 1: the scale must be a positive number");
  // Infinity is greater than zero, so a check for a positive scale alone would let it through; the
  // scale must be finite too.
  EXPECT_EQ(numberSearch([](NumberCondition& n) { n.scale = INFINITY; }),
            u"Condition 1: the scale must be a positive number");
  EXPECT_EQ(numberSearch([](NumberCondition& n) { n.value = NAN; }),
            u"Condition 1: type the number to compare with");
  EXPECT_EQ(numberSearch([](NumberCondition& n) { n.extraction.field.clear(); }),
            u"Condition 1: name the field the number is in");
  EXPECT_EQ(numberSearch([](NumberCondition& n) {
              // The pattern is valid and has a capture, but no group name is given, so it is
              // unclear which capture holds the number.
              n.extraction.extract = Extractor::Regex;
              n.extraction.pattern = u"elapsed=(?<ms>\\d+)";
            }),
            u"Condition 1: a regular expression and the name of its capture group are needed "
            u"(elapsed:\\s*(?<ms>[0-9.]+)ms, group ms)");
  const auto unknownGroup = numberSearch([](NumberCondition& n) {
    n.extraction.extract = Extractor::Regex;
    n.extraction.pattern = u"elapsed=(?<ms>\\d+)";
    // The pattern has a group "ms" but none called "other". The reason's wording is left open;
    // there just has to be one after the prefix.
    n.extraction.group = u"other";
  });
  EXPECT_TRUE(unknownGroup.starts_with(u"Condition 1: ") && unknownGroup != u"Condition 1: ")
      << toUtf8(unknownGroup);
}

TEST(DefinitionChecks, MetricFamilyStandsApart) {
  SearchDefinition records;
  records.sources = {metricSource()};
  records.predicate = PredicateNode::group({PredicateNode::textNode(u"x", false)});
  EXPECT_EQ(messageOf(records),
            u"Text, field and time conditions apply to log records and events, not to metric samples - use a "
            u"metric "
            u"condition");
  // The text condition is still there and would be refused for a metric. The mixture of sources is
  // reported instead, so it takes precedence over the conditions.
  records.sources.push_back(sourceOf(SourceKind::source, u"/a.log"));
  EXPECT_EQ(
      messageOf(records),
      u"A metric and a log or event source describe different evidence - search them separately (relating "
      u"them in time is a sequence)");
}

TEST(DefinitionChecks, GroupsNestFourLevels) {
  auto deep = PredicateNode::textNode(u"x", false);
  // Five nested groups, to which plainSearch adds the root as a sixth. The path of five zeros
  // leads to the innermost group, the fifth below the root; the text node inside it would have a
  // path of six.
  for (int i = 0; i < 5; ++i) deep = PredicateNode::group({deep});
  const auto problem = validateDefinition(plainSearch({deep}));
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->message, u"Groups nest at most 4 levels deep");
  EXPECT_EQ(problem->path, (std::vector<std::uint16_t>{0, 0, 0, 0, 0}));

  // 32 conditions and the root group make 33 nodes, one too many. With 31 conditions the total is
  // exactly 32 and the search runs.
  std::vector<PredicateNode> many(32, PredicateNode::textNode(u"x", false));
  EXPECT_EQ(messageOf(plainSearch(many)), u"A search has at most 32 conditions and groups");
  many.pop_back();
  EXPECT_EQ(messageOf(plainSearch(many)), u"(runs)");
}

// Builds a sequence over two log files in which each step has one text condition. Steps after the
// first may follow within 10'000'000 ticks, which is one second; the first step gets no window
// because nothing comes before it. The definition's own predicate stays empty, which a sequence
// allows although a plain search does not.
SearchDefinition sequenceSearch(std::size_t steps) {
  SearchDefinition definition;
  definition.sources = {sourceOf(SourceKind::source, u"/a.log"), sourceOf(SourceKind::source, u"/b.log")};
  definition.sequence.emplace();
  for (std::size_t i = 0; i < steps; ++i) {
    SequenceStep step;
    step.predicate = PredicateNode::group({PredicateNode::textNode(u"x", false)});
    if (i > 0) step.latest = 10'000'000;
    definition.sequence->steps.push_back(step);
  }
  return definition;
}

TEST(DefinitionChecks, SequenceStepsAndWindows) {
  EXPECT_EQ(messageOf(sequenceSearch(2)), u"(runs)");
  EXPECT_EQ(messageOf(sequenceSearch(1)), u"A sequence has at least 2 steps");
  EXPECT_EQ(messageOf(sequenceSearch(9)), u"A sequence has at most 8 steps");

  auto deep = PredicateNode::textNode(u"x", false);
  for (int i = 0; i < 5; ++i) deep = PredicateNode::group({deep});
  auto nested = sequenceSearch(3);
  // The second step gets the deep group, so the message must say "Step 2" while the step index is
  // 1.
  nested.sequence->steps[1].predicate.children.push_back(deep);
  auto problem = validateDefinition(nested);
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->message, u"Step 2, groups nest at most 4 levels deep");
  EXPECT_EQ(problem->step, 1);

  // Sets the window of the middle step in a fresh sequence of three, so one trial leaves nothing
  // behind for the next.
  auto window = [](std::int64_t earliest, std::int64_t latest) {
    auto definition = sequenceSearch(3);
    definition.sequence->steps[1].earliest = earliest;
    definition.sequence->steps[1].latest = latest;
    return validateDefinition(definition);
  };
  problem = window(20'000'000, 10'000'000);
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->message, u"Step 2: Latest must not be before Earliest");
  // The window flag separates a fault in the step's delays from one in its conditions, as both
  // carry the same step index.
  EXPECT_TRUE(problem->window);
  EXPECT_EQ(problem->step, 1);
  // A millisecond is 10'000 ticks: 20'000 is 2 ms and passes, 15'000 is 1.5 ms and is refused.
  EXPECT_FALSE(window(0, 20'000));
  EXPECT_EQ(window(0, 15'000)->message, u"Step 2: delays are whole milliseconds");
  EXPECT_EQ(window(-10'000, 0)->message,
            u"Step 2: Earliest must not be negative - a sequence runs forward in time");
  // The limit is exceeded by a whole millisecond, since a single tick more would also break the
  // rule of whole milliseconds and blur which check answers.
  EXPECT_EQ(window(0, kMaxStepDelayTicks + 10'000)->message,
            u"Step 2: Latest is at most 1 day after the previous step");

  auto first = sequenceSearch(2);
  first.sequence->steps[0].latest = 10'000;
  EXPECT_EQ(messageOf(first), u"Step 1: the first step has no window - it is where a sequence starts");

  auto sources = sequenceSearch(2);
  // Step sources are indexes into the definition's sources. The two files have the indexes 0 and
  // 1, so naming 1 twice is a duplicate and 2 is out of range.
  sources.sequence->steps[1].sources = {1, 0, 1};
  EXPECT_EQ(messageOf(sources), u"Step 2: a source is named twice");
  sources.sequence->steps[1].sources = {2};
  EXPECT_EQ(messageOf(sources), u"Step 2: the source it names is not in the search");
  auto empty = sequenceSearch(2);
  empty.sequence->steps[0].predicate.children.clear();
  EXPECT_EQ(messageOf(empty), u"Step 1: add a condition - text, a field condition or a time range");

  auto condition = sequenceSearch(3);
  condition.sequence->steps[2].predicate.children.push_back(PredicateNode::textNode(u"", false));
  EXPECT_EQ(messageOf(condition), u"Step 3, condition 2: type the text to find");
  // The definition's own predicate applies to every step. Its fault is reported although step 3
  // still has one, so it is checked before the steps.
  condition.predicate.children.push_back(PredicateNode::textNode(u"", false));
  EXPECT_EQ(messageOf(condition), u"Every step, condition 1: type the text to find");

  auto session = sequenceSearch(2);
  session.sources.push_back(sourceOf(SourceKind::session));
  // The earlier search is named, so the source is complete in itself; it is refused because it
  // stands in a sequence.
  session.sources.back().session = 4;
  EXPECT_EQ(messageOf(session),
            u"Source 3: a sequence searches sources - not the results of an earlier search");

  auto metric = sequenceSearch(2);
  metric.sequence->steps[1].predicate.children.push_back(metricCondition());
  EXPECT_EQ(messageOf(metric),
            u"Metric conditions in sequence steps are not supported yet - a sequence relates log records and "
            u"events");
}

TEST(DefinitionChecks, StepsShareNinetySixNodes) {
  auto definition = sequenceSearch(4);
  for (auto& step : definition.sequence->steps) {
    // 23 conditions and the step's root group make 24 nodes, and four such steps reach the limit
    // of 96 exactly. One more condition makes 97, while every step on its own stays below the 32
    // that a plain search may have.
    step.predicate.children.assign(23, PredicateNode::textNode(u"x", false));  // 24 nodes per step
  }
  EXPECT_EQ(messageOf(definition), u"(runs)");
  definition.sequence->steps[3].predicate.children.push_back(PredicateNode::textNode(u"x", false));
  EXPECT_EQ(messageOf(definition), u"A sequence has at most 96 conditions and groups in its steps");
}

TEST(DefinitionChecks, CorrelationParts) {
  FieldExtraction field;
  field.field = u"requestId";
  auto definition = sequenceSearch(3);
  definition.sequence->correlation.push_back({u"", KeyCompare::Exact, {field}});
  // Two mappings for three steps fit neither form: a single mapping is shared by the steps, and
  // otherwise there has to be one for each.
  definition.sequence->correlation.push_back({u"", KeyCompare::Exact, {field, field}});
  auto problem = validateDefinition(definition);
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->message, u"Correlation key 2: one mapping for every step, or one for each step");
  EXPECT_EQ(problem->key, 1);

  definition.sequence->correlation[1].mappings.push_back(field);
  EXPECT_EQ(messageOf(definition), u"(runs)");
  // With one mapping for each step, the mapping's index gives the step, so emptying the third is
  // reported as step 3 with index 2.
  definition.sequence->correlation[1].mappings[2].field.clear();
  problem = validateDefinition(definition);
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->message, u"Correlation key 2, step 3: choose the field that holds the value");
  EXPECT_EQ(problem->step, 2);
  EXPECT_EQ(problem->key, 1);

  // Five parts are one too many. The key index 4 points at the first part beyond the limit.
  definition.sequence->correlation.assign(5, {u"", KeyCompare::Exact, {field}});
  problem = validateDefinition(definition);
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->message, u"A correlation key has at most 4 parts");
  EXPECT_EQ(problem->key, 4);

  struct Case {
    std::function<void(FieldExtraction&)> change;
    std::u16string_view message;
  };
  const Case kCases[] = {
      {[](FieldExtraction& m) { m.extract = Extractor::After; },
       u"type the text the value follows (\"requestId=\")"},
      {[](FieldExtraction& m) { m.extract = Extractor::Delimited; }, u"type the delimiter"},
      {[](FieldExtraction& m) {
         m.extract = Extractor::Delimited;
         // The delimiter is now given, so the check moves on to the part number, which is still at
         // its default and is refused.
         m.text = u":";
       },
       u"the part is counted from 1"},
      {[](FieldExtraction& m) { m.extract = Extractor::PathSegment; }, u"the path segment is counted from 1"},
      {[](FieldExtraction& m) { m.extract = Extractor::QueryParameter; }, u"type the query parameter's name"},
      {[](FieldExtraction& m) { m.normalize.assign(5, {}); }, u"at most 4 normalizations"},
      {[](FieldExtraction& m) {
         m.normalize = {{NormalizeOp::RemovePrefix, u""}};
       },
       u"type the prefix to remove"},
  };
  for (const auto& c : kCases) {
    // Each case alters its own copy of the sound mapping. The check is called directly with a
    // prefix, key index 0 and step -1, and both the prefix and the step must come back unchanged
    // in the problem.
    auto mapping = field;
    c.change(mapping);
    const auto found = checkCorrelationMapping(mapping, u"Correlation key 1: ", 0, -1);
    ASSERT_TRUE(found) << toUtf8(c.message);
    EXPECT_EQ(found->message, u"Correlation key 1: " + std::u16string(c.message));
    EXPECT_EQ(found->step, -1);
  }
  auto regex = field;
  regex.extract = Extractor::Regex;
  regex.pattern = u"id=(?<id>\\w+)";
  regex.group = u"id";
  EXPECT_FALSE(checkCorrelationMapping(regex, u"", 0, -1));
  // The open parenthesis is not closed, so a mapping that was just accepted now fails on its
  // pattern alone.
  regex.pattern = u"id=(";
  EXPECT_TRUE(checkCorrelationMapping(regex, u"", 0, -1));
}

TEST(DefinitionChecks, LiveAlertProblemsListEveryReason) {
  // This definition has three separate obstacles to a live alert: a sequence, a source that stands
  // for whatever is open, and a range with fixed dates. A check that stopped at the first one
  // would return a single text.
  auto definition = sequenceSearch(2);
  definition.sources = {sourceOf(SourceKind::open)};
  definition.predicate.children.push_back(PredicateNode::timeRangeNode(1, 2));
  const auto problems = liveAlertProblems(definition);
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0],
            u"A temporal sequence is not evaluated live yet - it runs as a search (live sequence alerts are "
            u"post-V1)");
  EXPECT_EQ(problems[1],
            u"Source 1: \"all open sources\" changes with what is open - name the files the alert watches");
  EXPECT_EQ(problems[2],
            u"A dated time range is historical - an alert sees new data; remove it or make it relative (the "
            u"last ...)");

  SearchDefinition metrics;
  metrics.sources = {metricSource(), sourceOf(SourceKind::source, u"eventlog://System")};
  // Nine conditions are one over the limit for a metric alert. The relative time added next is
  // allowed in other alerts but not here, where only metric conditions are decided.
  metrics.predicate = PredicateNode::group(std::vector<PredicateNode>(9, metricCondition()));
  metrics.predicate.children.push_back(PredicateNode::relativeTimeNode(10'000'000));
  // The refusal passed as second argument comes from outside this check. It is expected last,
  // after the four reasons found in the definition itself.
  const auto texts =
      liveAlertProblems(metrics, Refusal{u"Evidence 1: An alert keeps evidence from at most 8 sources"});
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_TRUE(texts[0].starts_with(u"A metric and a log or event source"));
  EXPECT_EQ(texts[1],
            u"Source 2: an event log is not an alert trigger yet - it can be evidence (Evidence to collect)");
  EXPECT_EQ(texts[2], u"A metric alert has at most 8 metric conditions - this one has 9");
  EXPECT_TRUE(texts[3].starts_with(u"A metric alert decides metric conditions only"));
  EXPECT_EQ(texts[4], u"Evidence 1: An alert keeps evidence from at most 8 sources");

  // A named file with a relative range is what a live alert can watch, so the list stays empty.
  // This is the counterpart to the dated range and the open sources refused above.
  SearchDefinition file = plainSearch({PredicateNode::relativeTimeNode(10'000'000)});
  file.sources = {sourceOf(SourceKind::source, u"/var/log/app.log")};
  EXPECT_TRUE(liveAlertProblems(file).empty());
}

}  // namespace
}  // namespace qv
