#include "metrics/definition/MetricDefinitionJson.h"

#include <array>
#include <charconv>
#include <cmath>

#include "core/base/Format.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonWriter.h"
#include "core/text/CaseText.h"
#include "metrics/definition/GuidText.h"
#include "metrics/definition/MetricJsonMembers.h"
#include "metrics/definition/MetricNames.h"

namespace qv {
namespace {

constexpr std::array<std::u16string_view, 12> kMetricDefinitionMembers = {
    u"name",   u"provider", u"object", u"counter", u"counterSet", u"instance",
    u"policy", u"pid",      u"unit",   u"scale",   u"normalize",  u"localized"};
constexpr double kMaxProcessId = 4'294'967'295.0;

// The nine text and word members, all read so that the first fault in member order is the one reported.
std::optional<MetricDefinition> readMetricTextMembers(const JsonNode& node, std::u16string_view context,
                                                      std::u16string& problem) {
  const auto name = json::readTextMember(node, u"name", context, false, problem);
  const auto provider = json::readTextMember(node, u"provider", context, true, problem);
  const auto object = json::readTextMember(node, u"object", context, true, problem);
  const auto counter = json::readTextMember(node, u"counter", context, true, problem);
  const auto instance = json::readTextMember(node, u"instance", context, false, problem);
  const auto policy = readPolicyMember(node, context, problem);
  const auto unit = readUnitMember(node, context, problem);
  const auto normalize = json::readTextMember(node, u"normalize", context, false, problem);
  const auto counterSet = json::readTextMember(node, u"counterSet", context, false, problem);
  if (!problem.empty()) return std::nullopt;

  MetricDefinition definition;
  definition.name = *name;
  definition.provider = *provider;
  definition.object = *object;
  definition.counter = *counter;
  definition.instance = *instance;
  definition.policy = *policy;
  definition.unit = *unit;
  if (!counterSet->empty()) {
    definition.counterSet = normalizeGuid(*counterSet);
    if (definition.counterSet.empty()) {
      json::noteFirstError(problem, format(u"{}: \"counterSet\" must be a GUID", context));
      return std::nullopt;
    }
  }
  if (definition.provider != u"pdh") {
    json::noteFirstError(problem, format(u"{}: unknown provider \"{}\"", context, definition.provider));
    return std::nullopt;
  }
  if (*normalize == u"machine") {
    definition.normalize = MetricNormalize::Machine;
  } else if (!normalize->empty() && *normalize != u"none") {
    json::noteFirstError(problem, format(u"{}: unknown normalize \"{}\"", context, *normalize));
    return std::nullopt;
  }
  return definition;
}

// "pid", "scale" and "localized"; whether a pid was given.
std::optional<bool> readMetricNumberMembers(const JsonNode& node, std::u16string_view context,
                                            MetricDefinition& definition, std::u16string& problem) {
  const JsonNode* pidNode = JsonNode::find(&node, u"pid");
  if (pidNode != nullptr) {
    const auto pid = json::readNumberMember(*pidNode, format(u"{} pid", context), problem);
    if (!pid) return std::nullopt;
    if (*pid < 1 || *pid > kMaxProcessId || std::floor(*pid) != *pid) {
      json::noteFirstError(problem, format(u"{}: \"pid\" must be a process id", context));
      return std::nullopt;
    }
    definition.pid = static_cast<std::uint32_t>(*pid);
  }
  if (const JsonNode* scaleNode = JsonNode::find(&node, u"scale")) {
    const auto scale = json::readNumberMember(*scaleNode, format(u"{} scale", context), problem);
    if (!scale) return std::nullopt;
    if (!(*scale > 0)) {
      json::noteFirstError(problem, format(u"{}: \"scale\" must be above 0", context));
      return std::nullopt;
    }
    definition.scale = *scale;
  }
  const auto localized = json::readBoolMember(node, u"localized", context, false, problem);
  if (!localized) return std::nullopt;
  definition.localized = *localized;
  return pidNode != nullptr;
}

bool checkMetricProcessBinding(const MetricDefinition& definition, bool hasPid, std::u16string_view context,
                               std::u16string& problem) {
  if (definition.policy == MetricPolicy::PinPid && (!hasPid || definition.instance.empty())) {
    return json::noteFirstError(problem, format(u"{}: a pinned process needs its instance and pid", context));
  }
  if (definition.policy != MetricPolicy::PinPid && hasPid) {
    return json::noteFirstError(problem, format(u"{}: \"pid\" is only for policy pinPid", context));
  }
  if (definition.policy != MetricPolicy::Fixed && definition.object != u"Process") {
    return json::noteFirstError(
        problem, format(u"{}: following or pinning a process is only for the Process object", context));
  }
  return true;
}

// These counters count bytes; left at the plain unit with no scale of the user's own, they would be
// shown as bare numbers.
void repairMetricUnit(MetricDefinition& definition) {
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
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::u16string(digits, end);
}

}  // namespace

std::optional<MetricDefinition> readMetricDefinition(const JsonNode& node, std::u16string_view context,
                                                     std::u16string& error) {
  std::u16string problem;
  const auto fail = [&]() -> std::optional<MetricDefinition> {
    json::noteFirstError(error, std::move(problem));
    return std::nullopt;
  };
  if (!json::checkMembers(node, kMetricDefinitionMembers, context, problem)) return fail();
  auto definition = readMetricTextMembers(node, context, problem);
  if (!definition) return fail();
  const auto hasPid = readMetricNumberMembers(node, context, *definition, problem);
  if (!hasPid || !checkMetricProcessBinding(*definition, *hasPid, context, problem)) return fail();
  repairMetricUnit(*definition);
  if (definition->name.empty()) definition->name = metricDisplayName(*definition, definition->counter);
  definition->key = instanceIdentity(*definition);
  return definition;
}

Result<MetricDefinition> parseMetricDefinition(const JsonNode& node, std::u16string* errorText) {
  std::u16string message;
  auto definition = readMetricDefinition(node, u"metric", message);
  if (definition) return std::move(*definition);
  if (errorText != nullptr) *errorText = std::move(message);
  return makeError(ErrorKind::InvalidData, "metric definition");
}

bool readMetricList(std::u16string& error, const JsonNode& node, std::u16string_view context,
                    std::vector<MetricDefinition>& metrics) {
  if (!error.empty()) return false;
  const auto list = json::readListMember(node, u"metrics", context, kMaxMetricsPerList, error);
  if (!list) return false;
  if (*list == nullptr) return json::noteFirstError(error, format(u"{}: no \"metrics\" list", context));
  std::vector<MetricDefinition> read;
  read.reserve((*list)->children.size());
  for (const JsonNode& entry : (*list)->children) {
    std::u16string message;
    auto definition = parseMetricDefinition(entry, &message);
    if (!definition) return json::noteFirstError(error, format(u"{}: {}", context, message));
    for (const MetricDefinition& earlier : read) {
      if (earlier.key == definition->key) {
        return json::noteFirstError(error, format(u"{}: a metric listed twice", context));
      }
    }
    read.push_back(std::move(*definition));
  }
  metrics = std::move(read);
  return true;
}

std::u16string metricDefinitionJson(const MetricDefinition& definition) {
  JsonWriter writer;
  writer.text.push_back(u'{');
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
  writer.member(u"unit", metricUnitWord(definition.unit));
  if (definition.scale != 1.0) {
    writer.key(u"scale");
    writer.text += shortestMetricNumber(definition.scale);
  }
  if (definition.normalize == MetricNormalize::Machine) writer.member(u"normalize", u"machine");
  if (definition.localized) writer.boolMemberText(u"localized", true);
  writer.text.push_back(u'}');
  return std::move(writer.text);
}

}  // namespace qv
