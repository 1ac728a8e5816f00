/*
 * Writes and reads the journal of an investigation, one JSON object per line: a header, events,
 * and an end. parseInvestigationLine reads back what writeInvestigationHeader,
 * investigationEventLine and investigationEndLine write, so a member added to a writer also needs
 * its reader here. writeInvestigationEvent serves reports too, where options leave members out.
 * Ids come from nextTimeOrderedId, whose one shared counter keeps them increasing across threads.
 */
#include "ai/trace/InvestigationJournal.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "core/base/Format.h"
#include "core/json/FieldFaults.h"
#include "core/json/JsonLines.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonWriter.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// Written into the header and compared on reading: with another text here, existing journals would
// no longer be recognized.
constexpr std::u16string_view kHeaderKind = u"varnek.aiInvestigation";
constexpr std::u16string_view kSizeWarning = u"some details were not kept (the event's size bound)";
// The kKept bounds apply when a line is read back: entries past them are ignored and are no fault.
// The writers put lists out whole, except for an event over the size bound.
constexpr std::size_t kKeptPairs = 24;
constexpr std::size_t kKeptRefs = 32;
constexpr std::size_t kKeptPaths = 20;
constexpr std::size_t kKeptExcerpts = 3;
constexpr std::size_t kKeptWarnings = 5;
constexpr std::size_t kPathsOfOversizedEvent = 3;

// The last value given out in this process, shared by all callers of nextTimeOrderedId.
std::atomic<std::uint64_t> lastTimeOrderedValue{0};

// Pairs become a list of small objects, not one object, so that their order and repeated keys
// survive: limit=5 is written as [{"k":"limit","v":"5"}]. No pairs, no member.
void writePairs(JsonWriter& writer, std::u16string_view name, const TracePairs& pairs) {
  if (pairs.empty()) return;
  writer.key(name);
  writer.text.push_back(u'[');
  // Brackets pushed straight into the text bypass the writer's comma tracking, so `first` is set
  // by hand: true after an opening bracket, false after the closing one so that the next member
  // gets its comma.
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
  // Filtered before anything is written, so an event that refers to nothing but jobs gets no
  // "refs" member at all when jobs are left out.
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
  // Passes no options, so the journal line holds what a report might leave out. The members
  // written before it are those parseInvestigationLine needs to tell the line's version and type.
  writeInvestigationEvent(writer, event);
  writer.text.push_back(u'}');
  return utf16ToUtf8(writer.text);
}

// The array member, a null node when it is absent, or nothing (its fault kept) when it is no array.
std::optional<const JsonNode*> listMember(const JsonNode& object, std::u16string_view name,
                                          json::FieldFaults& faults) {
  const JsonNode* list = JsonNode::member(object, name);
  if (list == nullptr || list->kind == JsonKind::Array) return list;
  faults.noteFirstFieldError(format(u"\"{}\" must be a list", name));
  return std::nullopt;
}

// Reads a list of strings: items that are not strings are skipped, those past `kept` ignored.
bool readTextList(const JsonNode& object, std::u16string_view name, std::size_t kept,
                  std::vector<std::u16string>& values, json::FieldFaults& faults) {
  const std::optional<const JsonNode*> list = listMember(object, name, faults);
  // An absent list is fine and leaves `values` empty; a member of another type fails the whole
  // line.
  if (!list || *list == nullptr) return list.has_value();
  for (const JsonNode& item : (*list)->children) {
    // Counts the strings kept, not the items seen, so skipped items don't use up the bound.
    if (values.size() >= kept) break;
    if (item.kind == JsonKind::String) values.push_back(item.text);
  }
  return true;
}

bool readPairs(const JsonNode& object, std::u16string_view name, TracePairs& pairs,
               json::FieldFaults& faults) {
  const std::optional<const JsonNode*> list = listMember(object, name, faults);
  if (!list || *list == nullptr) return list.has_value();
  for (const JsonNode& item : (*list)->children) {
    if (pairs.size() >= kKeptPairs) break;
    if (item.kind != JsonKind::Object) continue;
    std::u16string key;
    std::u16string value;
    // Both members are required: an object without "k" or "v" makes the line unreadable, whereas
    // an item that is no object is just skipped.
    if (!faults.read(key, json::memberString(item, u"k", true)) ||
        !faults.read(value, json::memberString(item, u"v", true)))
      return false;
    pairs.emplace_back(std::move(key), std::move(value));
  }
  return true;
}

bool readRefs(const JsonNode& object, std::vector<TraceRef>& refs, json::FieldFaults& faults) {
  const JsonNode* list = JsonNode::member(object, u"refs");
  // Unlike the other lists, a "refs" of another type is read as no references and does not fail
  // the line.
  if (list == nullptr || list->kind != JsonKind::Array) return true;
  for (const JsonNode& item : list->children) {
    if (refs.size() >= kKeptRefs) break;
    if (item.kind != JsonKind::Object) continue;
    TraceRef ref;
    if (!faults.read(ref.kind, json::memberString(item, u"kind")) ||
        !faults.read(ref.id, json::memberString(item, u"id")) ||
        !faults.read(ref.label, json::memberString(item, u"label")) ||
        !faults.read(ref.role, json::memberString(item, u"role")))
      return false;
    refs.push_back(std::move(ref));
  }
  return true;
}

bool readOrigin(const JsonNode& object, TraceOrigin& origin, json::FieldFaults& faults) {
  const JsonNode* node = JsonNode::member(object, u"origin");
  // A line without an origin is accepted and the TraceOrigin keeps its initial values.
  if (node == nullptr) return true;
  if (node->kind != JsonKind::Object) {
    return faults.noteFirstFieldError(u"\"origin\" must be an object");
  }
  std::u16string transport;
  std::uint64_t relayPid = 0;
  if (!faults.read(transport, json::memberString(*node, u"transport")) ||
      !faults.read(relayPid, json::memberWholeNumber(*node, u"relayPid")) ||
      !faults.read(origin.session, json::memberString(*node, u"session")) ||
      !faults.read(origin.client, json::memberString(*node, u"client")) ||
      !faults.read(origin.nodeId, json::memberString(*node, u"nodeId")) ||
      !faults.read(origin.instanceId, json::memberString(*node, u"instanceId")))
    return false;
  // Any word other than "http", or none, is read as stdio.
  origin.transport = transport == u"http" ? TraceOrigin::Http : TraceOrigin::Stdio;
  origin.relayPid = static_cast<std::uint32_t>(relayPid);
  return true;
}

bool readHeader(const JsonNode& root, InvestigationInfo& info, json::FieldFaults& faults) {
  if (!faults.read(info.id, json::memberString(root, u"id", true)) ||
      !faults.read(info.started, json::memberTime(root, u"started")) ||
      !faults.read(info.title, json::memberString(root, u"title")) ||
      !readOrigin(root, info.origin, faults) ||
      !faults.read(info.accessPolicy, json::memberString(root, u"accessPolicy")))
    return false;
  // Checked here because the id becomes a file name through investigationJournalName.
  if (!isInvestigationId(info.id)) {
    return faults.noteFirstFieldError(u"\"id\" is not an investigation id");
  }
  // Gives an investigation without events a last activity, which loadIndex then raises event by
  // event.
  info.lastActivity = info.started;
  return true;
}

bool readEnd(const JsonNode& root, InvestigationInfo& info, json::FieldFaults& faults) {
  std::u16string reason;
  if (!faults.read(info.ended, json::memberTime(root, u"ended")) ||
      !faults.read(reason, json::memberString(root, u"reason")) ||
      !faults.read(info.events, json::memberWholeNumber(root, u"events")) ||
      !faults.read(info.dropped, json::memberWholeNumber(root, u"dropped")) ||
      !faults.read(info.denied, json::memberWholeNumber(root, u"denied")) ||
      !faults.read(info.failed, json::memberWholeNumber(root, u"failed")) ||
      !faults.read(info.lastActivity, json::memberTime(root, u"lastActivity")))
    return false;
  // A missing or unknown reason does not fail the line, so an end with a reason this program has
  // no name for still closes the investigation.
  info.reason = endReasonByName(reason).value_or(InvestigationEndReason::interrupted);
  return true;
}

bool readEvent(const JsonNode& root, TraceEvent& event, json::FieldFaults& faults) {
  std::u16string operation;
  std::u16string status;
  std::u16string decision;
  // The && chain stops at the first fault, so the order here decides which one is reported. Just
  // "seq" and "investigationId" are required; a writer may leave out the others when they are
  // empty.
  const bool read =
      faults.read(event.seq, json::memberWholeNumber(root, u"seq", true)) &&
      faults.read(event.investigationId, json::memberString(root, u"investigationId", true)) &&
      faults.read(event.started, json::memberTime(root, u"started")) &&
      faults.read(event.finished, json::memberTime(root, u"finished")) &&
      faults.read(event.tool, json::memberString(root, u"tool")) &&
      faults.read(operation, json::memberString(root, u"operation")) &&
      faults.read(event.activity, json::memberString(root, u"activity")) &&
      faults.read(event.phase, json::memberString(root, u"phase")) &&
      faults.read(status, json::memberString(root, u"status")) &&
      faults.read(event.category, json::memberString(root, u"category")) &&
      faults.read(decision, json::memberString(root, u"decision")) &&
      faults.read(event.decisionDetail, json::memberString(root, u"decisionDetail")) &&
      faults.read(event.accessPolicy, json::memberString(root, u"accessPolicy")) &&
      faults.read(event.resourceClass, json::memberString(root, u"resourceClass")) &&
      faults.read(event.summary, json::memberString(root, u"summary")) &&
      faults.read(event.scope, json::memberString(root, u"scope")) &&
      readPairs(root, u"args", event.args, faults) && readPairs(root, u"results", event.results, faults) &&
      readTextList(root, u"paths", kKeptPaths, event.paths, faults) &&
      readTextList(root, u"excerpts", kKeptExcerpts, event.excerpts, faults) &&
      readTextList(root, u"warnings", kKeptWarnings, event.warnings, faults) &&
      faults.read(event.error, json::memberString(root, u"error")) && readRefs(root, event.refs, faults);
  if (!read) return false;
  // The words are turned into enum values once the whole line has been read, and an unknown word
  // gets a default instead of a fault: `other`, `completed` or `Allowed`.
  event.operation = parseActivityKind(operation).value_or(ActivityKind::other);
  event.status = traceStatusByName(status).value_or(TraceStatus::completed);
  event.decision = accessOutcomeByName(decision).value_or(AiAccessOutcome::Allowed);
  return true;
}

}  // namespace

// Writes the braces itself, so the caller has to write the key first, as writeInvestigationHeader
// does with "origin".
void writeTraceOrigin(JsonWriter& writer, const TraceOrigin& origin) {
  writer.text.push_back(u'{');
  writer.first = true;
  writer.member(u"transport", origin.transport == TraceOrigin::Http ? u"http" : u"stdio");
  // 0 means that no client process is known; transportText reads it the same way.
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
  // The header is told apart by "kind", whereas event and end lines carry "type".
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

// Writes members alone, without braces, so that the caller can put its own before them, as
// eventLineText does with the type.
void writeInvestigationEvent(JsonWriter& writer, const TraceEvent& event,
                             const InvestigationReportOptions* options) {
  // The journal keeps every member; a report shows those its options ask for.
  const bool journal = options == nullptr;
  // Takes a pointer to one of the option flags, which keeps the test for null options in one
  // place. Null shows everything.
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
  writer.member(u"status", investigationOutcomeName(event.status));
  writer.memberIfNotEmpty(u"category", event.category);
  // A refused call keeps its decision, detail and policy even in a report without decisions, so a
  // denied status is never left unexplained by this option.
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
    // `journal` has to be tested first, since `options` is null for a journal. reportView leaves
    // the paths list exact, so this is where a report's list gets its short forms.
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
  // Measured on the finished UTF-8 text, as that is what goes to disk; the length in UTF-16 units
  // would be lower for text outside ASCII.
  if (line.size() <= kMaxEventLineBytes) return line;
  // Works on a copy, so the caller's event keeps its details. Excerpts and arguments go entirely
  // and three paths stay; results, references, summary and scope are kept.
  TraceEvent smaller = event;
  smaller.excerpts.clear();
  smaller.args.clear();
  if (smaller.paths.size() > kPathsOfOversizedEvent) smaller.paths.resize(kPathsOfOversizedEvent);
  // Added after the cuts, so that a reader of the journal can tell a shortened event from one that
  // had no arguments.
  smaller.warnings.emplace_back(kSizeWarning);
  return eventLineText(smaller);
}

// Carries no id: the line belongs to the journal it stands in, and loadIndex takes its totals over
// those it gathered from the events.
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

Checked<InvestigationLine> parseInvestigationLine(std::string_view utf8) {
  // Decoded leniently, so that damaged bytes alone are no reason to refuse the line; whether it is
  // readable is left to the JSON parser and the member checks.
  const JsonParseResult parsed = parseJson(utf8ToWideLenient(utf8), kDefaultJsonLimits);
  if (!parsed.node || parsed.node->kind != JsonKind::Object) return Refusal(u"not a JSON object");
  const JsonNode& root = *parsed.node;
  json::FieldFaults faults;
  std::uint64_t schemaVersion = 0;
  // The version is read before anything else, as the meaning of the other members depends on it. A
  // missing one refuses the line.
  if (!faults.read(schemaVersion, json::memberWholeNumber(root, u"schemaVersion", true)))
    return Refusal(faults.first());
  if (schemaVersion != 1)
    return Refusal(
        format(u"schemaVersion {} is not read by this Varnek (written by a newer one?)", schemaVersion));
  std::u16string kind;
  std::u16string type;
  if (!faults.read(kind, json::memberString(root, u"kind")) ||
      !faults.read(type, json::memberString(root, u"type")))
    return Refusal(faults.first());

  InvestigationLine line;
  // "kind" is looked at before "type". A line sets either line.info or line.event, and line.kind
  // tells the caller which one to use.
  if (kind == kHeaderKind) {
    line.kind = InvestigationLine::Kind::header;
    if (!readHeader(root, line.info, faults)) return Refusal(faults.first());
  } else if (type == u"end") {
    line.kind = InvestigationLine::Kind::end;
    if (!readEnd(root, line.info, faults)) return Refusal(faults.first());
  } else if (type == u"event") {
    line.kind = InvestigationLine::Kind::event;
    if (!readEvent(root, line.event, faults)) return Refusal(faults.first());
  } else {
    return Refusal(u"neither an investigation header, an event nor an end");
  }
  return line;
}

std::u16string transportText(const TraceOrigin& origin) {
  if (origin.transport == TraceOrigin::Http) {
    std::u16string text = u"MCP over HTTP (";
    text += origin.session.empty() ? u"no session" : u"session " + origin.session;
    // The name is the client's own claim, so the text says so: MCP over HTTP (session s1, client
    // "x" as it introduced itself).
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
  // 20 is the 4 characters of "inv-" and 16 digits, the width nextTimeOrderedId produces. Its
  // digits are lower case, so upper case is refused, as are dots and path separators.
  if (id.size() != 20 || id.substr(0, 4) != u"inv-") return false;
  return std::all_of(id.begin() + 4, id.end(),
                     [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

std::u16string nextTimeOrderedId(std::int64_t ticks) {
  // The shift leaves 4096 values for each step of 10,000 ticks. A negative time counts as 0, and
  // even the largest tick count fits into 64 bits after the shift.
  const std::uint64_t fromTime = static_cast<std::uint64_t>(std::max<std::int64_t>(ticks, 0) / 10'000) << 12;
  std::uint64_t last = lastTimeOrderedValue.load();
  std::uint64_t value = 0;
  do {
    // Ticks of 10,000,000 give 1000 << 12, or 3e8000 in hex; a second call with the same ticks
    // gives 3e8001. If the clock goes back, last + 1 still makes the next id larger.
    value = std::max(fromTime, last + 1);
  } while (!lastTimeOrderedValue.compare_exchange_weak(last, value));
  // The fixed width with leading zeros makes the order of the texts the order of the numbers.
  return format(u"{:016x}", value);
}

std::u16string shortPathText(std::u16string_view path) {
  const std::size_t cut = path.find_last_of(u"\\/");
  // A bare name has nothing to cut and gets no "...", so it doesn't look like a shortened path.
  if (cut == std::u16string_view::npos) return std::u16string(path);
  // The path's own separator: a Linux path never gains a backslash in a report.
  return u"..." + std::u16string(path.substr(cut));
}

}  // namespace qv
