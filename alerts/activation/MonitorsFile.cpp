/*
 * Turns the JSON text of the monitor list into MonitorDefinition values and back, and holds the
 * rules a monitor must meet. readMonitorsFile checks the root object, then hands each entry to
 * readMonitor, which ends with validateMonitor, so a loaded monitor meets the same rules as one
 * checked directly. One FieldFaults collects the problems of the root and the entries, and the
 * first failure refuses the whole text. Writing does no checking of its own.
 */
#include "alerts/activation/MonitorsFile.h"

#include "alerts/activation/ActivationJson.h"
#include "alerts/activation/PrefixedId.h"
#include "alerts/activation/ScheduleJson.h"
#include "core/base/Format.h"
#include "core/json/FieldFaults.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonWriter.h"

namespace qv {

namespace {

// Counted in UTF-16 code units. The refusal texts in validateMonitor spell out this limit and the
// two interval limits, so they must change together.
constexpr std::size_t kMaxMonitorName = 200;
constexpr std::uint32_t kMinMonitorIntervalMs = 250;
constexpr std::uint32_t kMaxMonitorIntervalMs = 60'000;
constexpr std::u16string_view kMonitorsFileMembers[] = {u"kind", u"schemaVersion", u"monitors"};
constexpr std::u16string_view kMonitorMembers[] = {u"id",         u"name", u"kind",       u"metricSet",
                                                   u"intervalMs", u"path", u"activation", u"enabled"};

// Fills the monitor field by field and stops at the first problem, which stays in faults for the
// caller to report. The monitor may be half filled when this returns false. source is the text of
// the whole file, not of this entry; parseActivation gets it together with the node.
bool readMonitor(const JsonNode& entry, std::u16string_view source, MonitorDefinition& monitor,
                 json::FieldFaults& faults) {
  std::u16string kind;
  // Members outside kMonitorMembers are refused before a value is read. "metricSet" and "path" are
  // read without the true that id, name and kind pass, because writeMonitorsFile writes just the
  // one that belongs to the monitor's kind.
  if (!faults.pass(json::checkObjectMembers(entry, kMonitorMembers, u"monitor")) ||
      !faults.read(monitor.id, requireJsonText(entry, u"id", true)) ||
      !faults.read(monitor.name, requireJsonText(entry, u"name", true)) ||
      !faults.read(kind, requireJsonText(entry, u"kind", true)) ||
      !faults.read(monitor.metricSet, requireJsonText(entry, u"metricSet")) ||
      !faults.read(monitor.intervalMs, readJsonInt32Member(entry, u"intervalMs")) ||
      !faults.read(monitor.path, requireJsonText(entry, u"path")) ||
      !faults.read(monitor.enabled, readJsonBoolField(entry, u"enabled"))) {
    return false;
  }
  const auto value = parseMonitorKind(kind);
  if (!value) {
    return faults.noteFirstFieldError(u"monitor: unknown \"kind\" \"" + kind + u"\"");
  }
  monitor.kind = *value;
  const JsonNode* activation = JsonNode::find(&entry, u"activation");
  if (activation == nullptr) {
    return faults.noteFirstFieldError(u"monitor: no \"activation\"");
  }
  auto read = parseActivation(*activation, source);
  if (!read) return faults.noteFirstFieldError(read.problem());
  monitor.activation = std::move(*read);
  // Runs last because the checks depend on the kind and the activation together.
  if (Checked<void> usable = validateMonitor(monitor); !usable) {
    return faults.noteFirstFieldError(u"monitor \"" + monitor.name + u"\": " + usable.problem());
  }
  return true;
}

}  // namespace

Checked<void> validateMonitor(const MonitorDefinition& monitor) {
  if (!isPrefixedId(monitor.id, u'm')) return Refusal{u"A monitor's id is \"m\" and 16 hex digits"};
  if (monitor.name.empty() || monitor.name.size() > kMaxMonitorName) {
    return Refusal{u"Give the monitor a name (at most 200 characters)"};
  }
  // Just the fields of the monitor's own kind are checked: a source monitor may hold any interval,
  // and a Metric Set monitor any path.
  if (monitor.kind == MonitorKind::metricSet) {
    if (monitor.metricSet.empty()) return Refusal{u"Choose the Metric Set the monitor collects"};
    if (monitor.intervalMs < kMinMonitorIntervalMs || monitor.intervalMs > kMaxMonitorIntervalMs) {
      return Refusal{u"A monitor collects every 250 ms to 60 s"};
    }
  } else if (monitor.path.empty()) {
    return Refusal{u"Choose the file the monitor watches"};
  }
  // validateSchedule accepts a schedule without windows, so emptiness needs its own test here.
  // With another base the schedule is not looked at.
  if (monitor.activation.base == ActivationBase::scheduled) {
    if (scheduleIsEmpty(monitor.activation.schedule))
      return Refusal{u"A scheduled monitor needs at least one window"};
    if (Checked<void> schedule = validateSchedule(monitor.activation.schedule); !schedule) return schedule;
  }
  return {};
}

ResourceClass monitorResourceClass(const MonitorDefinition& monitor, std::size_t metricCount) {
  // The interval and the metric count play no part for a file watch.
  if (monitor.kind == MonitorKind::source) return ResourceClass::light;
  // Either limit alone is enough, and the heavier class must be tested first: 500 ms is also below
  // 5 s. With 2000 ms, 40 metrics give heavy, 32 give moderate; 5000 ms with 8 metrics is light.
  if (monitor.intervalMs < 1'000 || metricCount > 32) return ResourceClass::heavy;
  if (monitor.intervalMs < 5'000 || metricCount > 8) return ResourceClass::moderate;
  return ResourceClass::light;
}

std::u16string_view resourceClassName(ResourceClass value) {
  switch (value) {
    case ResourceClass::moderate:
      return u"moderate";
    case ResourceClass::heavy:
      return u"heavy";
    // Covers light and also a value outside the enumeration, so a name is returned in every case.
    default:
      return u"light";
  }
}

std::optional<ResourceClass> parseResourceClass(std::u16string_view name) {
  if (name == u"light") return ResourceClass::light;
  if (name == u"moderate") return ResourceClass::moderate;
  if (name == u"heavy") return ResourceClass::heavy;
  return std::nullopt;
}

std::optional<MonitorKind> parseMonitorKind(std::u16string_view name) {
  if (name == u"metricSet") return MonitorKind::metricSet;
  if (name == u"source") return MonitorKind::source;
  return std::nullopt;
}

// The checks run from the outside in: object, members, kind, version, list, entries. A file is
// therefore refused for its kind or version before any monitor in it is read.
Checked<std::vector<MonitorDefinition>> readMonitorsFile(std::u16string_view text) {
  const JsonParseResult parsed = parseJson(text, kDefaultJsonLimits);
  json::FieldFaults faults;
  std::vector<MonitorDefinition> monitors;
  const auto fail = [](std::u16string problem) -> Checked<std::vector<MonitorDefinition>> {
    return Refusal{std::move(problem)};
  };
  if (!parsed.node || parsed.node->kind != JsonKind::Object)
    return fail(u"not a monitors file (a JSON object expected)");
  const JsonNode& root = *parsed.node;
  std::u16string kind;
  std::uint64_t version = 0;
  // The kind is known before the version is read, so another kind of file is named as such.
  if (!faults.pass(json::checkObjectMembers(root, kMonitorsFileMembers, u"monitors")) ||
      !faults.read(kind, requireJsonText(root, u"kind", true))) {
    return fail(faults.first());
  }
  if (kind != u"varnek.monitors") return fail(u"not a monitors file");
  if (!faults.read(version, readJsonIntegerField(root, u"schemaVersion", true))) return fail(faults.first());
  if (version != 1) {
    return fail(
        format(u"monitors schema version {} is not supported by this Varnek (it reads version 1)", version));
  }
  const JsonNode* list = JsonNode::find(&root, u"monitors");
  // A missing list is refused, but an empty one is valid and gives no monitors. The size is tested
  // before the entries are read.
  if (list == nullptr || list->kind != JsonKind::Array || list->children.size() > kMaxMonitors) {
    return fail(format(u"\"monitors\" is a list of at most {}", kMaxMonitors));
  }
  for (const JsonNode& entry : list->children) {
    MonitorDefinition monitor;
    if (!readMonitor(entry, text, monitor, faults)) return fail(faults.first());
    // Compares with every monitor kept so far; at 64 monitors that is at most 2016 comparisons.
    for (const MonitorDefinition& earlier : monitors) {
      if (earlier.id == monitor.id) return fail(u"two monitors have the id " + monitor.id);
    }
    monitors.push_back(std::move(monitor));
  }
  return monitors;
}

// Writes the list as it stands. readMonitorsFile takes the result back only when there are at most
// kMaxMonitors monitors, each passing validateMonitor and with an id of its own.
std::u16string writeMonitorsFile(const std::vector<MonitorDefinition>& monitors) {
  std::u16string out = u"{\"kind\":\"varnek.monitors\",\"schemaVersion\":1,\"monitors\":[";
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const MonitorDefinition& monitor = monitors[i];
    // Each monitor gets a fresh JsonWriter, which knows nothing of the monitors before it, so the
    // comma between them is added here.
    if (i > 0) out += u',';
    JsonWriter writer;
    writer.text = u"{";
    writer.member(u"id", monitor.id);
    writer.member(u"name", monitor.name);
    writer.member(u"kind", monitor.kind == MonitorKind::source ? u"source" : u"metricSet");
    // The field of the other kind is dropped: a path left in a Metric Set monitor does not survive
    // writing and reading.
    if (monitor.kind == MonitorKind::source) {
      writer.member(u"path", monitor.path);
    } else {
      writer.member(u"metricSet", monitor.metricSet);
      writer.numberMember(u"intervalMs", monitor.intervalMs);
    }
    writeActivationMember(writer, monitor.activation);
    writer.boolMemberText(u"enabled", monitor.enabled);
    writer.text += u'}';
    out += writer.text;
  }
  out += u"]}";
  return out;
}

}  // namespace qv
