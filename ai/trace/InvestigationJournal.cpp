#include "ai/trace/InvestigationJournal.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "core/base/Format.h"
#include "core/json/JsonLines.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonWriter.h"
#include "core/text/Utf.h"

namespace qv {
namespace {

constexpr std::u16string_view kHeaderKind = u"varnek.aiInvestigation";
constexpr std::u16string_view kSizeWarning = u"some details were not kept (the event's size bound)";
constexpr std::size_t kKeptPairs = 24;
constexpr std::size_t kKeptRefs = 32;
constexpr std::size_t kKeptPaths = 20;
constexpr std::size_t kKeptExcerpts = 3;
constexpr std::size_t kKeptWarnings = 5;
constexpr std::size_t kPathsOfOversizedEvent = 3;

std::atomic<std::uint64_t> lastTimeOrderedValue{0};

void writePairs(JsonWriter& writer, std::u16string_view name, const TracePairs& pairs) {
  if (pairs.empty()) return;
  writer.key(name);
  writer.text.push_back(u'[');
  writer.first = true;
  for (const auto& [key, value] : pairs) {
    writer.comma();
    writer.text.push_back(u'{');
    writer.first = true;
    writer.member(u"k", key);
    writer.member(u"v", value);
    writer.text.push_back(u'}');
  }
  writer.text.push_back(u']');
  writer.first = false;
}

void writeRefs(JsonWriter& writer, const std::vector<TraceRef>& refs, bool withJobs) {
  std::vector<const TraceRef*> kept;
  for (const TraceRef& ref : refs)
    if (withJobs || ref.kind != u"job") kept.push_back(&ref);
  if (kept.empty()) return;
  writer.key(u"refs");
  writer.text.push_back(u'[');
  writer.first = true;
  for (const TraceRef* ref : kept) {
    writer.comma();
    writer.text.push_back(u'{');
    writer.first = true;
    writer.member(u"kind", ref->kind);
    writer.member(u"id", ref->id);
    writer.memberIfNotEmpty(u"label", ref->label);
    writer.memberIfNotEmpty(u"role", ref->role);
    writer.text.push_back(u'}');
  }
  writer.text.push_back(u']');
  writer.first = false;
}

std::string eventLineText(const TraceEvent& event) {
  JsonWriter writer;
  writer.text.push_back(u'{');
  writer.member(u"type", u"event");
  writer.numberMember(u"schemaVersion", 1);
  writeInvestigationEvent(writer, event);
  writer.text.push_back(u'}');
  return utf16ToUtf8(writer.text);
}

// The array member, a null node when it is absent, or nothing (and the error) when it is no array.
std::optional<const JsonNode*> listMember(const JsonNode& object, std::u16string_view name,
                                          std::u16string& error) {
  const JsonNode* list = JsonNode::member(object, name);
  if (list == nullptr || list->kind == JsonKind::Array) return list;
  error = format(u"\"{}\" must be a list", name);
  return std::nullopt;
}

// Reads a list of strings: items that are not strings are skipped, those past `kept` ignored.
bool readTextList(const JsonNode& object, std::u16string_view name, std::size_t kept,
                  std::vector<std::u16string>& values, std::u16string& error) {
  const std::optional<const JsonNode*> list = listMember(object, name, error);
  if (!list || *list == nullptr) return list.has_value();
  for (const JsonNode& item : (*list)->children) {
    if (values.size() >= kept) break;
    if (item.kind == JsonKind::String) values.push_back(item.text);
  }
  return true;
}

bool readPairs(const JsonNode& object, std::u16string_view name, TracePairs& pairs, std::u16string& error) {
  const std::optional<const JsonNode*> list = listMember(object, name, error);
  if (!list || *list == nullptr) return list.has_value();
  for (const JsonNode& item : (*list)->children) {
    if (pairs.size() >= kKeptPairs) break;
    if (item.kind != JsonKind::Object) continue;
    std::u16string key;
    std::u16string value;
    if (!json::memberString(item, u"k", key, error, true) ||
        !json::memberString(item, u"v", value, error, true))
      return false;
    pairs.emplace_back(std::move(key), std::move(value));
  }
  return true;
}

bool readRefs(const JsonNode& object, std::vector<TraceRef>& refs, std::u16string& error) {
  const JsonNode* list = JsonNode::member(object, u"refs");
  if (list == nullptr || list->kind != JsonKind::Array) return true;
  for (const JsonNode& item : list->children) {
    if (refs.size() >= kKeptRefs) break;
    if (item.kind != JsonKind::Object) continue;
    TraceRef ref;
    if (!json::memberString(item, u"kind", ref.kind, error) ||
        !json::memberString(item, u"id", ref.id, error) ||
        !json::memberString(item, u"label", ref.label, error) ||
        !json::memberString(item, u"role", ref.role, error))
      return false;
    refs.push_back(std::move(ref));
  }
  return true;
}

bool readOrigin(const JsonNode& object, TraceOrigin& origin, std::u16string& error) {
  const JsonNode* node = JsonNode::member(object, u"origin");
  if (node == nullptr) return true;
  if (node->kind != JsonKind::Object) {
    error = u"\"origin\" must be an object";
    return false;
  }
  std::u16string transport;
  std::uint64_t relayPid = 0;
  if (!json::memberString(*node, u"transport", transport, error) ||
      !json::memberWholeNumber(*node, u"relayPid", relayPid, error) ||
      !json::memberString(*node, u"session", origin.session, error) ||
      !json::memberString(*node, u"client", origin.client, error) ||
      !json::memberString(*node, u"nodeId", origin.nodeId, error) ||
      !json::memberString(*node, u"instanceId", origin.instanceId, error))
    return false;
  origin.transport = transport == u"http" ? TraceOrigin::Http : TraceOrigin::Stdio;
  origin.relayPid = static_cast<std::uint32_t>(relayPid);
  return true;
}

bool readHeader(const JsonNode& root, InvestigationInfo& info, std::u16string& error) {
  if (!json::memberString(root, u"id", info.id, error, true) ||
      !json::memberTime(root, u"started", info.started, error) ||
      !json::memberString(root, u"title", info.title, error) || !readOrigin(root, info.origin, error) ||
      !json::memberString(root, u"accessPolicy", info.accessPolicy, error))
    return false;
  if (!isInvestigationId(info.id)) {
    error = u"\"id\" is not an investigation id";
    return false;
  }
  info.lastActivity = info.started;
  return true;
}

bool readEnd(const JsonNode& root, InvestigationInfo& info, std::u16string& error) {
  std::u16string reason;
  if (!json::memberTime(root, u"ended", info.ended, error) ||
      !json::memberString(root, u"reason", reason, error) ||
      !json::memberWholeNumber(root, u"events", info.events, error) ||
      !json::memberWholeNumber(root, u"dropped", info.dropped, error) ||
      !json::memberWholeNumber(root, u"denied", info.denied, error) ||
      !json::memberWholeNumber(root, u"failed", info.failed, error) ||
      !json::memberTime(root, u"lastActivity", info.lastActivity, error))
    return false;
  info.reason = endReasonByName(reason).value_or(InvestigationEndReason::interrupted);
  return true;
}

bool readEvent(const JsonNode& root, TraceEvent& event, std::u16string& error) {
  std::u16string operation;
  std::u16string status;
  std::u16string decision;
  const bool read =
      json::memberWholeNumber(root, u"seq", event.seq, error, true) &&
      json::memberString(root, u"investigationId", event.investigationId, error, true) &&
      json::memberTime(root, u"started", event.started, error) &&
      json::memberTime(root, u"finished", event.finished, error) &&
      json::memberString(root, u"tool", event.tool, error) &&
      json::memberString(root, u"operation", operation, error) &&
      json::memberString(root, u"activity", event.activity, error) &&
      json::memberString(root, u"phase", event.phase, error) &&
      json::memberString(root, u"status", status, error) &&
      json::memberString(root, u"category", event.category, error) &&
      json::memberString(root, u"decision", decision, error) &&
      json::memberString(root, u"decisionDetail", event.decisionDetail, error) &&
      json::memberString(root, u"accessPolicy", event.accessPolicy, error) &&
      json::memberString(root, u"resourceClass", event.resourceClass, error) &&
      json::memberString(root, u"summary", event.summary, error) &&
      json::memberString(root, u"scope", event.scope, error) && readPairs(root, u"args", event.args, error) &&
      readPairs(root, u"results", event.results, error) &&
      readTextList(root, u"paths", kKeptPaths, event.paths, error) &&
      readTextList(root, u"excerpts", kKeptExcerpts, event.excerpts, error) &&
      readTextList(root, u"warnings", kKeptWarnings, event.warnings, error) &&
      json::memberString(root, u"error", event.error, error) && readRefs(root, event.refs, error);
  if (!read) return false;
  event.operation = parseActivityKind(operation).value_or(ActivityKind::other);
  event.status = traceStatusByName(status).value_or(TraceStatus::completed);
  event.decision = accessOutcomeByName(decision).value_or(AiAccessOutcome::Allowed);
  return true;
}

}  // namespace

void writeTraceOrigin(JsonWriter& writer, const TraceOrigin& origin) {
  writer.text.push_back(u'{');
  writer.first = true;
  writer.member(u"transport", origin.transport == TraceOrigin::Http ? u"http" : u"stdio");
  if (origin.relayPid != 0) writer.numberMember(u"relayPid", origin.relayPid);
  writer.memberIfNotEmpty(u"session", origin.session);
  writer.memberIfNotEmpty(u"client", origin.client);
  writer.memberIfNotEmpty(u"nodeId", origin.nodeId);
  writer.memberIfNotEmpty(u"instanceId", origin.instanceId);
  writer.text.push_back(u'}');
  writer.first = false;
}

std::string writeInvestigationHeader(const InvestigationInfo& info) {
  JsonWriter writer;
  writer.text.push_back(u'{');
  writer.member(u"kind", kHeaderKind);
  writer.numberMember(u"schemaVersion", 1);
  writer.member(u"id", info.id);
  writer.timeMember(u"started", info.started);
  writer.memberIfNotEmpty(u"title", info.title);
  writer.key(u"origin");
  writeTraceOrigin(writer, info.origin);
  writer.memberIfNotEmpty(u"accessPolicy", info.accessPolicy);
  writer.text.push_back(u'}');
  return utf16ToUtf8(writer.text);
}

void writeInvestigationEvent(JsonWriter& writer, const TraceEvent& event,
                             const InvestigationReportOptions* options) {
  // The journal keeps every member; a report shows those its options ask for.
  const bool journal = options == nullptr;
  const auto shows = [options](bool InvestigationReportOptions::*option) {
    return options == nullptr || options->*option;
  };
  writer.numberMember(u"seq", event.seq);
  writer.member(u"investigationId", event.investigationId);
  writer.timeMember(u"started", event.started);
  writer.timeMember(u"finished", event.finished);
  if (shows(&InvestigationReportOptions::toolCalls)) writer.member(u"tool", event.tool);
  writer.member(u"operation", activityKindName(event.operation));
  writer.memberIfNotEmpty(u"activity", event.activity);
  writer.memberIfNotEmpty(u"phase", event.phase);
  writer.member(u"status", traceStatusName(event.status));
  writer.memberIfNotEmpty(u"category", event.category);
  const bool decisions =
      shows(&InvestigationReportOptions::includeDecisions) || event.decision != AiAccessOutcome::Allowed;
  if (decisions) writer.member(u"decision", accessOutcomeName(event.decision));
  if (decisions) writer.memberIfNotEmpty(u"decisionDetail", event.decisionDetail);
  if (decisions) writer.memberIfNotEmpty(u"accessPolicy", event.accessPolicy);
  if (shows(&InvestigationReportOptions::includeResourceClasses))
    writer.memberIfNotEmpty(u"resourceClass", event.resourceClass);
  writer.memberIfNotEmpty(u"summary", event.summary);
  const bool scopes = shows(&InvestigationReportOptions::includeReadsAndScopes);
  if (scopes) writer.memberIfNotEmpty(u"scope", event.scope);
  if (shows(&InvestigationReportOptions::parameters)) writePairs(writer, u"args", event.args);
  writePairs(writer, u"results", event.results);
  writeRefs(writer, event.refs, shows(&InvestigationReportOptions::includeJobs));
  if (scopes) {
    if (journal || options->exactPaths) {
      writer.stringArrayMember(u"paths", event.paths);
    } else {
      std::vector<std::u16string> shortPaths;
      for (const auto& path : event.paths) shortPaths.push_back(shortPathText(path));
      writer.stringArrayMember(u"paths", shortPaths);
    }
  }
  if (shows(&InvestigationReportOptions::excerpts)) writer.stringArrayMember(u"excerpts", event.excerpts);
  const bool problems = shows(&InvestigationReportOptions::includeProblems);
  if (problems) writer.stringArrayMember(u"warnings", event.warnings);
  if (problems) writer.memberIfNotEmpty(u"error", event.error);
}

std::string investigationEventLine(const TraceEvent& event) {
  std::string line = eventLineText(event);
  if (line.size() <= kMaxEventLineBytes) return line;
  TraceEvent smaller = event;
  smaller.excerpts.clear();
  smaller.args.clear();
  if (smaller.paths.size() > kPathsOfOversizedEvent) smaller.paths.resize(kPathsOfOversizedEvent);
  smaller.warnings.emplace_back(kSizeWarning);
  return eventLineText(smaller);
}

std::string investigationEndLine(const InvestigationInfo& info) {
  JsonWriter writer;
  writer.text.push_back(u'{');
  writer.member(u"type", u"end");
  writer.numberMember(u"schemaVersion", 1);
  writer.timeMember(u"ended", info.ended);
  writer.member(u"reason", endReasonName(info.reason));
  writer.numberMember(u"events", info.events);
  writer.numberMember(u"dropped", info.dropped);
  writer.numberMember(u"denied", info.denied);
  writer.numberMember(u"failed", info.failed);
  writer.timeMember(u"lastActivity", info.lastActivity);
  writer.text.push_back(u'}');
  return utf16ToUtf8(writer.text);
}

std::variant<std::u16string, InvestigationLine> parseInvestigationLine(std::string_view utf8) {
  const JsonParseResult parsed = parseJson(utf8ToWideLenient(utf8), kDefaultJsonLimits);
  if (!parsed.node || parsed.node->kind != JsonKind::Object) return std::u16string(u"not a JSON object");
  const JsonNode& root = *parsed.node;
  std::u16string error;
  std::uint64_t schemaVersion = 0;
  if (!json::memberWholeNumber(root, u"schemaVersion", schemaVersion, error, true)) return error;
  if (schemaVersion != 1)
    return format(u"schemaVersion {} is not read by this Varnek (written by a newer one?)", schemaVersion);
  std::u16string kind;
  std::u16string type;
  if (!json::memberString(root, u"kind", kind, error) || !json::memberString(root, u"type", type, error))
    return error;

  InvestigationLine line;
  if (kind == kHeaderKind) {
    line.kind = InvestigationLine::Kind::header;
    if (!readHeader(root, line.info, error)) return error;
  } else if (type == u"end") {
    line.kind = InvestigationLine::Kind::end;
    if (!readEnd(root, line.info, error)) return error;
  } else if (type == u"event") {
    line.kind = InvestigationLine::Kind::event;
    if (!readEvent(root, line.event, error)) return error;
  } else {
    return std::u16string(u"neither an investigation header, an event nor an end");
  }
  return line;
}

std::u16string transportText(const TraceOrigin& origin) {
  if (origin.transport == TraceOrigin::Http) {
    std::u16string text = u"MCP over HTTP (";
    text += origin.session.empty() ? u"no session" : u"session " + origin.session;
    if (!origin.client.empty()) text += u", client \"" + origin.client + u"\" as it introduced itself";
    return text + u")";
  }
  if (origin.relayPid != 0) return format(u"MCP over stdio (client process {})", origin.relayPid);
  return u"MCP over stdio";
}

std::u16string investigationJournalName(std::u16string_view id) {
  return std::u16string(id) + u".jsonl";
}

bool isInvestigationId(std::u16string_view id) {
  if (id.size() != 20 || id.substr(0, 4) != u"inv-") return false;
  return std::all_of(id.begin() + 4, id.end(),
                     [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

std::u16string nextTimeOrderedId(std::int64_t ticks) {
  const std::uint64_t fromTime = static_cast<std::uint64_t>(std::max<std::int64_t>(ticks, 0) / 10'000) << 12;
  std::uint64_t last = lastTimeOrderedValue.load();
  std::uint64_t value = 0;
  do {
    value = std::max(fromTime, last + 1);
  } while (!lastTimeOrderedValue.compare_exchange_weak(last, value));
  return format(u"{:016x}", value);
}

std::u16string shortPathText(std::u16string_view path) {
  const std::size_t cut = path.find_last_of(u"\\/");
  if (cut == std::u16string_view::npos) return std::u16string(path);
  // The path's own separator: a Linux path never gains a backslash in a report.
  return u"..." + std::u16string(path.substr(cut));
}

}  // namespace qv
