/*
 * Decides whether a search definition can run and describes the first obstacle with a message and
 * its place. Sources are checked first, then the mix of metrics and records, then either the
 * sequence or the single predicate. Checks of one item return a bare refusal, to which the callers
 * add a prefix and a position. A PredicateChecker carries the node count, the path and the first
 * problem through a predicate walk, which stops once a problem is set. The check for live alerts
 * differs: it gathers a list of objections.
 */
#include "search/checks/DefinitionChecks.h"

#include <algorithm>
#include <cmath>

#include "core/base/Format.h"
#include "core/regex/Regex.h"
#include "core/text/display/DisplayText.h"
#include "core/text/find/CaseText.h"
#include "core/time/TimeValue.h"
#include "formats/catalogue/FormatReference.h"
#include "formats/extraction/FieldExtractionJson.h"
#include "search/checks/FileMasks.h"
#include "series/patterns/NamePattern.h"
#include "sources/archive/ArchiveKind.h"

namespace qv {

namespace {

// In milliseconds, 1 second to 60 minutes; the bounds hold both for an aggregate's window and for
// a "for" duration.
constexpr std::uint64_t kMinMetricWindowMs = 1'000;
constexpr std::uint64_t kMaxMetricWindowMs = 3'600'000;
constexpr std::size_t kMaxLiveMetricConditions = 8;
constexpr std::u16string_view kEventLogFormat = u"builtin:windows-event-log";

// Fills in the message only; the caller adds the source, step or key where there is one to point
// at.
DefinitionProblem problemAt(std::u16string message) {
  DefinitionProblem problem;
  problem.message = std::move(message);
  return problem;
}

bool isEventLogPath(std::u16string_view path) {
  return startsWithNoCase(path, u"eventlog://") || startsWithNoCase(path, u"evtx://");
}

// Whether one mask list is usable, or why not.
Checked<void> checkFolderMaskList(std::u16string_view list) {
  const auto masks = splitMaskList(list);
  if (masks.size() > kMaxMasksPerList)
    return Refusal{format(u"at most {} file masks per list", kMaxMasksPerList)};
  for (const auto& mask : masks) {
    if (!maskStaysInFolder(mask))
      return Refusal{format(u"the file mask \"{}\" points outside the folder", mask)};
    if (Checked<void> usable = checkFileMaskSyntax(mask); !usable) return usable;
  }
  return {};
}

Checked<void> checkFolderSource(const SearchSource& source) {
  if (source.path.empty()) return Refusal{u"choose a folder"};
  // Both lists follow the same rules, and each has the full mask limit to itself.
  for (const auto* list : {&source.include, &source.exclude}) {
    if (Checked<void> usable = checkFolderMaskList(*list); !usable) return usable;
  }
  if (source.nestedArchives) {
    return Refusal{
        u"archives inside archives are not searched (an archive in an archive is a binary entry) - leave "
        u"nestedArchives off"};
  }
  // Entry masks are optional, so the switch for archive contents matters only once there are some.
  if (source.entryInclude.empty()) return {};
  if (!source.archives) {
    return Refusal{
        u"entry masks choose entries of archives - turn on archive contents (\"archives\":true) or leave "
        u"them "
        u"empty"};
  }
  const auto masks = splitMaskList(source.entryInclude);
  if (masks.size() > kMaxMasksPerList) return Refusal{format(u"at most {} entry masks", kMaxMasksPerList)};
  // These masks choose entries of archives and not files of the folder, so they are not tested for
  // pointing outside it.
  for (const auto& mask : masks) {
    if (Checked<void> usable = checkFileMaskSyntax(mask); !usable) return usable;
  }
  return {};
}

// `name` is the file name the series must take in: a history's is without its compression suffix.
Checked<void> checkSeriesMember(const SearchSource& source, std::u16string_view name) {
  const auto pattern = parseNamePattern(source.series);
  if (!pattern) {
    return Refusal{format(
        u"\"{}\" is not a dated series pattern (one date token such as {{YYYY-MM-DD}} or {{YYMMDD}}, an "
        u"optional time {{HH...}}, an optional {{N}})",
        source.series)};
  }
  // Any status other than a match is refused, so the chosen file must itself belong to the series.
  if (pattern->match(name).status != NameMatch::Status::Match) {
    return Refusal{format(u"\"{}\" is not a member of the series {}", name, source.series)};
  }
  return {};
}

Checked<void> checkHistorySource(const SearchSource& source) {
  if (source.path.empty()) return Refusal{u"choose the log file whose history to search"};
  if (isEventLogPath(source.path)) return Refusal{u"an event log has no file history"};
  // Judged by the file name alone. Only containers are refused here; a log compressed as a single
  // stream may still have a history.
  if (isContainerKind(archiveKindOfName(fileNameOfPath(source.path)))) {
    return Refusal{u"a ZIP or TAR archive is not a log's history - search it as an archive"};
  }
  if (source.series.empty()) return {};
  // The suffix goes first because the pattern describes the plain log's name, and a compressed
  // member would not match it otherwise.
  return checkSeriesMember(source, stripCompressionSuffix(fileNameOfPath(source.path)));
}

Checked<void> checkArchiveSource(const SearchSource& source) {
  if (source.path.empty()) return Refusal{u"choose the archive or compressed file"};
  const auto name = fileNameOfPath(source.path);
  const auto kind = archiveKindOfName(name);
  if (kind == ArchiveKind::None) {
    return Refusal{format(
        u"\"{}\" is not a file Varnek reads as an archive (varnek_list_formats: archiveFormats)", name)};
  }
  // For an archive source the include and exclude lists choose entries inside it, not files on
  // disk.
  const bool entryMasks = !source.include.empty() || !source.exclude.empty();
  // A single compressed stream has nothing to choose from, so both ways of choosing, by entry name
  // and by masks, are refused together.
  if (isCompressedStreamKind(kind) && (!source.entry.empty() || entryMasks)) {
    return Refusal{
        u"a compressed log (gzip, zstd, xz, bzip2, lz4) holds one log - it has no entries to choose"};
  }
  if (!source.entry.empty() && entryMasks) return Refusal{u"choose one entry or entry masks, not both"};
  if (source.entry.size() > kMaxEntryNameLength) return Refusal{u"the entry's name is too long"};
  if (splitMaskList(source.include).size() > kMaxMasksPerList ||
      splitMaskList(source.exclude).size() > kMaxMasksPerList) {
    return Refusal{format(u"at most {} entry masks per list", kMaxMasksPerList)};
  }
  return {};
}

Checked<void> checkSourceOfKind(const SearchSource& source) {
  switch (source.kind) {
    case SourceKind::source:
      if (source.path.empty()) return Refusal{u"choose the file or event log"};
      // A source without a series is complete with its path, event logs included; the refusal of
      // event logs below concerns the series only.
      if (source.series.empty()) return {};
      if (isEventLogPath(source.path)) return Refusal{u"an event log has no dated file series"};
      return checkSeriesMember(source, fileNameOfPath(source.path));
    case SourceKind::folder:
      return checkFolderSource(source);
    case SourceKind::session:
      // Zero stands for no search chosen.
      if (source.session == 0) return Refusal{u"choose the search whose results to search"};
      return {};
    case SourceKind::metric:
      if (source.metric.object.empty() || source.metric.counter.empty()) {
        return Refusal{u"choose the metric (an object and a counter)"};
      }
      if (!source.formats.empty()) return Refusal{u"a metric has no file format"};
      return {};
    case SourceKind::history:
      return checkHistorySource(source);
    case SourceKind::archive:
      return checkArchiveSource(source);
    case SourceKind::open:
      return {};
  }
  // Reached only by a kind outside the listed ones, since each case above returns.
  return {};
}

Checked<void> checkSourceEntry(const SearchSource& source, bool inSequence) {
  // The source itself is checked before its formats, so a missing path is reported ahead of an
  // unknown format.
  if (Checked<void> usable = checkSourceOfKind(source); !usable) return usable;
  if (source.formats.size() > kMaxSourceFormats)
    return Refusal{format(u"at most {} formats", kMaxSourceFormats)};
  for (const auto& id : source.formats) {
    // The event log format is accepted by its text; other ids must be known to formatIdFromText.
    if (id != kEventLogFormat && !formatIdFromText(id)) return Refusal{format(u"unknown format \"{}\"", id)};
  }
  if (inSequence && source.kind == SourceKind::session) {
    return Refusal{u"a sequence searches sources - not the results of an earlier search"};
  }
  return {};
}

std::optional<DefinitionProblem> checkSources(const SearchDefinition& definition) {
  if (definition.sources.empty()) return problemAt(u"Choose where to search - at least one source");
  if (definition.sources.size() > kMaxDefinitionSources) {
    return problemAt(format(u"A search has at most {} sources", kMaxDefinitionSources));
  }
  for (std::size_t i = 0; i < definition.sources.size(); ++i) {
    const Checked<void> usable = checkSourceEntry(definition.sources[i], definition.sequence.has_value());
    if (usable) continue;
    // The message counts from 1 and the field from 0: the first source reads "Source 1" and is
    // stored as 0.
    auto problem = problemAt(format(u"Source {}: {}", i + 1, usable.problem()));
    problem.source = static_cast<std::int32_t>(i);
    return problem;
  }
  return std::nullopt;
}

// Walks every node of the root predicate and of each step predicate.
template <typename Visit>
void forEachNode(const SearchDefinition& definition, Visit visit) {
  // An explicit stack is used because validateMetricFamily walks the tree before validatePredicate
  // has limited its depth, and recursion would grow with the nesting. Later children come out
  // first, so a visitor must not depend on the order. The pointers stay valid as long as the
  // definition is not changed during the walk.
  std::vector<const PredicateNode*> pending{&definition.predicate};
  if (definition.sequence) {
    for (const auto& step : definition.sequence->steps) pending.push_back(&step.predicate);
  }
  while (!pending.empty()) {
    const PredicateNode* node = pending.back();
    pending.pop_back();
    visit(*node);
    for (const auto& child : node->children) pending.push_back(&child);
  }
}

bool isWholeMilliseconds(std::int64_t ticks) {
  // With ticks of 100 ns, 20,000 is 2 ms and passes, while 25,000 is 2.5 ms and fails.
  return ticks % kTicksPerMillisecond == 0;
}

Checked<void> checkMetricCondition(const PredicateNode& node, const SearchDefinition& definition) {
  // The range test must come first, as it guards the index in the second half.
  if (node.source >= definition.sources.size() ||
      definition.sources[node.source].kind != SourceKind::metric) {
    return Refusal{u"a metric condition compares a metric source - choose one"};
  }
  // Refuses NaN as well as the infinities, which no sample could be compared with usefully.
  if (!std::isfinite(node.metricValue)) return Refusal{u"type the value to compare with"};
  // The two time spans exclude each other. An average needs windowMs and no forMs, so a window of
  // 500 is refused; the latest value takes no window but may have a forMs, such as 30,000 for half
  // a minute.
  if (node.aggregate != MetricAggregate::latest) {
    if (node.windowMs < kMinMetricWindowMs || node.windowMs > kMaxMetricWindowMs) {
      return Refusal{u"an average, minimum or maximum covers 1 second to 60 minutes"};
    }
    if (node.forMs != 0) return Refusal{u"\"for\" applies to the latest value (an aggregate has its window)"};
  } else if (node.windowMs != 0) {
    return Refusal{u"the latest value has no window - choose average, minimum or maximum for one"};
  }
  // Only a condition on the latest value still gets here with forMs set, and zero means that it
  // has none.
  if (node.forMs != 0 && (node.forMs < kMinMetricWindowMs || node.forMs > kMaxMetricWindowMs)) {
    return Refusal{u"\"for\" is 1 second to 60 minutes"};
  }
  return {};
}

Checked<void> checkNumberCondition(const NumberCondition& number) {
  if (!std::isfinite(number.value)) return Refusal{u"type the number to compare with"};
  // Zero and negative scales fail the comparison, NaN and infinity the finite test.
  if (!std::isfinite(number.scale) || !(number.scale > 0))
    return Refusal{u"the scale must be a positive number"};
  const auto& extraction = number.extraction;
  // The empty parts are looked for before compiling, so that the user is told what to fill in and
  // does not get a compiler's message.
  if (extraction.input == ExtractionInput::Field && extraction.field.empty()) {
    return Refusal{u"name the field the number is in"};
  }
  if (extraction.extract == Extractor::Regex && (extraction.pattern.empty() || extraction.group.empty())) {
    return Refusal{
        u"a regular expression and the name of its capture group are needed "
        u"(elapsed:\\s*(?<ms>[0-9.]+)ms, "
        u"group ms)"};
  }
  // Compiled only to learn whether it can be; the result is dropped and a refusal is handed on
  // unchanged.
  auto compiled = compileFieldExtraction(extraction);
  if (compiled) return {};
  return compiled.refusal();
}

Checked<void> checkTimeCondition(const PredicateNode& node) {
  // A relative range stands alone, and its branch returns before the rules for From and To.
  if (node.last) {
    if (node.from || node.to) return Refusal{u"a relative time range (the last ...) has no From or To"};
    if (*node.last < 1 || *node.last > kMaxRelativeSpanTicks) {
      return Refusal{u"the last ... must be between 1 second and 400 days"};
    }
    return {};
  }
  // Equal bounds are refused too. One bound alone is enough and leaves the range open on the other
  // side.
  if (node.from && node.to && *node.from >= *node.to) return Refusal{u"To must be later than From"};
  if (!node.from && !node.to) return Refusal{u"set From, To or both"};
  return {};
}

Checked<void> checkConditionNode(const PredicateNode& node, const SearchDefinition& definition) {
  switch (node.kind) {
    case PredicateKind::text:
      if (node.text.empty()) return Refusal{u"type the text to find"};
      return {};
    case PredicateKind::regex: {
      if (node.text.empty()) return Refusal{u"type the regular expression"};
      // Compiled with the condition's own case setting and then dropped; only the error text is of
      // use here.
      auto code = compileRegex(node.text, node.matchCase);
      if (code) return {};
      return Refusal{code.problem().empty() ? u"invalid regular expression" : code.problem()};
    }
    case PredicateKind::field:
      if (node.field.field.empty()) return Refusal{u"choose a field"};
      // An operator that takes no value may leave it empty.
      if (fieldOpTakesValue(node.field.op) && node.field.value.empty()) {
        return Refusal{format(u"type the value to compare {} with", node.field.field)};
      }
      return {};
    case PredicateKind::time:
      return checkTimeCondition(node);
    case PredicateKind::source:
      if (node.source >= definition.sources.size())
        return Refusal{u"the source it names is not in the search"};
      return {};
    case PredicateKind::metric:
      return checkMetricCondition(node, definition);
    case PredicateKind::number:
      return checkNumberCondition(node.number);
    case PredicateKind::all:
    case PredicateKind::any:
      // validatePredicate handles groups itself and sends only conditions here.
      break;
  }
  return {};
}

// Copies the path and step as they stand, so it must be called while the checker is still at the
// failing node. Setting the problem also ends the walk.
void note(PredicateChecker& checker, std::u16string message) {
  DefinitionProblem problem = problemAt(std::move(message));
  problem.path = checker.path;
  problem.step = checker.step;
  checker.problem = std::move(problem);
}

// `window` tells whether the step's delay is at fault or its sources and condition.
std::optional<DefinitionProblem> stepProblem(std::size_t index, std::u16string text, bool window) {
  auto problem = problemAt(format(u"Step {}: {}", index + 1, text));
  problem.step = static_cast<std::int32_t>(index);
  problem.window = window;
  return problem;
}

Checked<void> checkStepWindow(const SequenceStep& step, std::size_t index) {
  // The first step has no earlier step to measure from, so its window must keep the default
  // values.
  if (index == 0) {
    if (step.after != WindowAnchor::previous || step.earliest != 0 || step.latest != 0) {
      return Refusal{u"the first step has no window - it is where a sequence starts"};
    }
    return {};
  }
  // Together these tests give 0 <= earliest <= latest <= the maximum, so earliest needs no upper
  // limit of its own. Equal values pass and ask for one exact delay.
  if (step.earliest < 0) return Refusal{u"Earliest must not be negative - a sequence runs forward in time"};
  if (step.latest < step.earliest) return Refusal{u"Latest must not be before Earliest"};
  if (step.latest > kMaxStepDelayTicks) return Refusal{u"Latest is at most 1 day after the previous step"};
  if (!isWholeMilliseconds(step.earliest) || !isWholeMilliseconds(step.latest)) {
    return Refusal{u"delays are whole milliseconds"};
  }
  return {};
}

std::optional<DefinitionProblem> checkStep(PredicateChecker& checker, const SequenceStep& step,
                                           std::size_t index) {
  const auto& sources = step.sources;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (sources[i] >= checker.definition.sources.size()) {
      return stepProblem(index, u"the source it names is not in the search", false);
    }
    // Searches only the entries before i. For sources 0, 2, 0 the last one is found at position 0
    // and not at its own position 2, so it is a duplicate; for i = 0 the range is empty and
    // nothing is found. A step that names no source passes.
    if (std::find(sources.begin(), sources.begin() + static_cast<std::ptrdiff_t>(i), sources[i]) !=
        sources.begin() + static_cast<std::ptrdiff_t>(i)) {
      return stepProblem(index, u"a source is named twice", false);
    }
  }
  if (!step.predicate.isGroup()) return stepProblem(index, u"its condition must be a group", false);
  // Tested here because validatePredicate lets an empty group pass at depth 0.
  if (step.predicate.children.empty()) {
    return stepProblem(index, u"add a condition - text, a field condition or a time range", false);
  }
  // The prefix ends in a comma and a space so that the condition's text can follow: "Step 2,
  // condition 1: ...".
  checker.prefix = format(u"Step {}, ", index + 1);
  checker.step = static_cast<std::int32_t>(index);
  // Condition numbers start again in each step, but nodeCount is left to run on, so the node limit
  // covers all steps together.
  checker.conditionNumber = 0;
  validatePredicate(checker, step.predicate, 0);
  if (checker.problem) return checker.problem;
  // Checked last, so a fault in the condition is reported before one in the delay.
  if (Checked<void> window = checkStepWindow(step, index); !window)
    return stepProblem(index, window.problem(), true);
  return std::nullopt;
}

std::optional<DefinitionProblem> checkCorrelation(const SequenceDefinition& sequence) {
  if (sequence.correlation.size() > kMaxCorrelationParts) {
    auto problem = problemAt(format(u"A correlation key has at most {} parts", kMaxCorrelationParts));
    // Counted from 0, this index is the first part over the limit.
    problem.key = static_cast<std::int32_t>(kMaxCorrelationParts);
    return problem;
  }
  for (std::size_t k = 0; k < sequence.correlation.size(); ++k) {
    const auto& mappings = sequence.correlation[k].mappings;
    const auto key = static_cast<std::int32_t>(k);
    // With three steps, one mapping or three are accepted, while none or two are refused.
    if (mappings.size() != 1 && mappings.size() != sequence.steps.size()) {
      auto problem =
          problemAt(format(u"Correlation key {}: one mapping for every step, or one for each step", k + 1));
      problem.key = key;
      return problem;
    }
    for (std::size_t j = 0; j < mappings.size(); ++j) {
      const bool shared = mappings.size() == 1;
      const auto prefix = shared ? format(u"Correlation key {}: ", k + 1)
                                 : format(u"Correlation key {}, step {}: ", k + 1, j + 1);
      // A mapping shared by all steps gets step -1, as its problem belongs to no single step.
      auto problem =
          checkCorrelationMapping(mappings[j], prefix, key, shared ? -1 : static_cast<std::int32_t>(j));
      if (problem) return problem;
    }
  }
  return std::nullopt;
}

Checked<void> checkKeyMapping(const FieldExtraction& mapping) {
  // Applies to every extractor, because each of them works on the field's value.
  if (mapping.input == ExtractionInput::Field && mapping.field.empty())
    return Refusal{u"choose the field that holds the value"};
  switch (mapping.extract) {
    case Extractor::Regex: {
      auto made = makeCaptureExtractor(mapping.pattern, mapping.group, mapping.caseSensitive);
      // Leaves the switch and not the function: the normalizations below must still be checked.
      if (made) break;
      return Refusal{made.problem().empty() ? u"invalid regular expression" : made.problem()};
    }
    case Extractor::After:
      if (mapping.text.empty()) return Refusal{u"type the text the value follows (\"requestId=\")"};
      break;
    case Extractor::Delimited:
      if (mapping.text.empty()) return Refusal{u"type the delimiter"};
      // Parts count from 1, so 0 can only be a missing or wrong number.
      if (mapping.index == 0) return Refusal{u"the part is counted from 1"};
      break;
    case Extractor::PathSegment:
      if (mapping.index == 0) return Refusal{u"the path segment is counted from 1"};
      break;
    case Extractor::QueryParameter:
      if (mapping.name.empty()) return Refusal{u"type the query parameter's name"};
      break;
    // These two have no setting that is required here.
    case Extractor::Whole:
    case Extractor::Substring:
      break;
  }
  if (mapping.normalize.size() > kMaxNormalisations) {
    return Refusal{format(u"at most {} normalizations", kMaxNormalisations)};
  }
  for (const auto& step : mapping.normalize) {
    if (step.op == NormalizeOp::RemovePrefix && step.text.empty())
      return Refusal{u"type the prefix to remove"};
  }
  return {};
}

}  // namespace

// Visits the nodes in reading order and stops at the first problem. The caller passes depth 0 for
// the root and sets the prefix and step beforehand; an empty prefix gives the wording of a plain
// search.
void validatePredicate(PredicateChecker& checker, const PredicateNode& node, std::size_t depth) {
  if (checker.problem) return;
  // Groups count too, the root included: a root with three conditions uses four nodes.
  if (++checker.nodeCount > checker.nodeLimit) {
    note(checker,
         checker.prefix.empty()
             ? format(u"A search has at most {} conditions and groups", checker.nodeLimit)
             : format(u"A sequence has at most {} conditions and groups in its steps", checker.nodeLimit));
    return;
  }
  if (!node.isGroup()) {
    // Numbers run through nested groups in reading order. In ALL(a, ANY(b, c)) the conditions are
    // 1, 2 and 3.
    ++checker.conditionNumber;
    const Checked<void> usable = checkConditionNode(node, checker.definition);
    if (usable) return;
    const auto prefix = checker.prefix.empty()
                            ? format(u"Condition {}: ", checker.conditionNumber)
                            : format(u"{}condition {}: ", checker.prefix, checker.conditionNumber);
    note(checker, prefix + usable.problem());
    return;
  }
  // Refused before the children are visited, which also bounds the recursion.
  if (depth > kMaxGroupDepth) {
    note(checker, checker.prefix.empty()
                      ? format(u"Groups nest at most {} levels deep", kMaxGroupDepth)
                      : format(u"{}groups nest at most {} levels deep", checker.prefix, kMaxGroupDepth));
    return;
  }
  // An empty root is left to the callers: a plain search and a step refuse it, while the
  // conditions common to every step may be empty.
  if (depth > 0 && node.children.empty()) {
    const std::u16string_view name = node.kind == PredicateKind::all ? u"ALL" : u"ANY";
    note(checker, checker.prefix.empty()
                      ? format(u"An {} group needs at least one condition", name)
                      : format(u"{}an {} group needs at least one condition", checker.prefix, name));
    return;
  }
  for (std::size_t i = 0; i < node.children.size() && !checker.problem; ++i) {
    checker.path.push_back(static_cast<std::uint16_t>(i));
    validatePredicate(checker, node.children[i], depth + 1);
    // The index is removed only after a child that passed, so the path leads to the failing node:
    // 0, 1 is the second child of the root's first child.
    if (!checker.problem) checker.path.pop_back();
  }
}

std::optional<DefinitionProblem> checkCorrelationMapping(const FieldExtraction& mapping,
                                                         std::u16string_view prefix, std::int32_t key,
                                                         std::int32_t step) {
  // The mapping's own check knows nothing of its place; the prefix, key and step come from the
  // caller.
  const Checked<void> usable = checkKeyMapping(mapping);
  if (usable) return std::nullopt;
  auto problem = problemAt(std::u16string(prefix) + usable.problem());
  problem.key = key;
  problem.step = step;
  return problem;
}

std::optional<DefinitionProblem> validateMetricFamily(const SearchDefinition& definition) {
  bool metricSource = false;
  bool otherSource = false;
  for (const auto& source : definition.sources) {
    (source.kind == SourceKind::metric ? metricSource : otherSource) = true;
  }
  bool metricCondition = false;
  bool recordCondition = false;
  // Groups are ignored, so only the conditions decide which family the search belongs to.
  forEachNode(definition, [&](const PredicateNode& node) {
    if (node.isGroup()) return;
    (node.kind == PredicateKind::metric ? metricCondition : recordCondition) = true;
  });
  // Without any metric the rest does not apply. From here on a metric source or condition is
  // present, and a sequence is refused for either.
  if (!metricSource && !metricCondition) return std::nullopt;
  if (definition.sequence) {
    return problemAt(
        u"Metric conditions in sequence steps are not supported yet - a sequence relates log records and "
        u"events");
  }
  if (metricSource && otherSource) {
    return problemAt(
        u"A metric and a log or event source describe different evidence - search them separately "
        u"(relating them in time is a sequence)");
  }
  // A metric condition on log sources alone is not stopped here; checkMetricCondition refuses it
  // later, because the source it names is no metric.
  if (recordCondition) {
    return problemAt(
        u"Text, field and time conditions apply to log records and events, not to metric samples - use "
        u"a metric condition");
  }
  return std::nullopt;
}

std::optional<DefinitionProblem> validateSequence(const SearchDefinition& definition) {
  // The caller must have made sure that the definition has a sequence.
  const auto& sequence = *definition.sequence;
  if (sequence.steps.size() < kMinSequenceSteps) {
    return problemAt(format(u"A sequence has at least {} steps", kMinSequenceSteps));
  }
  if (sequence.steps.size() > kMaxSequenceSteps) {
    return problemAt(format(u"A sequence has at most {} steps", kMaxSequenceSteps));
  }
  // The root predicate holds what applies to every step. It has a checker of its own, so its nodes
  // do not count against those of the steps, and it may be empty.
  PredicateChecker every(definition);
  every.prefix = u"Every step, ";
  validatePredicate(every, definition.predicate, 0);
  if (every.problem) return every.problem;

  // One checker serves all steps, so that their nodes add up against the larger scope of a whole
  // sequence.
  PredicateChecker steps(definition);
  steps.nodeLimit = kMaxSequenceNodes;
  for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
    if (auto problem = checkStep(steps, sequence.steps[i], i)) return problem;
  }
  // Comes last because the number of mappings is compared with the number of steps, which has been
  // checked by now.
  return checkCorrelation(sequence);
}

std::optional<DefinitionProblem> validateDefinition(const SearchDefinition& definition) {
  // Comes first because conditions name sources by index, and their checks look into this list.
  if (auto problem = checkSources(definition)) return problem;
  if (auto problem = validateMetricFamily(definition)) return problem;
  if (definition.sequence) return validateSequence(definition);
  // An empty root passes validatePredicate, so a search without conditions has to be caught here.
  if (definition.predicate.children.empty()) {
    return problemAt(u"Add a condition - text, a field condition or a time range");
  }
  PredicateChecker checker(definition);
  validatePredicate(checker, definition.predicate, 0);
  // Empty when the walk found nothing to object to.
  return checker.problem;
}

std::vector<std::u16string> liveAlertProblems(const SearchDefinition& definition,
                                              const Checked<void>& capturePolicy) {
  std::vector<std::u16string> problems;
  // Adds at most one message, and the checks go on after it, so everything below must also cope
  // with an invalid definition.
  if (auto problem = validateDefinition(definition)) problems.push_back(problem->message);
  if (definition.sequence) {
    problems.emplace_back(
        u"A temporal sequence is not evaluated live yet - it runs as a search (live sequence alerts are "
        u"post-V1)");
  }
  for (std::size_t i = 0; i < definition.sources.size(); ++i) {
    const auto& source = definition.sources[i];
    const auto n = i + 1;
    switch (source.kind) {
      case SourceKind::open:
        problems.push_back(format(
            u"Source {}: \"all open sources\" changes with what is open - name the files the alert watches",
            n));
        break;
      case SourceKind::source:
        // An ordinary file gives no objection; only event logs are turned away in this case.
        if (isEventLogPath(source.path)) {
          problems.push_back(
              format(u"Source {}: an event log is not an alert trigger yet - it can be evidence (Evidence to "
                     u"collect)",
                     n));
        }
        break;
      case SourceKind::folder:
        problems.push_back(
            format(u"Source {}: the files of a folder are not watched live yet - name the files", n));
        break;
      case SourceKind::session:
        problems.push_back(format(
            u"Source {}: the results of a search exist in this session only - an alert watches sources", n));
        break;
      case SourceKind::history:
      case SourceKind::archive:
        problems.push_back(
            format(u"Source {}: a log's history and archives are past records - an alert watches "
                   u"live sources; name the file it watches",
                   n));
        break;
      case SourceKind::metric:
        break;
    }
  }
  // Pre-order, so that the texts follow the conditions' order.
  std::vector<const PredicateNode*> pending{&definition.predicate};
  // Only the root predicate is walked and counted; a sequence, whose steps have their own
  // predicates, has been objected to as a whole above.
  std::size_t metricConditions = 0;
  std::size_t otherConditions = 0;
  while (!pending.empty()) {
    const PredicateNode* node = pending.back();
    pending.pop_back();
    // Pushed from last to first so that the first child is popped first: for children A and B the
    // stack takes B, then A, and A is visited next.
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
      pending.push_back(&*child);
    if (node->isGroup()) continue;
    ++(node->kind == PredicateKind::metric ? metricConditions : otherConditions);
    // A range relative to now moves along with new data and is accepted; only fixed From and To
    // bounds are objected to.
    if (node->kind == PredicateKind::time && !node->last) {
      problems.emplace_back(
          u"A dated time range is historical - an alert sees new data; remove it or make it relative (the "
          u"last ...)");
    }
  }
  if (metricConditions > kMaxLiveMetricConditions) {
    problems.push_back(format(u"A metric alert has at most {} metric conditions - this one has {}",
                              kMaxLiveMetricConditions, metricConditions));
  }
  // One condition of each kind is enough, wherever in the tree they stand.
  if (metricConditions > 0 && otherConditions > 0) {
    problems.emplace_back(
        u"A metric alert decides metric conditions only - a condition on log records beside them is not "
        u"evaluated "
        u"live (combining records and metrics in one alert is post-V1); make one alert for the log and one "
        u"for the "
        u"metrics");
  }
  // The capture policy was checked by the caller; its refusal joins the list last, after the
  // problems of the definition.
  if (!capturePolicy) problems.push_back(capturePolicy.problem());
  return problems;
}

}  // namespace qv
