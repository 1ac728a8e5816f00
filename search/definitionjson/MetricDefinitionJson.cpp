/*
 * Reads one metric's JSON object into a MetricDefinition and writes it back. Reading goes in
 * stages: member names, text members, words turned into enum values, numbers, then the checks that
 * need several members together. The unit repair, display name and key come last because they are
 * derived from the rest. A failure leaves one line in the caller's error text and the output
 * untouched. The writer shares the reader's word tables and omits a name that reading would derive
 * again.
 */
#include "search/definitionjson/MetricDefinitionJson.h"

#include <cmath>
#include <limits>
#include <optional>

#include "core/base/Format.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonWriter.h"
#include "core/settings/SettingValues.h"
#include "core/text/CaseText.h"
#include "core/text/CharClass.h"

namespace qv {

namespace {

constexpr std::size_t kMaxMetricText = 1'024;
constexpr std::size_t kGuidLength = 36;
// The position of a word is the numeric value of its MetricPolicy: the reader casts the index and
// the writer indexes with the enum. Reordering one side alone would silently change what stored
// definitions mean.
constexpr std::u16string_view kPolicies[] = {u"fixed", u"followName", u"pinPid"};
// Paired with MetricUnit in the same way; the first word is also the writer's fallback for a value
// past the end.
constexpr std::u16string_view kUnits[] = {u"count",          u"percent",   u"bytes",
                                          u"bytesPerSecond", u"perSecond", u"seconds"};
constexpr std::u16string_view kMembers[] = {u"name",       u"provider", u"object",    u"counter",
                                            u"counterSet", u"instance", u"policy",    u"pid",
                                            u"unit",       u"scale",    u"normalize", u"localized"};

// Answers false so that a caller can note a problem and leave in one return statement.
bool noteFirst(std::u16string& error, std::u16string message) {
  if (error.empty()) error = std::move(message);
  return false;
}

// One row of the table of text members. The value stays empty when an optional member is absent,
// so absent and empty read alike.
struct TextMember {
  std::u16string_view name;
  bool required;
  std::u16string value;
};

// Reads the text; the first failure is kept in `error`, but every member is looked at, as stated.
void readMetricTextMember(const JsonNode& object, std::u16string_view context, TextMember& member,
                          std::u16string& error) {
  const JsonNode* node = JsonNode::member(object, member.name);
  if (node == nullptr) {
    if (member.required) noteFirst(error, format(u"{}: no \"{}\"", context, member.name));
    return;
  }
  if (node->kind != JsonKind::String) {
    noteFirst(error, format(u"{}: \"{}\" must be text", context, member.name));
    return;
  }
  // Only a required member must be non-empty: an optional "name" of "" passes and later counts as
  // not given. The size is in UTF-16 units.
  if ((member.required && node->text.empty()) || node->text.size() > kMaxMetricText) {
    noteFirst(error, format(u"{}: \"{}\" must be 1 to {} characters", context, member.name, kMaxMetricText));
    return;
  }
  member.value = node->text;
}

template <std::size_t N>
std::optional<std::size_t> wordIndex(const std::u16string_view (&words)[N], std::u16string_view text) {
  for (std::size_t i = 0; i < N; ++i) {
    if (words[i] == text) return i;
  }
  return std::nullopt;
}

// The node keeps its number as text, so it is converted here. A magnitude beyond double, such as
// 1e999, ends as nothing whether the conversion fails or yields infinity.
std::optional<double> finiteNumber(const JsonNode& node) {
  if (node.kind != JsonKind::Number) return std::nullopt;
  const auto value = parseWholeDouble(node.text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

// "{...}" loses its braces; a 36-character GUID becomes lower case; anything else is empty.
std::u16string normalizeGuid(std::u16string_view text) {
  // A single brace is not stripped and then fails the length or the digit check below.
  if (text.size() == kGuidLength + 2 && text.front() == u'{' && text.back() == u'}') {
    text = text.substr(1, kGuidLength);
  }
  if (text.size() != kGuidLength) return {};
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The dashes split the 32 hex digits as 8-4-4-4-12.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != u'-' : !isHexDigit(text[i])) return {};
  }
  return toLowerAscii(text);
}

// A metric with a scale other than 1 is left alone. Otherwise Memory's "Commit Limit" given as
// count becomes bytes, and a counter such as "Disk Read Bytes/sec" given as perSecond becomes
// bytesPerSecond.
void repairUnit(MetricDefinition& metric) {
  if (metric.scale != 1.0) return;
  if (metric.unit == MetricUnit::count && equalsIgnoreCase(metric.object, u"Memory") &&
      equalsIgnoreCase(metric.counter, u"Commit Limit")) {
    metric.unit = MetricUnit::bytes;
  }
  const std::u16string counter = toLowerCopy(metric.counter);
  if (metric.unit == MetricUnit::perSecond && counter.find(u"bytes") != std::u16string::npos &&
      counter.find(u"/sec") != std::u16string::npos) {
    metric.unit = MetricUnit::bytesPerSecond;
  }
}

bool readNumbers(const JsonNode& object, std::u16string_view context, MetricDefinition& metric, bool& hasPid,
                 std::u16string& error) {
  if (const JsonNode* pid = JsonNode::member(object, u"pid")) {
    const auto value = finiteNumber(*pid);
    if (!value) return noteFirst(error, format(u"{} pid: a number expected", context));
    // The range is checked before the cast, because converting an out-of-range double to an
    // integer is undefined. 4 and 4.0 pass; 0, 4.5 and 4294967296 are refused.
    if (*value < 1 || *value > std::numeric_limits<std::uint32_t>::max() || std::floor(*value) != *value) {
      return noteFirst(error, format(u"{}: \"pid\" must be a process id", context));
    }
    metric.pid = static_cast<std::uint32_t>(*value);
    hasPid = true;
  }
  if (const JsonNode* scale = JsonNode::member(object, u"scale")) {
    const auto value = finiteNumber(*scale);
    if (!value) return noteFirst(error, format(u"{} scale: a number expected", context));
    if (!(*value > 0)) return noteFirst(error, format(u"{}: \"scale\" must be above 0", context));
    metric.scale = *value;
  }
  if (const JsonNode* localized = JsonNode::member(object, u"localized")) {
    if (localized->kind != JsonKind::Boolean) {
      return noteFirst(error, format(u"{}: \"localized\" must be true or false", context));
    }
    metric.localized = localized->text == u"true";
  }
  return true;
}

// Needs the policy, instance and object set and the numbers read. A pid goes with pinPid and no
// other policy, and both followName and pinPid need the object spelled exactly "Process".
bool checkPolicy(std::u16string_view context, const MetricDefinition& metric, bool hasPid,
                 std::u16string& error) {
  if (metric.policy == MetricPolicy::pinPid && (!hasPid || metric.instance.empty())) {
    return noteFirst(error, format(u"{}: a pinned process needs its instance and pid", context));
  }
  if (metric.policy != MetricPolicy::pinPid && hasPid) {
    return noteFirst(error, format(u"{}: \"pid\" is only for policy pinPid", context));
  }
  if (metric.policy != MetricPolicy::fixed && metric.object != u"Process") {
    return noteFirst(error,
                     format(u"{}: following or pinning a process is only for the Process object", context));
  }
  return true;
}

}  // namespace

bool readMetricDefinition(const JsonNode& node, std::u16string_view context, MetricDefinition& out,
                          std::u16string& error) {
  if (!json::checkMembers(node, kMembers, context, error)) return false;
  // The rows are picked by index below, so inserting one in the middle shifts the indexes. Row
  // order also decides the message: with provider and unit both missing, provider is named.
  TextMember texts[] = {{u"name", false, {}},   {u"provider", true, {}},   {u"object", true, {}},
                        {u"counter", true, {}}, {u"instance", false, {}},  {u"policy", false, {}},
                        {u"unit", true, {}},    {u"normalize", false, {}}, {u"counterSet", false, {}}};
  // A separate text tells whether this read failed, since the caller's error may already hold an
  // earlier message, which noteFirst then keeps.
  std::u16string first;
  for (auto& member : texts) readMetricTextMember(node, context, member, first);
  if (!first.empty()) return noteFirst(error, std::move(first));

  MetricDefinition metric;
  metric.name = std::move(texts[0].value);
  metric.provider = std::move(texts[1].value);
  metric.object = std::move(texts[2].value);
  metric.counter = std::move(texts[3].value);
  metric.instance = std::move(texts[4].value);
  const std::u16string& policy = texts[5].value;
  const std::u16string& unit = texts[6].value;
  const std::u16string& normalize = texts[7].value;
  const std::u16string& counterSet = texts[8].value;

  // No policy means index 0, fixed. The unit has no such default, being required.
  const auto policyIndex = policy.empty() ? std::optional<std::size_t>(0) : wordIndex(kPolicies, policy);
  if (!policyIndex) return noteFirst(error, format(u"{}: unknown policy \"{}\"", context, policy));
  metric.policy = static_cast<MetricPolicy>(*policyIndex);
  const auto unitIndex = wordIndex(kUnits, unit);
  if (!unitIndex) return noteFirst(error, format(u"{}: unknown unit \"{}\"", context, unit));
  metric.unit = static_cast<MetricUnit>(*unitIndex);

  if (!counterSet.empty()) {
    metric.counterSet = normalizeGuid(counterSet);
    // The text was not empty going in, so an empty result means that normalizeGuid refused it.
    if (metric.counterSet.empty())
      return noteFirst(error, format(u"{}: \"counterSet\" must be a GUID", context));
  }
  if (metric.provider != u"pdh") {
    return noteFirst(error, format(u"{}: unknown provider \"{}\"", context, metric.provider));
  }
  if (normalize == u"machine") {
    metric.normalize = MetricNormalize::machine;
  } else if (!normalize.empty() && normalize != u"none") {
    return noteFirst(error, format(u"{}: unknown normalize \"{}\"", context, normalize));
  }
  bool hasPid = false;
  if (!readNumbers(node, context, metric, hasPid, error)) return false;
  if (!checkPolicy(context, metric, hasPid, error)) return false;
  // The repair comes before the name and the key so that both are made from the final unit, and
  // the key is made once the name is filled in.
  repairUnit(metric);
  if (metric.name.empty()) metric.name = metricDisplayName(metric, metric.counter);
  metric.key = metricKeyOf(metric);
  out = std::move(metric);
  return true;
}

Result<MetricDefinition> parseMetricDefinition(const JsonNode& node, std::u16string* message) {
  MetricDefinition metric;
  std::u16string error;
  if (!readMetricDefinition(node, u"metric", metric, error)) {
    if (message) *message = std::move(error);
    return makeError(ErrorKind::InvalidData, "metric definition");
  }
  return metric;
}

std::u16string metricDefinitionJson(const MetricDefinition& metric) {
  JsonWriter writer;
  writer.text += u'{';
  // A name equal to the derived one is left out, and reading fills it in again.
  if (metric.name != metricDisplayName(metric, metric.counter)) writer.member(u"name", metric.name);
  writer.member(u"provider", metric.provider);
  writer.member(u"object", metric.object);
  writer.member(u"counter", metric.counter);
  writer.memberIfNotEmpty(u"counterSet", metric.counterSet);
  writer.memberIfNotEmpty(u"instance", metric.instance);
  if (metric.policy != MetricPolicy::fixed) {
    writer.member(u"policy", kPolicies[static_cast<std::size_t>(metric.policy)]);
  }
  // Written for this policy alone, since the reader refuses a pid with another.
  if (metric.policy == MetricPolicy::pinPid) writer.numberMember(u"pid", metric.pid);
  const auto unit = static_cast<std::size_t>(metric.unit);
  writer.member(u"unit", unit < std::size(kUnits) ? kUnits[unit] : kUnits[0]);
  if (metric.scale != 1.0) {
    writer.key(u"scale");
    writer.text += format(u"{}", metric.scale);
  }
  if (metric.normalize == MetricNormalize::machine) writer.member(u"normalize", u"machine");
  if (metric.localized) writer.boolMemberText(u"localized", true);
  writer.text += u'}';
  return writer.text;
}

}  // namespace qv
