/*
 * Turns search definition JSON into a definition and back. Reading passes through parseJson under
 * fixed limits and then through one DefinitionReader made for that text. Writing walks the
 * sources, the predicate and the optional sequence, appending to one shared JsonWriter. The
 * writer's first flag is the state that open, valueKey and close keep between them: it says
 * whether the next value goes without a comma, so their calls must follow the nesting. Conditions
 * recurse, and sequence steps use the same condition writer.
 */
#include "search/definitionjson/SearchDefinitionJson.h"

#include "core/base/Format.h"
#include "core/json/JsonParser.h"
#include "core/time/TimeValue.h"
#include "formats/extraction/FieldExtractionJson.h"
#include "metrics/definition/MetricDefinitionJson.h"
#include "search/definitionjson/DefinitionNames.h"
#include "search/definitionjson/DefinitionReader.h"

namespace qv {

namespace {

// A text beyond these is refused while parsing, with the "not valid JSON" prefix, before
// DefinitionReader sees a node.
constexpr JsonLimits kDefinitionJsonLimits{524'288, 24, 4'096};

// The comma is settled before the bracket, for the value itself; the flag is set afterwards so
// that the first thing inside gets none. Two objects in an array thus give [{...},{...}].
void open(JsonWriter& writer, char16_t bracket) {
  writer.comma();
  writer.text += bracket;
  writer.first = true;
}

// The key of a member whose value is an object or array written with `open`.
void valueKey(JsonWriter& writer, std::u16string_view name) {
  // Without this, open would put a comma between the colon and the bracket.
  writer.key(name);
  writer.first = true;
}

// What follows a closed value is a sibling and needs a comma, even when the value was empty.
void close(JsonWriter& writer, char16_t bracket) {
  writer.text += bracket;
  writer.first = false;
}

void numberValue(JsonWriter& writer, std::u16string_view name, double value) {
  writer.key(name);
  writer.text += format(u"{}", value);
}

// The kind decides which members appear, so a field left set from another kind is dropped: an
// entry, for example, is written for an archive only.
void writeSource(JsonWriter& writer, const SearchSource& source) {
  open(writer, u'{');
  writer.member(u"kind", sourceKindName(source.kind));
  const bool file = source.kind == SourceKind::source || source.kind == SourceKind::history;
  const bool folder = source.kind == SourceKind::folder;
  const bool archive = source.kind == SourceKind::archive;
  if (file || folder || archive) writer.member(u"path", source.path);
  if (file) writer.memberIfNotEmpty(u"series", source.series);
  if (archive) writer.memberIfNotEmpty(u"entry", source.entry);
  if (folder) {
    // The recursive flag is written for each folder, while the three below appear only when
    // compressed is off, archives is on or nestedArchives is on.
    writer.boolMemberText(u"recursive", source.recursive);
    if (!source.compressed) writer.boolMemberText(u"compressed", false);
    if (source.archives) writer.boolMemberText(u"archives", true);
    if (source.nestedArchives) writer.boolMemberText(u"nestedArchives", true);
    writer.memberIfNotEmpty(u"entryInclude", source.entryInclude);
  }
  if (folder || archive) {
    writer.memberIfNotEmpty(u"include", source.include);
    writer.memberIfNotEmpty(u"exclude", source.exclude);
  }
  if (source.kind != SourceKind::session && source.kind != SourceKind::metric) {
    writer.stringArrayMember(u"formats", source.formats);
  }
  if (source.kind == SourceKind::session) writer.numberMember(u"session", source.session);
  if (source.kind == SourceKind::metric) {
    writer.key(u"metric");
    writer.text += metricDefinitionJson(source.metric);
  }
  close(writer, u'}');
}

void writeTime(JsonWriter& writer, const PredicateNode& node) {
  valueKey(writer, u"time");
  open(writer, u'{');
  // A relative span wins over the bounds. It goes out in whole seconds, so 15 minutes becomes 900,
  // while from and to are written as stored.
  if (node.last) {
    writer.intMember(u"last", *node.last / kTicksPerSecond);
  } else {
    if (node.from) writer.intMember(u"from", *node.from);
    if (node.to) writer.intMember(u"to", *node.to);
  }
  close(writer, u'}');
}

void writeMetric(JsonWriter& writer, const PredicateNode& node) {
  valueKey(writer, u"metric");
  open(writer, u'{');
  writer.numberMember(u"source", node.source);
  writer.member(u"op", comparisonOpText(node.metricOp));
  numberValue(writer, u"value", node.metricValue);
  // The window belongs to an aggregate and is left out for the latest value; forMs is written
  // independently of it.
  if (node.aggregate != MetricAggregate::latest) {
    writer.member(u"aggregate", metricAggregateName(node.aggregate));
    writer.numberMember(u"windowMs", node.windowMs);
  }
  if (node.forMs != 0) writer.numberMember(u"forMs", node.forMs);
  close(writer, u'}');
}

void writeNumber(JsonWriter& writer, const NumberCondition& number) {
  writer.key(u"number");
  // The extraction's members and the comparison share one object: the extraction is written whole and
  // reopened after its last member.
  JsonWriter extraction;
  writeFieldExtraction(extraction, number.extraction);
  // Drops the closing brace, which must be the last character, so {"x":"y"} becomes {"x":"y" and
  // the next member follows after a comma. The final close puts the brace back.
  extraction.text.pop_back();
  writer.text += extraction.text;
  writer.first = false;
  writer.member(u"op", comparisonOpText(number.op));
  numberValue(writer, u"value", number.value);
  if (number.scale != 1.0) numberValue(writer, u"scale", number.scale);
  close(writer, u'}');
}

void writeField(JsonWriter& writer, const PredicateNode& node) {
  valueKey(writer, u"field");
  open(writer, u'{');
  writer.member(u"name", node.field.field);
  writer.member(u"op", fieldOpName(node.field.op));
  if (fieldOpTakesValue(node.field.op)) writer.member(u"value", node.field.value);
  writer.boolMemberText(u"case", node.matchCase);
  close(writer, u'}');
}

}  // namespace

Checked<SearchDefinition> parseSearchDefinition(std::u16string_view text) {
  auto parsed = parseJson(text, kDefinitionJsonLimits);
  if (!parsed.node) return Refusal{u"not valid JSON: " + parsed.error};
  DefinitionReader reader;
  auto definition = reader.read(*parsed.node);
  if (!definition) return reader.faults.refusal();
  return std::move(*definition);
}

// The comma between children comes from open, so a caller that writes the condition as a member's
// value must call valueKey first. The kind shows in which member is present, not in a member of
// its own.
void writePredicateJson(JsonWriter& writer, const PredicateNode& node) {
  open(writer, u'{');
  writer.memberIfNotEmpty(u"id", node.id);
  switch (node.kind) {
    case PredicateKind::all:
    case PredicateKind::any:
      valueKey(writer, node.kind == PredicateKind::all ? u"all" : u"any");
      open(writer, u'[');
      for (const auto& child : node.children) writePredicateJson(writer, child);
      close(writer, u']');
      break;
    case PredicateKind::text:
    case PredicateKind::regex:
      writer.member(node.kind == PredicateKind::text ? u"text" : u"regex", node.text);
      // Case and scope appear only when set, unlike in a field condition, which states its case
      // each time.
      if (node.matchCase) writer.boolMemberText(u"case", true);
      if (node.scope == TextScope::record) writer.member(u"scope", u"record");
      break;
    case PredicateKind::field:
      writeField(writer, node);
      break;
    case PredicateKind::time:
      writeTime(writer, node);
      break;
    case PredicateKind::source:
      writer.numberMember(u"source", node.source);
      break;
    case PredicateKind::metric:
      writeMetric(writer, node);
      break;
    case PredicateKind::number:
      writeNumber(writer, node.number);
      break;
  }
  close(writer, u'}');
}

void writeSequenceJson(JsonWriter& writer, const SequenceDefinition& sequence) {
  open(writer, u'{');
  valueKey(writer, u"steps");
  open(writer, u'[');
  for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
    const auto& step = sequence.steps[i];
    open(writer, u'{');
    if (!step.sources.empty()) {
      valueKey(writer, u"sources");
      open(writer, u'[');
      for (const auto source : step.sources) {
        // Plain numbers bypass open, so the comma is asked for here.
        writer.comma();
        writer.text += format(u"{}", source);
      }
      close(writer, u']');
    }
    valueKey(writer, u"predicate");
    writePredicateJson(writer, step.predicate);
    // The window is measured from the previous step, so the first step has none. Ticks become
    // milliseconds: a latest of 30 seconds gives 30000.
    if (i > 0) {
      valueKey(writer, u"window");
      open(writer, u'{');
      writer.member(u"after", u"previous");
      writer.intMember(u"earliestMs", step.earliest / kTicksPerMillisecond);
      writer.intMember(u"latestMs", step.latest / kTicksPerMillisecond);
      close(writer, u'}');
    }
    close(writer, u'}');
  }
  close(writer, u']');
  if (!sequence.correlation.empty()) {
    valueKey(writer, u"correlation");
    open(writer, u'[');
    for (const auto& part : sequence.correlation) {
      open(writer, u'{');
      writer.memberIfNotEmpty(u"name", part.name);
      writer.member(u"compare", keyCompareName(part.compare));
      valueKey(writer, u"steps");
      open(writer, u'[');
      for (const auto& mapping : part.mappings) writeFieldExtraction(writer, mapping);
      close(writer, u']');
      close(writer, u'}');
    }
    close(writer, u']');
  }
  writer.member(u"policy", u"earliest");
  close(writer, u'}');
}

std::u16string writeSearchDefinitionJson(const SearchDefinition& definition) {
  JsonWriter writer;
  open(writer, u'{');
  writer.intMember(u"schemaVersion", definitionSchemaVersion(definition));
  if (definitionHasRegex(definition)) writer.member(u"regexDialect", kRegexDialect);
  valueKey(writer, u"sources");
  open(writer, u'[');
  for (const auto& source : definition.sources) writeSource(writer, source);
  close(writer, u']');
  valueKey(writer, u"predicate");
  writePredicateJson(writer, definition.predicate);
  if (definition.sequence) {
    valueKey(writer, u"sequence");
    writeSequenceJson(writer, *definition.sequence);
  }
  close(writer, u'}');
  // A plain return would copy a member of a local object, so the move saves copying the whole
  // text.
  return std::move(writer.text);
}

}  // namespace qv
