/*
 * Puts a search definition into one line of English. describeDefinition chooses between the
 * predicate alone and the sequence wording; both rely on describePredicate, which recurses through
 * groups. The definition is passed along so that a condition holding a source index can name its
 * source; without it, or with an index out of range, the condition shows a number counted from 1.
 * Definitions need not have been checked first, so indexes are tested and an empty metric name is
 * replaced.
 */
#include "search/describe/DefinitionDescription.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <vector>

#include "core/base/Format.h"
#include "core/text/lists/JoinedText.h"
#include "core/text/numbers/DurationText.h"
#include "core/time/TimeValue.h"
#include "metrics/definition/MetricNames.h"
#include "search/definition/DefinitionTexts.h"
#include "search/describe/DescriptionTexts.h"
#include "search/describe/MetricValueText.h"

namespace qv {

namespace {

constexpr std::u16string_view kEventLogPrefix = u"eventlog://";

// Metric windows are milliseconds of any size in an unchecked definition; a text never wraps.
std::int64_t millisecondsToTicks(std::uint64_t milliseconds) {
  // The largest count whose product with kTicksPerMillisecond still fits a signed 64-bit value;
  // longer windows are shown as this one.
  constexpr std::uint64_t kMostMilliseconds = std::numeric_limits<std::int64_t>::max() / kTicksPerMillisecond;
  return static_cast<std::int64_t>(std::min(milliseconds, kMostMilliseconds)) * kTicksPerMillisecond;
}

std::u16string pathSourceText(const SearchSource& source) {
  if (source.path.starts_with(kEventLogPrefix)) return source.path.substr(kEventLogPrefix.size());
  if (!source.series.empty()) return source.series + u" (series)";
  return std::u16string(lastPathPart(source.path));
}

std::u16string folderSourceText(const SearchSource& source) {
  std::u16string text(lastPathPart(source.path));
  // When the path yields no last part, it is shown whole so that the source still has a name.
  if (text.empty()) text = source.path;
  if (!source.include.empty()) text += format(u" ({})", source.include);
  // The entry pattern is looked at only with archives on. For C:\Logs with include *.log and
  // entryInclude *.txt the text is: Logs (*.log) + archive contents (*.txt).
  if (source.archives) {
    text += source.entryInclude.empty() ? std::u16string(u" + archive contents")
                                        : format(u" + archive contents ({})", source.entryInclude);
  }
  if (!source.compressed) text += u", no compressed logs";
  return text;
}

std::u16string archiveSourceText(const SearchSource& source) {
  std::u16string text(lastPathPart(source.path));
  // An entry takes precedence: the include pattern is shown only without one.
  if (!source.entry.empty()) {
    text += u" :: " + source.entry;
  } else if (!source.include.empty()) {
    text += format(u" ({})", source.include);
  }
  return text;
}

std::u16string metricName(const MetricDefinition& metric) {
  return metric.name.empty() ? metricDisplayName(metric, metric.counter) : metric.name;
}

// The wording for a list of sources; describeSource gives "#5" where this gives "within #5".
std::u16string sessionSourceText(const SearchSource& source) {
  return format(u"within #{}", source.session);
}

std::u16string timeText(const PredicateNode& node) {
  // A relative span wins over fixed bounds, as in the JSON writer.
  if (node.last) return u"last " + relativeSpanText(*node.last);
  if (node.from && node.to) return format(u"{} to {}", shortLocalTime(*node.from), shortLocalTime(*node.to));
  if (node.from) return u"from " + shortLocalTime(*node.from);
  return node.to ? u"before " + shortLocalTime(*node.to) : std::u16string(u"before ");
}

// The pointer leads into the definition's own vector, so it lasts only while that vector is
// unchanged. Null tells the caller to show a number instead.
const SearchSource* sourceAt(const SearchDefinition* definition, std::uint32_t index) {
  if (!definition || index >= definition->sources.size()) return nullptr;
  return &definition->sources[index];
}

std::u16string metricNodeText(const PredicateNode& node, const SearchDefinition* definition) {
  const SearchSource* source = sourceAt(definition, node.source);
  if (source && source->kind == SourceKind::metric) return describeMetricCondition(node, source->metric);
  // Widened before adding 1, so the largest 32-bit index gives 4294967296 and not 0.
  return format(u"metric {} {} {}", std::uint64_t{node.source} + 1, comparisonText(node.metricOp),
                node.metricValue);
}

std::u16string numberNodeText(const NumberCondition& number) {
  const FieldExtraction& extraction = number.extraction;
  std::u16string name;
  switch (extraction.input) {
    case ExtractionInput::Field:
      name = extraction.field;
      break;
    case ExtractionInput::Message:
      name = u"message";
      break;
    case ExtractionInput::Text:
      name = u"line";
      break;
  }
  // The additions come in a fixed order: a message extraction after "took" with scale 1000 reads
  // number message after "took" x 1000, then the comparison and the value.
  if (extraction.extract == Extractor::Regex) name += format(u" /{}/", extraction.pattern);
  if (extraction.extract == Extractor::After) name += format(u" after \"{}\"", extraction.text);
  if (number.scale != 1) name += format(u" x {}", number.scale);
  return format(u"number {} {} {}", name, comparisonText(number.op), number.value);
}

// Children are described as nested, so a group of two or more among them gets brackets and the mix
// of AND and OR stays clear: "a" AND ("b" OR "c"). A group with one child adds no brackets of its
// own.
std::u16string groupText(const PredicateNode& node, const SearchDefinition* definition, bool nested) {
  const bool all = node.kind == PredicateKind::all;
  std::vector<std::u16string> texts;
  texts.reserve(node.children.size());
  for (const auto& child : node.children) texts.push_back(describePredicate(child, definition, true));
  std::u16string joined = joinTexts(texts, all ? u" AND " : u" OR ");
  // An empty "all" holds for each record and an empty "any" for none, hence the two wordings.
  if (joined.empty()) return all ? u"any record" : u"nothing";
  if (nested && node.children.size() >= 2) return u"(" + joined + u")";
  return joined;
}

std::u16string scopeSuffix(const PredicateNode& node) {
  return node.scope == TextScope::record ? u" in the record" : u"";
}

// ", then 1 s to 30 s later " or ", then within 30 s ".
std::u16string stepWindowText(const SequenceStep& step) {
  if (step.earliest != 0) {
    return format(u", then {} to {} later ", formatShortDuration(step.earliest),
                  formatShortDuration(step.latest));
  }
  return format(u", then within {} ", formatShortDuration(step.latest));
}

std::u16string stepText(const SearchDefinition& definition, const SequenceStep& step) {
  // Brackets are asked for when the step's group has several children, so that the sources cover
  // the whole: ("a" OR "b") in System. With no definition passed, a source condition inside a step
  // shows its number.
  std::u16string text = describePredicate(step.predicate, nullptr, step.predicate.children.size() >= 2);
  if (step.sources.empty()) return text;
  std::vector<std::u16string> names;
  for (const std::uint32_t index : step.sources) {
    if (index < definition.sources.size()) names.push_back(describeSource(definition.sources[index]));
  }
  return text + u" in " + joinTexts(names, u" + ");
}

// The label falls back from the given name to the field of the first mapping, then to the
// position: "key 2" for a second part with neither.
std::u16string correlationPartText(const CorrelationPart& part, std::size_t index) {
  if (!part.name.empty()) return part.name;
  if (!part.mappings.empty() && part.mappings.front().input == ExtractionInput::Field &&
      !part.mappings.front().field.empty()) {
    return part.mappings.front().field;
  }
  return format(u"key {}", index + 1);
}

// Dereferences the sequence, so the definition must have one. Two steps tied by a part named user
// read: "a", then within 30 s "b" (by user).
std::u16string sequenceText(const SearchDefinition& definition) {
  const SequenceDefinition& sequence = *definition.sequence;
  std::u16string text;
  for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
    if (i > 0) text += stepWindowText(sequence.steps[i]);
    text += stepText(definition, sequence.steps[i]);
  }
  if (!sequence.correlation.empty()) {
    std::vector<std::u16string> parts;
    for (std::size_t i = 0; i < sequence.correlation.size(); ++i) {
      parts.push_back(correlationPartText(sequence.correlation[i], i));
    }
    text += u" (by " + joinTexts(parts, u" + ") + u")";
  }
  // The definition's own predicate follows the steps as a condition on each. An empty group is
  // left out, since it would only add a wording such as "any record".
  if (definition.predicate.isGroup() && !definition.predicate.children.empty()) {
    text += u"; every step: " + describePredicate(definition.predicate, &definition, false);
  }
  return text;
}

}  // namespace

std::u16string describeSource(const SearchSource& source) {
  switch (source.kind) {
    case SourceKind::open:
      return u"open sources";
    case SourceKind::source:
      return pathSourceText(source);
    case SourceKind::folder:
      return folderSourceText(source);
    case SourceKind::session:
      return format(u"#{}", source.session);
    case SourceKind::metric:
      return metricName(source.metric);
    case SourceKind::history:
      return format(u"{} (history)", lastPathPart(source.path));
    case SourceKind::archive:
      return archiveSourceText(source);
  }
  return {};
}

std::u16string describeSources(const SearchDefinition& definition) {
  std::vector<std::u16string> texts;
  texts.reserve(definition.sources.size());
  for (const auto& source : definition.sources) {
    texts.push_back(source.kind == SourceKind::session ? sessionSourceText(source) : describeSource(source));
  }
  return joinTexts(texts, u" + ");
}

// The nested flag matters to groups alone, and the definition may be null.
std::u16string describePredicate(const PredicateNode& node, const SearchDefinition* definition, bool nested) {
  switch (node.kind) {
    case PredicateKind::all:
    case PredicateKind::any:
      return groupText(node, definition, nested);
    case PredicateKind::text:
      return format(u"\"{}\"{}", node.text, scopeSuffix(node));
    case PredicateKind::regex:
      return format(u"/{}/{}", node.text, scopeSuffix(node));
    case PredicateKind::field:
      return operatorText(node.field);
    case PredicateKind::time:
      return timeText(node);
    case PredicateKind::source:
      if (const SearchSource* source = sourceAt(definition, node.source))
        return u"from " + describeSource(*source);
      return format(u"from source {}", std::uint64_t{node.source} + 1);
    case PredicateKind::metric:
      return metricNodeText(node, definition);
    case PredicateKind::number:
      return numberNodeText(node.number);
  }
  return {};
}

// Name and unit come from the metric passed in, not from the condition's source index, so no
// definition is needed.
std::u16string describeMetricCondition(const PredicateNode& condition, const MetricDefinition& metric) {
  const std::u16string name = metricName(metric);
  const std::u16string value = formatMetricValue(condition.metricValue, metric.unit);
  const std::u16string_view sign = comparisonText(condition.metricOp);
  std::u16string_view aggregate;
  switch (condition.aggregate) {
    case MetricAggregate::avg:
      aggregate = u"average";
      break;
    case MetricAggregate::min:
      aggregate = u"minimum";
      break;
    case MetricAggregate::max:
      aggregate = u"maximum";
      break;
    case MetricAggregate::latest:
      // The latest value has no word, and the empty text selects the shorter form below.
      break;
  }
  if (!aggregate.empty()) {
    return format(u"{} of {} over {} {} {}", aggregate, name,
                  formatShortDuration(millisecondsToTicks(condition.windowMs)), sign, value);
  }
  std::u16string text = format(u"{} {} {}", name, sign, value);
  if (condition.forMs > 0) {
    text += u" for " + formatShortDuration(millisecondsToTicks(condition.forMs));
  }
  return text;
}

// A sequence takes over the wording; the predicate then appears only as its closing part.
std::u16string describeDefinition(const SearchDefinition& definition) {
  if (!definition.sequence) return describePredicate(definition.predicate, &definition, false);
  return sequenceText(definition);
}

}  // namespace qv
