#include "mcp/tools/trace/FamilyTrace.h"

#include <optional>

#include "ai/trace/TraceRecords.h"
#include "core/json/JsonParser.h"
#include "core/text/Utf.h"
#include "mcp/tools/trace/EvidenceTrace.h"

namespace qv::mcp {

namespace {

std::optional<JsonNode> parsedDocument(std::string_view json) {
  if (json.empty()) return std::nullopt;
  JsonParseResult parsed = parseJson(utf8ToUtf16(json), kDefaultJsonLimits);
  if (!parsed.node || parsed.node->kind != JsonKind::Object) return std::nullopt;
  return std::move(*parsed.node);
}

std::u16string textAt(const std::optional<JsonNode>& document,
                      std::initializer_list<std::u16string_view> path) {
  return document ? JsonNode::textAt(&*document, path) : std::u16string();
}

std::size_t countAt(const std::optional<JsonNode>& document, std::u16string_view name) {
  const JsonNode* node = document ? JsonNode::find(&*document, name) : nullptr;
  return node && node->kind == JsonKind::Array ? node->children.size() : 0;
}

void addPair(TracePairs& pairs, std::u16string name, std::u16string value) {
  if (!value.empty()) pairs.emplace_back(std::move(name), std::move(value));
}

void addRef(TraceEvent& event, std::u16string kind, std::u16string id, std::u16string label,
            std::u16string role) {
  if (id.empty()) return;
  for (const TraceRef& ref : event.refs)
    if (ref.kind == kind && ref.id == id) return;
  event.refs.push_back({std::move(kind), std::move(id), std::move(label), std::move(role)});
}

}  // namespace

void describeMetricMonitoring(std::u16string_view tool, std::string_view arguments, std::string_view answer,
                              TraceEvent& event) {
  const bool start = tool == u"varnek_start_metric_monitoring";
  const std::optional<JsonNode> args = parsedDocument(arguments);
  const std::optional<JsonNode> got = parsedDocument(answer);
  std::u16string id = textAt(got, {u"monitoringId"});
  if (id.empty()) id = textAt(args, {u"monitoringId"});
  if (!id.empty()) {
    event.activity = u"monitoring:" + id;
    const std::u16string name = textAt(got, {u"name"});
    addRef(event, u"monitor", id, name.empty() ? u"metric monitoring " + id : name,
           start ? u"started" : u"stopped");
  }
  const std::u16string expiry = textAt(got, {u"expiresAt", u"utc"});
  addRef(event, u"lease", textAt(got, {u"leaseId"}),
         u"an AI client's lease" + (expiry.empty() ? std::u16string() : u" until " + expiry),
         start ? u"created" : u"ended");
  addRef(event, u"job", textAt(got, {u"job", u"uid"}),
         u"Job " + textAt(got, {u"job", u"number"}) + u" (Metric monitoring)", start ? u"started" : u"read");
  std::u16string setId = textAt(got, {u"metricSet", u"id"});
  if (setId.empty()) setId = textAt(args, {u"metricSetId"});
  const std::u16string setName = textAt(got, {u"metricSet", u"name"});
  addRef(event, u"metricSet", setId, setName.empty() ? setId : setName, u"collected");
  // The arguments worth auditing replace the raw list the call's event started with.
  event.args.clear();
  for (const std::u16string_view name : {u"metricSetId", u"process", u"pid", u"instance"})
    addPair(event.args, std::u16string(name), textAt(args, {name}));
  if (start) {
    const std::u16string interval = textAt(args, {u"intervalSeconds"});
    addPair(event.args, u"interval", (interval.empty() ? std::u16string(u"5") : interval) + u" s");
    const std::u16string duration = textAt(args, {u"durationMinutes"});
    if (!duration.empty()) addPair(event.args, u"duration", duration + u" min");
  }
  const std::u16string process = textAt(got, {u"process", u"name"});
  if (!process.empty()) {
    const std::u16string pid = textAt(got, {u"process", u"pid"});
    addRef(event, u"process", pid.empty() ? process : process + u":" + pid,
           pid.empty() ? process : process + u" (PID " + pid + u")", u"observed");
    addPair(event.results, u"process running", textAt(got, {u"process", u"runningNow"}));
  }
  addPair(event.results, u"state", textAt(got, {u"state"}));
  addPair(event.results, u"expires", expiry);
  addPair(event.results, u"ended by", textAt(got, {u"endedBy"}));
  if (const std::size_t metrics = countAt(got, u"metrics"); metrics > 0)
    addPair(event.results, u"metrics", asciiToUtf16(std::to_string(metrics)));
}

void describeConfigurationChange(std::string_view answer, TraceEvent& event) {
  const std::optional<JsonNode> got = parsedDocument(answer);
  const std::pair<std::u16string_view, std::u16string_view> members[] = {{u"alertId", u"alert"},
                                                                         {u"savedSearchId", u"savedSearch"},
                                                                         {u"metricSetId", u"metricSet"},
                                                                         {u"formatId", u"format"},
                                                                         {u"id", u"format"}};
  for (const auto& [member, kind] : members) {
    const std::u16string text = textAt(got, {member});
    addRef(event, std::u16string(kind), text, text, u"changed");
  }
  addPair(event.results, u"saved", textAt(got, {u"saved"}));
  addPair(event.results, u"deleted", textAt(got, {u"deleted"}));
}

void describeToolFamily(std::u16string_view tool, std::string_view arguments, std::string_view answer,
                        TraceEvent& event) {
  if (tool == u"varnek_start_metric_monitoring" || tool == u"varnek_stop_metric_monitoring")
    describeMetricMonitoring(tool, arguments, answer, event);
  else if (tool == u"varnek_save_format")
    describeConfigurationChange(answer, event);
  else if (isEvidenceTool(tool))
    describeEvidenceCall(tool, arguments, answer, event);
}

}  // namespace qv::mcp
