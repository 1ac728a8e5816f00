/*
 * Reads a metric definition from a JSON object and writes one back. Reading runs in stages that
 * feed one another: member names are checked, texts and words fill a fresh definition, numbers are
 * added, and the combination of policy, pid, instance and object is judged. The unit is then
 * repaired, a missing name derived and the key computed, so a caller receives a complete
 * definition or a refusal. Writing leaves out what reading would restore, which ties the two
 * halves together: a changed default must change in both.
 */
#include "metrics/definition/MetricDefinitionJson.h"

#include <array>
#include <charconv>
#include <cmath>

#include "core/base/Format.h"
#include "core/json/FieldFaults.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonWriter.h"
#include "core/text/find/CaseText.h"
#include "metrics/definition/GuidText.h"
#include "metrics/definition/MetricJsonMembers.h"
#include "metrics/definition/MetricNames.h"

namespace qv {
namespace {

// Handed to checkObjectMembers before anything is read; metricDefinitionJson writes no member
// outside this list.
constexpr std::array<std::u16string_view, 12> kMetricDefinitionMembers = {
    u"name",   u"provider", u"object", u"counter", u"counterSet", u"instance",
    u"policy", u"pid",      u"unit",   u"scale",   u"normalize",  u"localized"};
// The largest value of a 32-bit unsigned pid, so a number that passes the check converts without
// overflow.
constexpr double kMaxProcessId = 4'294'967'295.0;

// The nine text and word members, all read so that the first fault in member order is the one reported.
Checked<MetricDefinition> readMetricTextMembers(const JsonNode& node, std::u16string_view context) {
  json::FieldFaults faults;
  const auto name = faults.take(json::readTextMember(node, u"name", context, false));
  const auto provider = faults.take(json::readTextMember(node, u"provider", context, true));
  const auto object = faults.take(json::readTextMember(node, u"object", context, true));
  const auto counter = faults.take(json::readTextMember(node, u"counter", context, true));
  const auto instance = faults.take(json::readTextMember(node, u"instance", context, false));
  const auto policy = faults.take(readPolicyMember(node, context));
  const auto unit = faults.take(readUnitMember(node, context));
  const auto normalize = faults.take(json::readTextMember(node, u"normalize", context, false));
  const auto counterSet = faults.take(json::readTextMember(node, u"counterSet", context, false));
  // The dereferences below depend on this return, since a refused member has no value to read.
  if (faults.any()) return faults.refusal();

  MetricDefinition definition;
  definition.name = *name;
  definition.provider = *provider;
  definition.object = *object;
  definition.counter = *counter;
  definition.instance = *instance;
  definition.policy = *policy;
  definition.unit = *unit;
  // normalizeGuid reports failure as an empty text, so an absent member has to be kept away from
  // it or it would be refused as a bad GUID.
  if (!counterSet->empty()) {
    definition.counterSet = normalizeGuid(*counterSet);
    if (definition.counterSet.empty()) return Refusal{format(u"{}: \"counterSet\" must be a GUID", context)};
  }
  if (definition.provider != u"pdh")
    return Refusal{format(u"{}: unknown provider \"{}\"", context, definition.provider)};
  // Absent, empty and "none" all leave the default None; the words are compared exactly, so
  // "Machine" is refused.
  if (*normalize == u"machine") {
    definition.normalize = MetricNormalize::Machine;
  } else if (!normalize->empty() && *normalize != u"none") {
    return Refusal{format(u"{}: unknown normalize \"{}\"", context, *normalize)};
  }
  return definition;
}

// "pid", "scale" and "localized"; whether a pid was given.
Checked<bool> readMetricNumberMembers(const JsonNode& node, std::u16string_view context,
                                      MetricDefinition& definition) {
  const JsonNode* pidNode = JsonNode::find(&node, u"pid");
  if (pidNode != nullptr) {
    const auto pid = json::readNumberMember(*pidNode, format(u"{} pid", context));
    if (!pid) return pid.refusal();
    // Range and wholeness are tested on the double before the cast: 0, 4.5 and 4294967296 are
    // refused, and converting an out-of-range double would be undefined.
    if (*pid < 1 || *pid > kMaxProcessId || std::floor(*pid) != *pid)
      return Refusal{format(u"{}: \"pid\" must be a process id", context)};
    definition.pid = static_cast<std::uint32_t>(*pid);
  }
  if (const JsonNode* scaleNode = JsonNode::find(&node, u"scale")) {
    const auto scale = json::readNumberMember(*scaleNode, format(u"{} scale", context));
    if (!scale) return scale.refusal();
    if (!(*scale > 0)) return Refusal{format(u"{}: \"scale\" must be above 0", context)};
    definition.scale = *scale;
  }
  const auto localized = json::readBoolMember(node, u"localized", context, false);
  if (!localized) return localized.refusal();
  definition.localized = *localized;
  // The caller needs the presence and not the value, because a pid given under another policy is
  // refused too.
  return pidNode != nullptr;
}

// Refuses a definition whose policy, pid, instance and object do not go together.
Checked<void> checkMetricProcessBinding(const MetricDefinition& definition, bool hasPid,
                                        std::u16string_view context) {
  if (definition.policy == MetricPolicy::PinPid && (!hasPid || definition.instance.empty()))
    return Refusal{format(u"{}: a pinned process needs its instance and pid", context)};
  if (definition.policy != MetricPolicy::PinPid && hasPid)
    return Refusal{format(u"{}: \"pid\" is only for policy pinPid", context)};
  if (definition.policy != MetricPolicy::Fixed && definition.object != u"Process")
    return Refusal{format(u"{}: following or pinning a process is only for the Process object", context)};
  return {};
}

// These counters count bytes; left at the plain unit with no scale of the user's own, they would be
// shown as bare numbers.
void repairMetricUnit(MetricDefinition& definition) {
  // A scale other than 1 keeps the unit as given. Otherwise a PerSecond counter named Disk Read
  // Bytes/sec becomes BytesPerSecond, and the Commit Limit of Memory in Count becomes Bytes.
  if (definition.scale != 1.0) return;
  if (definition.unit == MetricUnit::Count && equalsIgnoreCase(definition.object, u"Memory") &&
      equalsIgnoreCase(definition.counter, u"Commit Limit")) {
    definition.unit = MetricUnit::Bytes;
  }
  if (definition.unit == MetricUnit::PerSecond && findIgnoreCase(definition.counter, u"Bytes") &&
      findIgnoreCase(definition.counter, u"/sec")) {
    definition.unit = MetricUnit::BytesPerSecond;
  }
}

// The shortest decimal text that reads back as the same double.
std::u16string shortestMetricNumber(double value) {
  // The shortest form of a double takes at most 24 characters, such as -1.7976931348623157e+308,
  // so the buffer suffices and the error code is not looked at.
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::u16string(digits, end);
}

}  // namespace

Checked<MetricDefinition> readMetricDefinition(const JsonNode& node, std::u16string_view context) {
  if (auto members = json::checkObjectMembers(node, kMetricDefinitionMembers, context); !members)
    return members.refusal();
  auto definition = readMetricTextMembers(node, context);
  if (!definition) return definition.refusal();
  const auto hasPid = readMetricNumberMembers(node, context, *definition);
  if (!hasPid) return hasPid.refusal();
  if (auto binding = checkMetricProcessBinding(*definition, *hasPid, context); !binding)
    return binding.refusal();
  repairMetricUnit(*definition);
  if (definition->name.empty()) definition->name = metricDisplayName(*definition, definition->counter);
  // Comes after policy, pid and normalize are settled, as the key contains them. No origin is read
  // from JSON, so the key starts with "local:"; code that sets an origin later has to compute the
  // key again.
  definition->key = instanceIdentity(*definition);
  return definition;
}

Checked<MetricDefinition> parseMetricDefinition(const JsonNode& node) {
  return readMetricDefinition(node, u"metric");
}

Checked<std::vector<MetricDefinition>> readMetricList(const JsonNode& node, std::u16string_view context) {
  const auto list = json::readListMember(node, u"metrics", context, kMaxMetricsPerList);
  if (!list) return list.refusal();
  // A null pointer stands for a missing list and must be caught before the dereference below; a
  // list without entries passes and gives an empty result.
  if (*list == nullptr) return Refusal{format(u"{}: no \"metrics\" list", context)};
  std::vector<MetricDefinition> read;
  read.reserve((*list)->children.size());
  for (const JsonNode& entry : (*list)->children) {
    auto definition = parseMetricDefinition(entry);
    if (!definition) return Refusal{format(u"{}: {}", context, definition.problem())};
    // Keys ignore unit, scale and name, so one counter listed in two units counts as a duplicate.
    // Comparing with all earlier entries stays cheap: 64 metrics need at most 2016 comparisons.
    for (const MetricDefinition& earlier : read) {
      if (earlier.key == definition->key) return Refusal{format(u"{}: a metric listed twice", context)};
    }
    read.push_back(std::move(*definition));
  }
  return read;
}

std::u16string metricDefinitionJson(const MetricDefinition& definition) {
  JsonWriter writer;
  writer.text.push_back(u'{');
  // A name equal to the derived one is left out because readMetricDefinition derives it again.
  if (!definition.name.empty() && definition.name != metricDisplayName(definition, definition.counter)) {
    writer.member(u"name", definition.name);
  }
  writer.member(u"provider", definition.provider);
  writer.member(u"object", definition.object);
  writer.member(u"counter", definition.counter);
  writer.memberIfNotEmpty(u"counterSet", definition.counterSet);
  writer.memberIfNotEmpty(u"instance", definition.instance);
  if (definition.policy != MetricPolicy::Fixed) writer.member(u"policy", metricPolicyWord(definition.policy));
  if (definition.policy == MetricPolicy::PinPid) writer.numberMember(u"pid", definition.pid);
  // Written even for Count, because the reader requires this member.
  writer.member(u"unit", metricUnitWord(definition.unit));
  if (definition.scale != 1.0) {
    writer.key(u"scale");
    writer.text += shortestMetricNumber(definition.scale);
  }
  if (definition.normalize == MetricNormalize::Machine) writer.member(u"normalize", u"machine");
  if (definition.localized) writer.boolMemberText(u"localized", true);
  writer.text.push_back(u'}');
  // A member of a local object is copied on return unless it is moved explicitly.
  return std::move(writer.text);
}

}  // namespace qv
