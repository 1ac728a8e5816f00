/*
 * Writes metric samples and metric entries as JSON members and reads them back with strict checks.
 * A sample carries either a number or a null with the reason for it, and the parser rebuilds the
 * quality from which of the two it finds. List and entry functions add brackets and braces around
 * the member writers and steer commas through the writer's shared "first" flag. Readers return
 * false at the first problem and leave its message in the caller's FieldFaults, while outputs
 * filled before that point keep their new values.
 */
#include "incidents/model/SampleJson.h"

#include <array>
#include <cmath>

#include "core/base/Format.h"
#include "core/json/FieldFaults.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonNode.h"
#include "core/json/JsonWriter.h"
#include "metrics/definition/MetricDefinitionJson.h"
#include "metrics/definition/MetricJsonMembers.h"

namespace qv {
namespace {

// The position of a name is the numeric value of its MetricQuality, as both directions cast
// between index and enumerator. Reordering either side alone would change the meaning of stored
// samples, and "valid" must stay at 0 because parseSampleJson rejects that index for a null value.
constexpr std::array<std::u16string_view, 5> kQualityNames = {u"valid", u"warmup", u"missing", u"denied",
                                                              u"error"};
constexpr std::array<std::u16string_view, 5> kSampleMembers = {u"t", u"v", u"q", u"f", u"o"};
constexpr std::array<std::u16string_view, 3> kMetricEntryMembers = {u"definition", u"label", u"problem"};

}  // namespace

// JSON has no form for infinity or NaN, so a value that is not finite is written as null.
void writeDoubleMember(JsonWriter& writer, std::u16string_view name, double value) {
  writer.key(name);
  writer.text += std::isfinite(value) ? format(u"{}", value) : std::u16string(u"null");
}

// An absent member leaves `value` as the caller set it, whereas an explicit null clears it. Both
// count as success, so a caller that needs to tell them apart must preset `value`.
bool readOptionalDouble(const JsonNode& object, std::u16string_view name, std::optional<double>& value,
                        json::FieldFaults& faults) {
  const JsonNode* node = JsonNode::member(object, name);
  if (node == nullptr) return true;
  if (node->kind == JsonKind::Null) {
    value.reset();
    return true;
  }
  if (node->kind != JsonKind::Number)
    return faults.noteFirstFieldError(format(u"\"{}\" must be a number", name));
  const auto read = json::readNumberMember(*node, name);
  if (!read) return faults.noteFirstFieldError(format(u"\"{}\" must be a finite number", name));
  value = *read;
  return true;
}

// Writes the members without braces, so the caller opens and closes the object. A valid sample has
// no "q", and zero flags are left out.
void writeSampleJson(JsonWriter& writer, const MetricSample& sample) {
  writer.timeMember(u"t", sample.time);
  if (sample.quality == MetricQuality::Valid) {
    writeDoubleMember(writer, u"v", sample.value);
  } else {
    writer.key(u"v");
    writer.text += u"null";
    const auto quality = static_cast<std::size_t>(sample.quality);
    // The index is clamped to the table: a quality of 7, outside the five names, is written as
    // "error" instead of reading past the end.
    writer.member(u"q", kQualityNames[quality < kQualityNames.size() ? quality : kQualityNames.size() - 1]);
  }
  if (sample.flags != 0) writer.numberMember(u"f", sample.flags);
  writer.numberMember(u"o", sample.sequence);
}

bool parseSampleJson(const JsonNode& object, MetricSample& sample, json::FieldFaults& faults) {
  if (!faults.pass(json::checkObjectMembers(object, kSampleMembers, u"sample"))) return false;
  // Member problems are gathered apart from `faults` so that the first one can be passed on with
  // "sample: " in front.
  json::FieldFaults inner;
  std::u16string quality;
  std::uint64_t flags = 0;
  std::optional<double> value;
  if (!inner.read(sample.time, readJsonUtcTimeField(object, u"t")) ||
      !readOptionalDouble(object, u"v", value, inner) ||
      !inner.read(quality, requireJsonText(object, u"q")) ||
      !inner.read(flags, readJsonIntegerField(object, u"f")) ||
      !inner.read(sample.sequence, readJsonInt32Member(object, u"o")))
    return faults.noteFirstFieldError(u"sample: " + inner.first());
  // The check must come before the cast to eight bits, which would otherwise turn 256 into 0
  // without notice.
  if (flags > 255) return faults.noteFirstFieldError(u"sample: \"f\" is too large");
  sample.flags = static_cast<std::uint8_t>(flags);
  // A number settles the quality as valid, and "q" is not consulted even when it is present.
  if (value) {
    sample.value = *value;
    sample.quality = MetricQuality::Valid;
    return true;
  }
  // Without a number the reason is looked up by position: "missing" is found at 2 and cast to that
  // enumerator. Index 0 is "valid", which contradicts a null, and an index equal to the table size
  // means that no name matched, so both are refused.
  std::size_t index = 0;
  while (index < kQualityNames.size() && kQualityNames[index] != quality) ++index;
  if (index == 0 || index == kQualityNames.size())
    return faults.noteFirstFieldError(u"sample: a null value needs its reason (\"q\")");
  sample.value = 0;
  sample.quality = static_cast<MetricQuality>(index);
  return true;
}

void writeSamplesMember(JsonWriter& writer, std::u16string_view name,
                        const std::vector<MetricSample>& samples) {
  writer.key(name);
  writer.text += u'[';
  // With the flag set no comma is due before the first element. Each element sets it again for its
  // own members and clears it after its brace, so the next element is separated, and an empty list
  // gives "[]".
  writer.first = true;
  for (const MetricSample& sample : samples) {
    writer.comma();
    writer.text += u'{';
    writer.first = true;
    writeSampleJson(writer, sample);
    writer.text += u'}';
    writer.first = false;
  }
  writer.text += u']';
  writer.first = false;
}

// A null `list` stands for an absent member and succeeds without adding anything. The limit is
// inclusive and checked before any element is parsed. Samples are appended to what the vector
// already holds, and those read before a bad element stay in it.
bool readSampleList(const JsonNode* list, std::size_t limit, std::u16string_view tooMany,
                    std::vector<MetricSample>& samples, json::FieldFaults& faults) {
  if (list == nullptr) return true;
  if (list->kind != JsonKind::Array) return faults.noteFirstFieldError(std::u16string(tooMany));
  if (list->children.size() > limit) return faults.noteFirstFieldError(std::u16string(tooMany));
  for (const JsonNode& element : list->children) {
    MetricSample sample;
    if (!parseSampleJson(element, sample, faults)) return false;
    samples.push_back(sample);
  }
  return true;
}

// An empty `name` writes the bare object, as an array element needs; any comma before it is then
// up to the caller.
void writeMetricEntry(JsonWriter& writer, std::u16string_view name, const MetricEntry& entry) {
  if (!name.empty()) writer.key(name);
  writer.text += u'{';
  writer.first = true;
  writer.key(u"definition");
  // The definition is inserted as raw text, so metricDefinitionJson has to deliver one complete
  // JSON value.
  writer.text += metricDefinitionJson(entry.definition);
  writer.memberIfNotEmpty(u"label", entry.label);
  writer.memberIfNotEmpty(u"problem", entry.problem);
  writer.text += u'}';
  writer.first = false;
}

bool readMetricEntry(const JsonNode& object, MetricEntry& entry, json::FieldFaults& faults) {
  if (!faults.pass(json::checkObjectMembers(object, kMetricEntryMembers, u"metric"))) return false;
  const JsonNode* definition = JsonNode::member(object, u"definition");
  if (definition == nullptr) return faults.noteFirstFieldError(u"metric: no \"definition\"");
  auto read = parseMetricDefinition(*definition);
  if (!read) return faults.noteFirstFieldError(u"metric: " + read.problem());
  // The definition is moved in before the texts are read, so a false result can still leave
  // `entry` changed.
  entry.definition = std::move(*read);
  // The text readers keep a message already there, as the checks above do.
  return faults.read(entry.label, requireJsonText(object, u"label")) &&
         faults.read(entry.problem, requireJsonText(object, u"problem"));
}

// A metric without a name of its own is labelled with its counter path.
std::u16string metricLabelOf(const MetricDefinition& definition) {
  return definition.name.empty() ? counterPath(definition) : definition.name;
}

}  // namespace qv
