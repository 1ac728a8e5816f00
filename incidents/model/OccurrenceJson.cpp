/*
 * Turns an incident into its JSON record and back, and does the same for the single lines of an
 * item's payload file. Writers append to one JsonWriter, mostly leaving out members at their
 * default value, and readers fill a fresh object while FieldFaults keeps the first problem.
 * Reading goes from the outside in: kind and schema version, then member names, then plain fields,
 * then the nested origin, trigger, trace, activation and items. Kept records and sources have one
 * writer and reader each, shared by the trigger and by payload lines or items, so a change to
 * either reaches both uses.
 */
#include "incidents/model/OccurrenceJson.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <span>

#include "alerts/definitions/CapturePolicy.h"
#include "core/base/Format.h"
#include "core/json/FieldFaults.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonNode.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonWriter.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "eventlog/range/EventRangeRead.h"
#include "incidents/model/OccurrenceActivationJson.h"
#include "incidents/model/OccurrenceNames.h"
#include "incidents/trace/TraceJson.h"

namespace qv {
namespace {

constexpr std::u16string_view kOccurrenceKind = u"varnek.alertOccurrence";
constexpr JsonLimits kOccurrenceLimits{4'194'304, 128, 100'000};
// The first limit is the constant that recordLineJsonWithinLimit cuts to. Were the two to differ,
// a line written as short enough could be refused on reading.
constexpr JsonLimits kPayloadLineLimits{kPayloadLineCharacters, 128, 100'000};

// The characters the reader counts in a UTF-8 line: one per UTF-16 unit.
std::size_t utf16LengthOf(std::string_view utf8) {
  // The line is measured as UTF-8, but parsePayloadLine converts it to UTF-16 before the limit
  // applies, so bytes would be the wrong unit: text outside ASCII would be cut too early.
  std::size_t units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // Continuation bytes (10xxxxxx) add nothing; a lead byte stands for its whole character. A
    // two-byte "é" counts 1, and a four-byte character, whose lead byte is 0xF0 or more, counts 2
    // for its surrogate pair.
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}
// These caps are applied on reading only. A list longer than its cap makes the reader refuse the
// record or item; it is not shortened.
constexpr std::size_t kMaxMatchRanges = 64;
constexpr std::size_t kMaxRecordFields = 256;
constexpr std::size_t kMaxItemMetrics = 256;

// The order matters at the end: readOccurrence drops the last two names, "trace" and "activation",
// for version 1 records. A new member must go before them or that count must change with it.
constexpr std::array<std::u16string_view, 27> kOccurrenceMembers = {
    u"kind",      u"schemaVersion", u"id",
    u"alertId",   u"alertNumber",   u"alertVersion",
    u"alertName", u"severity",      u"triggered",
    u"lastMatch", u"matchCount",    u"completed",
    u"state",     u"acknowledged",  u"acknowledgedAt",
    u"pinned",    u"historyRecord", u"conditionText",
    u"condition", u"capture",       u"trigger",
    u"items",     u"diagnostics",   u"totalBytes",
    u"origin",    u"trace",         u"activation"};
// Holds the members of both trigger kinds, so the name check alone does not tell a metric trigger
// from a file record; readTrigger does that by "kind".
constexpr std::array<std::u16string_view, 12> kTriggerMembers = {
    u"kind", u"description", u"source",   u"record", u"matchBegin", u"matchEnd",
    u"line", u"readProblem", u"withheld", u"metric", u"observed",   u"window"};
constexpr std::array<std::u16string_view, 16> kItemMembers = {
    u"index",   u"request", u"label",   u"state", u"reason", u"source",  u"from",    u"to",
    u"records", u"events",  u"samples", u"bytes", u"notes",  u"metrics", u"payload", u"resume"};
constexpr std::array<std::u16string_view, 6> kSourceMembers = {u"name",       u"path",     u"fileId",
                                                               u"generation", u"formatId", u"encoding"};
// "time" is listed so that written records pass the name check, though the reader takes the time
// from "tk" and "tv" alone.
constexpr std::array<std::u16string_view, 13> kRecordMembers = {
    u"rel",     u"start", u"lines", u"time", u"tk",  u"tv",    u"text",
    u"trigger", u"match", u"gen",   u"cut",  u"hit", u"fields"};
constexpr std::array<std::u16string_view, 2> kOriginMembers = {u"nodeId", u"instanceId"};
constexpr std::array<std::u16string_view, 4> kGenerationMembers = {u"generation", u"note", u"path",
                                                                   u"fileId"};
constexpr std::array<std::u16string_view, 9> kEventMembers = {
    u"rid", u"time", u"level", u"id", u"task", u"provider", u"message", u"cut", u"hit"};

bool isLowerHex(std::u16string_view text, std::size_t length) {
  if (text.size() != length) return false;
  for (char16_t c : text)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  return true;
}

// Takes both letter cases and gives -1 for anything else; a caller that wants lower case only has
// to filter first, as parseIdOrEmpty does.
int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Runs a nested reader and puts `prefix` before its message, unless the message is the member check's.
template <typename Reader>
bool prefixed(json::FieldFaults& faults, std::u16string_view prefix, bool memberCheckPassed,
              Reader&& reader) {
  // The nested reader gets its own FieldFaults, so its message can be taken out and extended.
  // Prefixes add up from the inside: a bad match range in a trigger's record ends as "trigger:
  // record: a match range is outside its text".
  json::FieldFaults inner;
  if (reader(inner)) return true;
  return faults.noteFirstFieldError(memberCheckPassed ? std::u16string(prefix) + inner.first()
                                                      : inner.first());
}

bool readUnsigned(const JsonNode& object, std::u16string_view name, std::uint64_t bound, std::uint64_t& value,
                  json::FieldFaults& faults, bool required = false) {
  // Reads into a copy, so `value` changes only once the number has been read and found to be
  // within `bound`. Both failures leave the caller's field as it was.
  std::uint64_t read = value;
  if (!faults.read(read, readJsonIntegerField(object, name, required))) return false;
  if (read > bound) return faults.noteFirstFieldError(format(u"\"{}\" is too large", name));
  value = read;
  return true;
}

template <typename Int>
bool readNarrow(const JsonNode& object, std::u16string_view name, Int& value, json::FieldFaults& faults,
                bool required = false) {
  // The bound is the largest value of Int: ~Int{0} sets all bits, and the cast back undoes the
  // promotion to int for small types. For a 16-bit field the bound is 65535, so 70000 is refused
  // instead of wrapping to 4464. Int must be unsigned for this to hold.
  std::uint64_t wide = value;
  if (!readUnsigned(object, name, static_cast<std::uint64_t>(static_cast<Int>(~Int{0})), wide, faults,
                    required))
    return false;
  value = static_cast<Int>(wide);
  return true;
}

// --- writing ---------------------------------------------------------------------------------------

void writeItem(JsonWriter& writer, const OccurrenceItem& item) {
  // `first` tells the writer whether the next member needs a comma. Code that appends a brace or
  // bracket by hand has to set it to true after opening and to false after closing, or commas go
  // missing or double.
  writer.text += u'{';
  writer.first = true;
  writer.numberMember(u"index", item.index);
  // The policy writer's text of a policy holding this item alone, without its wrapper.
  std::u16string policy = writeCapturePolicyJson({item.request});
  constexpr std::u16string_view head = u"{\"items\":[";
  constexpr std::u16string_view tail = u"]}";
  if (policy.starts_with(head) && policy.ends_with(tail))
    policy = policy.substr(head.size(), policy.size() - head.size() - tail.size());
  writer.key(u"request");
  writer.text += policy;
  writer.member(u"label", item.label);
  writer.member(u"state", itemStateWireName(item.state));
  writer.memberIfNotEmpty(u"reason", item.reason);
  // The source object is written for items without a source as well; its "name" is then simply
  // empty.
  writeSourceJson(writer, u"source", item.source);
  writer.timeMember(u"from", item.from);
  writer.timeMember(u"to", item.to);
  writer.numberMember(u"records", item.records);
  writer.numberMember(u"events", item.events);
  writer.numberMember(u"samples", item.samples);
  writer.numberMember(u"bytes", item.bytes);
  writer.stringArrayMember(u"notes", item.notes);
  if (!item.metrics.empty()) {
    writer.key(u"metrics");
    writer.text += u'[';
    writer.first = true;
    for (const MetricEntry& entry : item.metrics) {
      writer.comma();
      // The separator before this entry is already in the text, so the state is set back to keep
      // the entry from starting with a second comma.
      writer.first = true;
      writeMetricEntry(writer, {}, entry);
    }
    writer.text += u']';
    writer.first = false;
  }
  writer.memberIfNotEmpty(u"payload", item.payload);
  if (item.resume != 0) writer.numberMember(u"resume", item.resume);
  writer.text += u'}';
  writer.first = false;
}

void writeOccurrenceRecordTrigger(JsonWriter& writer, const OccurrenceTrigger& trigger) {
  // "source" and "record" are written even when they hold nothing, because readTrigger refuses a
  // file-record trigger that lacks either. A line of 0, an empty read problem and a false
  // `withheld` are left out and come back as the defaults.
  writeSourceJson(writer, u"source", trigger.source);
  writer.key(u"record");
  writer.text += u'{';
  writer.first = true;
  writeKeptRecordMembers(writer, trigger.record);
  writer.text += u'}';
  writer.first = false;
  writer.numberMember(u"matchBegin", trigger.matchBegin);
  writer.numberMember(u"matchEnd", trigger.matchEnd);
  if (trigger.line != 0) writer.numberMember(u"line", trigger.line);
  writer.memberIfNotEmpty(u"readProblem", trigger.readProblem);
  if (trigger.withheld) writer.boolMemberText(u"withheld", true);
}

// --- reading ---------------------------------------------------------------------------------------

bool readPairList(const JsonNode* list, std::size_t maxCount, std::size_t elementKind,
                  std::u16string_view message, json::FieldFaults& faults,
                  const std::function<bool(const JsonNode&, const JsonNode&)>& take) {
  // An absent list is valid and calls `take` not once, since the record writer leaves empty lists
  // out.
  if (list == nullptr) return true;
  if (list->kind != JsonKind::Array || list->children.size() > maxCount)
    return faults.noteFirstFieldError(std::u16string(message));
  // An `elementKind` of 0 asks for pairs of strings, as in "fields"; other values ask for pairs of
  // numbers, as in "match". Both halves of a pair must be of that kind.
  const JsonKind kind = elementKind == 0 ? JsonKind::String : JsonKind::Number;
  for (const JsonNode& pair : list->children) {
    if (pair.kind != JsonKind::Array || pair.children.size() != 2 || pair.children[0].kind != kind ||
        pair.children[1].kind != kind)
      return faults.noteFirstFieldError(std::u16string(message));
    // `take` has to note its own fault before it returns false, as nothing is added here.
    if (!take(pair.children[0], pair.children[1])) return false;
  }
  return true;
}

// Reads "kind" first, as it decides which half of the trigger is filled: the metric entry,
// observed value and window, or the source, record and match position. Members of the other half
// pass the name check but are not read.
bool readTrigger(const JsonNode& object, OccurrenceTrigger& trigger, json::FieldFaults& faults) {
  if (!faults.pass(json::checkObjectMembers(object, kTriggerMembers, u"trigger"))) return false;
  std::u16string kind;
  if (!faults.read(kind, requireJsonText(object, u"kind", true)) ||
      !faults.read(trigger.description, requireJsonText(object, u"description")))
    return false;
  return prefixed(faults, u"trigger: ", true, [&](json::FieldFaults& inner) {
    if (kind == u"metric") {
      trigger.metric = true;
      const JsonNode* metric = JsonNode::member(object, u"metric");
      // A metric trigger needs its metric entry, while the observed value is optional and stays
      // unset when the condition was kept without one.
      if (metric == nullptr) return inner.noteFirstFieldError(u"no \"metric\"");
      return readMetricEntry(*metric, trigger.metricEntry, inner) &&
             readOptionalDouble(object, u"observed", trigger.observed, inner) &&
             readSampleList(JsonNode::member(object, u"window"), kMaxKeptSamples,
                            format(u"\"window\" holds at most {} samples", kMaxKeptSamples), trigger.window,
                            inner);
    }
    if (kind != u"fileRecord") return inner.noteFirstFieldError(u"unknown \"kind\"");
    const JsonNode* source = JsonNode::member(object, u"source");
    const JsonNode* record = JsonNode::member(object, u"record");
    if (source == nullptr || record == nullptr)
      return inner.noteFirstFieldError(u"\"source\" and \"record\" are required");
    return readSourceJson(inner, *source, trigger.source) &&
           readKeptRecordMembers(*record, trigger.record, inner) &&
           inner.read(trigger.matchBegin, readJsonIntegerField(object, u"matchBegin")) &&
           inner.read(trigger.matchEnd, readJsonIntegerField(object, u"matchEnd")) &&
           inner.read(trigger.line, readJsonIntegerField(object, u"line")) &&
           inner.read(trigger.readProblem, requireJsonText(object, u"readProblem")) &&
           inner.read(trigger.withheld, readJsonBoolField(object, u"withheld"));
  });
}

bool readItem(const JsonNode& object, OccurrenceItem& item, json::FieldFaults& faults) {
  if (!faults.pass(json::checkObjectMembers(object, kItemMembers, u"item"))) return false;
  return prefixed(faults, u"item: ", true, [&](json::FieldFaults& inner) {
    std::u16string state;
    // Plain fields come first, and "state" is read as text to be turned into the enum below. Only
    // "index" and "state" are asked for as required here, which fits the writer leaving out an
    // empty reason or payload and a zero resume.
    if (!readNarrow(object, u"index", item.index, inner, true) ||
        !inner.read(item.label, requireJsonText(object, u"label")) ||
        !inner.read(state, requireJsonText(object, u"state", true)) ||
        !inner.read(item.reason, requireJsonText(object, u"reason")) ||
        !inner.read(item.from, readJsonUtcTimeField(object, u"from")) ||
        !inner.read(item.to, readJsonUtcTimeField(object, u"to")) ||
        !readNarrow(object, u"records", item.records, inner) ||
        !readNarrow(object, u"events", item.events, inner) ||
        !readNarrow(object, u"samples", item.samples, inner) ||
        !inner.read(item.bytes, readJsonIntegerField(object, u"bytes")) ||
        !inner.read(item.notes, readJsonTextListField(object, u"notes", kMaxItemNotes)) ||
        !inner.read(item.payload, requireJsonText(object, u"payload")) ||
        !inner.read(item.resume, readJsonIntegerField(object, u"resume")))
      return false;
    const auto parsedState = itemStateFromWireName(state);
    if (!parsedState) return inner.noteFirstFieldError(u"unknown \"state\"");
    item.state = *parsedState;
    const JsonNode* request = JsonNode::member(object, u"request");
    if (request == nullptr) return inner.noteFirstFieldError(u"no \"request\"");
    // Capture items are parsed only as part of a policy, so the request goes back to text, gets
    // the policy wrapper and is parsed again. That way a stored request passes the same checks as
    // a policy.
    std::u16string wrapped = u"{\"items\":[" + JsonNode::toText(*request) + u"]}";
    JsonParseResult parsed = parseJson(wrapped, kDefaultJsonLimits);
    if (!parsed.node) return inner.noteFirstFieldError(parsed.error);
    auto policy = parseCapturePolicy(*parsed.node);
    if (!policy) return inner.noteFirstFieldError(policy.problem());
    // The wrapper makes a list, so the count is checked before front() is taken; an empty policy
    // has no front.
    if (policy->size() != 1) return inner.noteFirstFieldError(u"\"request\" must hold one capture item");
    item.request = std::move(policy->front());
    if (const JsonNode* source = JsonNode::member(object, u"source"))
      if (!readSourceJson(inner, *source, item.source)) return false;
    if (const JsonNode* metrics = JsonNode::member(object, u"metrics")) {
      // The order of the entries must be kept, because the "m" number of a sample line refers to a
      // metric by its place in this list.
      if (metrics->kind != JsonKind::Array || metrics->children.size() > kMaxItemMetrics)
        return inner.noteFirstFieldError(u"\"metrics\" must be a list");
      for (const JsonNode& element : metrics->children) {
        MetricEntry entry;
        if (!readMetricEntry(element, entry, inner)) return false;
        item.metrics.push_back(std::move(entry));
      }
    }
    const std::u16string& payload = item.payload;
    // The payload is a plain file name inside the incident's folder. Separators, a drive or stream
    // colon and ".." are refused, since with them the name could lead to another place;
    // "item-1.jsonl" passes, "..\item-1.jsonl" does not. An empty name passes too and means that
    // the item has no payload file.
    if (payload.find_first_of(u"\\/:") != std::u16string::npos || payload.find(u"..") != std::u16string::npos)
      return inner.noteFirstFieldError(u"\"payload\" must be a file name in the occurrence's folder");
    return true;
  });
}

bool readOccurrence(const JsonNode& root, AlertOccurrence& occurrence, json::FieldFaults& faults) {
  // The text is compared first, so the second look at the member, which follows the pointer,
  // happens only after a match. The string check then turns away a value of another JSON kind.
  if (root.kind != JsonKind::Object || JsonNode::textOf(JsonNode::member(root, u"kind")) != kOccurrenceKind ||
      JsonNode::member(root, u"kind")->kind != JsonKind::String)
    return faults.noteFirstFieldError(u"not an alert occurrence");
  // Stays 0 when the member is missing or is no whole number, and the range check below then
  // refuses the record. The version must be known before the member names are checked, because it
  // decides which names are allowed.
  std::uint64_t version = 0;
  const JsonNode* versionNode = JsonNode::member(root, u"schemaVersion");
  if (const auto value = json::wholeNumberOf(versionNode, UINT64_MAX)) version = *value;
  if (version < 1 || version > kOccurrenceSchemaVersion)
    return faults.noteFirstFieldError(
        format(u"occurrence schema version {} is not supported (this Varnek reads {} to {})", version, 1,
               kOccurrenceSchemaVersion));
  // Version 1 records were written before the evaluation trace and the activation were kept.
  const std::span<const std::u16string_view> known(kOccurrenceMembers.data(),
                                                   kOccurrenceMembers.size() - (version == 1 ? 2 : 0));
  // A version 1 record is checked against 25 names and a later one against all 27, so a version 1
  // record that carries "trace" does not pass.
  if (!faults.pass(json::checkObjectMembers(root, known, u"occurrence"))) return false;
  std::u16string severity;
  std::u16string state;
  if (!faults.read(occurrence.id, requireJsonText(root, u"id", true)) ||
      !faults.read(occurrence.alertId, requireJsonText(root, u"alertId", true)) ||
      !readNarrow(root, u"alertNumber", occurrence.alertNumber, faults) ||
      !readNarrow(root, u"alertVersion", occurrence.alertVersion, faults) ||
      !faults.read(occurrence.alertName, requireJsonText(root, u"alertName")) ||
      !faults.read(severity, requireJsonText(root, u"severity", true)) ||
      !faults.read(occurrence.triggered, readJsonUtcTimeField(root, u"triggered")) ||
      !faults.read(occurrence.lastMatch, readJsonUtcTimeField(root, u"lastMatch")) ||
      !faults.read(occurrence.matchCount, readJsonIntegerField(root, u"matchCount")) ||
      !faults.read(occurrence.completed, readJsonUtcTimeField(root, u"completed")) ||
      !faults.read(state, requireJsonText(root, u"state", true)) ||
      !faults.read(occurrence.acknowledged, readJsonBoolField(root, u"acknowledged")) ||
      !faults.read(occurrence.acknowledgedAt, readJsonUtcTimeField(root, u"acknowledgedAt")) ||
      !faults.read(occurrence.pinned, readJsonBoolField(root, u"pinned")) ||
      !faults.read(occurrence.historyRecord, readJsonIntegerField(root, u"historyRecord")) ||
      !faults.read(occurrence.conditionText, requireJsonText(root, u"conditionText")) ||
      !faults.read(occurrence.condition, requireJsonText(root, u"condition")) ||
      !faults.read(occurrence.capture, requireJsonText(root, u"capture")) ||
      !faults.read(occurrence.totalBytes, readJsonIntegerField(root, u"totalBytes")) ||
      !faults.read(occurrence.diagnostics, readJsonTextListField(root, u"diagnostics", kMaxDiagnosticsRead)))
    return false;
  // The shape of the id is checked as well as its presence, so code that gets a parsed occurrence
  // can count on 16 lower-case hex digits.
  if (!isOccurrenceId(occurrence.id)) return faults.noteFirstFieldError(u"\"id\" is not an occurrence id");
  const auto parsedSeverity = severityFromWireName(severity);
  const auto parsedState = incidentStateFromWireName(state);
  if (!parsedSeverity || !parsedState)
    return faults.noteFirstFieldError(u"unknown \"severity\" or \"state\"");
  occurrence.severity = *parsedSeverity;
  occurrence.state = *parsedState;
  // The origin may be absent, as IncidentOrigin allows for, but when present it must be whole:
  // both ids are required, each of exactly 32 lower-case hex digits. A half-filled origin is
  // refused.
  if (const JsonNode* origin = JsonNode::member(root, u"origin")) {
    if (!faults.pass(json::checkObjectMembers(*origin, kOriginMembers, u"origin")) ||
        !faults.read(occurrence.origin.nodeId, requireJsonText(*origin, u"nodeId", true)) ||
        !faults.read(occurrence.origin.instanceId, requireJsonText(*origin, u"instanceId", true)))
      return false;
    if (!isLowerHex(occurrence.origin.nodeId, 32) || !isLowerHex(occurrence.origin.instanceId, 32))
      return faults.noteFirstFieldError(u"\"origin\" does not name a node and an instance");
  }
  const JsonNode* trigger = JsonNode::member(root, u"trigger");
  if (trigger == nullptr) return faults.noteFirstFieldError(u"no \"trigger\"");
  if (!readTrigger(*trigger, occurrence.trigger, faults)) return false;
  // Trace and activation are read into a local first, so each optional is set only after its
  // reader has succeeded; an absent member leaves it empty.
  if (const JsonNode* trace = JsonNode::member(root, u"trace")) {
    AlertEvaluationTrace read;
    if (!readTraceJson(*trace, read, faults)) return false;
    occurrence.trace = std::move(read);
  }
  if (const JsonNode* activation = JsonNode::member(root, u"activation")) {
    OccurrenceActivation read;
    if (!readOccurrenceActivationJson(*activation, read, faults)) return false;
    occurrence.activation = std::move(read);
  }
  const JsonNode* items = JsonNode::member(root, u"items");
  // The list must be there even when it is empty, and writeOccurrenceJson writes it in that case
  // too. A seventeenth item makes the whole occurrence fail.
  if (items == nullptr || items->kind != JsonKind::Array || items->children.size() > kMaxOccurrenceItems)
    return faults.noteFirstFieldError(
        format(u"\"items\" must be a list of at most {} items", kMaxOccurrenceItems));
  for (const JsonNode& element : items->children) {
    OccurrenceItem item;
    if (!readItem(element, item, faults)) return false;
    occurrence.items.push_back(std::move(item));
  }
  return true;
}

}  // namespace

void writeSourceJson(JsonWriter& writer, std::u16string_view key, const SourceReference& source) {
  writer.key(key);
  writer.text += u'{';
  writer.first = true;
  writer.member(u"name", source.name);
  writer.memberIfNotEmpty(u"path", source.path);
  // A default identity means that none is known and is left out. parseIdOrEmpty turns the missing
  // text back into the default identity, so the source compares equal after a round trip.
  if (source.identity != FileIdentity{}) writer.member(u"fileId", fileIdentityText(source.identity));
  if (source.generation != 0) writer.numberMember(u"generation", source.generation);
  writer.memberIfNotEmpty(u"formatId", source.formatId);
  writer.memberIfNotEmpty(u"encoding", source.encoding);
  writer.text += u'}';
  writer.first = false;
}

bool readSourceJson(json::FieldFaults& faults, const JsonNode& object, SourceReference& source) {
  if (!faults.pass(json::checkObjectMembers(object, kSourceMembers, u"source"))) return false;
  std::u16string fileId;
  if (!faults.read(source.name, requireJsonText(object, u"name")) ||
      !faults.read(source.path, requireJsonText(object, u"path")) ||
      !faults.read(fileId, requireJsonText(object, u"fileId")) ||
      !readNarrow(object, u"generation", source.generation, faults) ||
      !faults.read(source.formatId, requireJsonText(object, u"formatId")) ||
      !faults.read(source.encoding, requireJsonText(object, u"encoding")))
    return false;
  // An empty optional means malformed text, which is an error; an absent id gives a default
  // identity and goes through.
  const auto identity = parseIdOrEmpty(fileId);
  if (!identity) return faults.noteFirstFieldError(u"source: unreadable \"fileId\"");
  source.identity = *identity;
  return true;
}

std::u16string fileIdentityText(const FileIdentity& identity) {
  // The text has a fixed width of 49 characters: 16 digits for the volume serial, a dash, and two
  // digits for each of the 16 id bytes in array order. A serial of 0x1a2b gives
  // "0000000000001a2b-" and the 32 id digits. The zero padding is what lets the parser go by
  // position.
  std::u16string text = format(u"{:016x}-", identity.volumeSerial);
  for (std::uint8_t byte : identity.fileId) text += format(u"{:02x}", byte);
  return text;
}

std::optional<FileIdentity> parseIdOrEmpty(std::u16string_view text) {
  // Distinguishes three outcomes: empty text gives a default identity, well-formed text gives its
  // identity, and anything else gives nullopt.
  if (text.empty()) return FileIdentity{};
  if (text.size() != 49 || text[16] != u'-') return std::nullopt;
  // Only the written form reads back: lower-case digits, so one identity has one text.
  const auto digitOf = [](char16_t c) { return c >= u'A' && c <= u'F' ? -1 : hexValue(c); };
  FileIdentity identity;
  for (std::size_t i = 0; i < 16; ++i) {
    const int digit = digitOf(text[i]);
    if (digit < 0) return std::nullopt;
    // The most significant digit comes first: each step moves the earlier digits up by four bits,
    // and after 16 steps all 64 bits are filled.
    identity.volumeSerial = (identity.volumeSerial << 4) | static_cast<std::uint64_t>(digit);
  }
  for (std::size_t i = 0; i < 16; ++i) {
    // The id digits start behind the dash at 17, so byte 0 is at 17 and 18 and byte 15 at 47 and
    // 48, the last two of the 49 characters.
    const int high = digitOf(text[17 + 2 * i]);
    const int low = digitOf(text[18 + 2 * i]);
    if (high < 0 || low < 0) return std::nullopt;
    identity.fileId[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return identity;
}

void writeKeptRecordMembers(JsonWriter& writer, const KeptRecord& record) {
  // Writes members only; the caller supplies the braces and the comma state. This lets the same
  // code serve the trigger's "record" object and the "rec" line of a payload file.
  writer.intMember(u"rel", record.rel);
  writer.numberMember(u"start", record.start);
  writer.numberMember(u"lines", record.lines);
  // A record without a time gets none of the three members. Otherwise "tk" and "tv" carry the
  // exact kind and ticks, and "time" shows the same moment as text, which the reader does not use.
  if (record.time.kind != TimeKind::none) {
    writer.member(u"time", formatTimePoint(record.time, record.time.kind != TimeKind::timeOfDay));
    writer.member(u"tk", recordTimeKindWireName(record.time.kind));
    writer.intMember(u"tv", record.time.ticks);
  }
  writer.member(u"text", record.text);
  if (record.trigger) writer.boolMemberText(u"trigger", true);
  if (!record.match.empty()) {
    writer.key(u"match");
    writer.text += u'[';
    // Commas are placed by hand here and in "fields", as the elements are bare arrays and not
    // members. Two ranges come out as [[0,4],[9,12]].
    for (std::size_t i = 0; i < record.match.size(); ++i)
      writer.text += format(u"{}[{},{}]", i == 0 ? u"" : u",", record.match[i].begin, record.match[i].end);
    writer.text += u']';
  }
  if (record.gen != 0) writer.numberMember(u"gen", record.gen);
  if (record.cut) writer.boolMemberText(u"cut", true);
  if (record.hit) writer.boolMemberText(u"hit", true);
  if (!record.fields.empty()) {
    writer.key(u"fields");
    writer.text += u'[';
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
      if (i != 0) writer.text += u',';
      writer.text += u'[';
      writer.string(record.fields[i].first);
      writer.text += u',';
      writer.string(record.fields[i].second);
      writer.text += u']';
    }
    writer.text += u']';
  }
}

bool readKeptRecordMembers(const JsonNode& object, KeptRecord& record, json::FieldFaults& faults) {
  if (!faults.pass(json::checkObjectMembers(object, kRecordMembers, u"record"))) return false;
  std::int64_t rel = 0;
  std::int64_t ticks = 0;
  std::u16string timeKind;
  // Read into 64 bits first, as `rel` may be negative and has to be checked against the 32-bit
  // range before it is narrowed.
  if (!faults.read(rel, json::readWholeNumberMember(object, u"rel")) ||
      !faults.read(record.start, readJsonIntegerField(object, u"start")) ||
      !readNarrow(object, u"lines", record.lines, faults) ||
      !faults.read(timeKind, requireJsonText(object, u"tk")) ||
      !faults.read(ticks, json::readWholeNumberMember(object, u"tv")) ||
      !faults.read(record.text, requireJsonText(object, u"text")) ||
      !faults.read(record.trigger, readJsonBoolField(object, u"trigger")) ||
      !readNarrow(object, u"gen", record.gen, faults) ||
      !faults.read(record.cut, readJsonBoolField(object, u"cut")) ||
      !faults.read(record.hit, readJsonBoolField(object, u"hit")))
    return false;
  if (rel < INT32_MIN || rel > INT32_MAX) return faults.noteFirstFieldError(u"\"rel\" is out of range");
  record.rel = static_cast<std::int32_t>(rel);
  if (!timeKind.empty()) {
    // With no "tk" the record keeps its default time and "tv" is ignored. For the kind `none` the
    // ticks are set to 0, so that records without a time compare equal whatever "tv" said.
    const auto kind = recordTimeKindFromWireName(timeKind);
    if (!kind) return faults.noteFirstFieldError(u"unknown time kind \"" + timeKind + u"\"");
    record.time = RecordTime{*kind, *kind == TimeKind::none ? 0 : ticks};
  }
  const bool fieldsRead = readPairList(JsonNode::member(object, u"fields"), kMaxRecordFields, 0,
                                       u"record: \"fields\" must be a list of [name,value]", faults,
                                       [&](const JsonNode& name, const JsonNode& value) {
                                         record.fields.emplace_back(name.text, value.text);
                                         return true;
                                       });
  if (!fieldsRead) return false;
  // Must come after the text has been read, since each range is checked against the length of that
  // text.
  return readPairList(
      JsonNode::member(object, u"match"), kMaxMatchRanges, 1,
      u"record: \"match\" must be a list of [begin,end]", faults,
      [&](const JsonNode& beginNode, const JsonNode& endNode) {
        const auto begin = json::wholeNumberOf(&beginNode, UINT32_MAX);
        const auto end = json::wholeNumberOf(&endNode, UINT32_MAX);
        if (!begin || !end)
          return faults.noteFirstFieldError(u"record: \"match\" must be a list of [begin,end]");
        // Ranges are half-open and counted in UTF-16 units of the kept text. For a text of 10
        // units [4,10] and the empty [4,4] are accepted, while [4,11] and [7,3] are refused. Code
        // that uses the ranges may then index the text without checking again.
        if (*begin > *end || *end > record.text.size())
          return faults.noteFirstFieldError(u"record: a match range is outside its text");
        record.match.push_back({static_cast<std::uint32_t>(*begin), static_cast<std::uint32_t>(*end)});
        return true;
      });
}

std::u16string writeOccurrenceJson(const AlertOccurrence& occurrence) {
  JsonWriter writer;
  writer.text += u'{';
  writer.member(u"kind", kOccurrenceKind);
  // The current version is written whatever version the record was read from, so an old record
  // becomes a current one when it is saved again.
  writer.numberMember(u"schemaVersion", kOccurrenceSchemaVersion);
  writer.member(u"id", occurrence.id);
  writer.member(u"alertId", occurrence.alertId);
  writer.numberMember(u"alertNumber", occurrence.alertNumber);
  writer.numberMember(u"alertVersion", occurrence.alertVersion);
  writer.member(u"alertName", occurrence.alertName);
  writer.member(u"severity", severityWireName(occurrence.severity));
  writer.timeMember(u"triggered", occurrence.triggered);
  writer.timeMember(u"lastMatch", occurrence.lastMatch);
  writer.numberMember(u"matchCount", occurrence.matchCount);
  writer.timeMember(u"completed", occurrence.completed);
  writer.member(u"state", incidentStateWireName(occurrence.state));
  writer.boolMemberText(u"acknowledged", occurrence.acknowledged);
  writer.timeMember(u"acknowledgedAt", occurrence.acknowledgedAt);
  if (occurrence.pinned) writer.boolMemberText(u"pinned", true);
  if (occurrence.historyRecord != 0) writer.numberMember(u"historyRecord", occurrence.historyRecord);
  writer.member(u"conditionText", occurrence.conditionText);
  writer.memberIfNotEmpty(u"condition", occurrence.condition);
  writer.memberIfNotEmpty(u"capture", occurrence.capture);

  const OccurrenceTrigger& trigger = occurrence.trigger;
  writer.key(u"trigger");
  writer.text += u'{';
  writer.first = true;
  writer.member(u"kind", trigger.metric ? u"metric" : u"fileRecord");
  writer.member(u"description", trigger.description);
  // Only the half that fits the trigger's kind is written; values set in the other half do not
  // survive a round trip.
  if (trigger.metric) {
    writeMetricEntry(writer, u"metric", trigger.metricEntry);
    if (trigger.observed) writeDoubleMember(writer, u"observed", *trigger.observed);
    writeSamplesMember(writer, u"window", trigger.window);
  } else {
    writeOccurrenceRecordTrigger(writer, trigger);
  }
  writer.text += u'}';
  writer.first = false;

  writer.key(u"items");
  writer.text += u'[';
  writer.first = true;
  for (const OccurrenceItem& item : occurrence.items) {
    writer.comma();
    writeItem(writer, item);
  }
  writer.text += u']';
  writer.first = false;
  writer.stringArrayMember(u"diagnostics", occurrence.diagnostics);
  writer.numberMember(u"totalBytes", occurrence.totalBytes);
  // Written only when both ids are there, because the reader refuses an origin with one of them
  // missing.
  if (occurrence.origin.known()) {
    writer.key(u"origin");
    writer.text += u'{';
    writer.first = true;
    writer.member(u"nodeId", occurrence.origin.nodeId);
    writer.member(u"instanceId", occurrence.origin.instanceId);
    writer.text += u'}';
    writer.first = false;
  }
  if (occurrence.trace) writeTraceJson(writer, *occurrence.trace);
  if (occurrence.activation) writeOccurrenceActivationJson(writer, *occurrence.activation);
  writer.text += u'}';
  return std::move(writer.text);
}

// Gives back either a complete occurrence or a refusal with the first problem found. The partly
// filled object of a failed read does not leave this function.
Checked<AlertOccurrence> parseOccurrenceJson(std::u16string_view text) {
  json::FieldFaults faults;
  AlertOccurrence occurrence;
  JsonParseResult parsed = parseJson(text, kOccurrenceLimits);
  if (!parsed.node)
    faults.noteFirstFieldError(u"not valid JSON: " + parsed.error);
  else
    readOccurrence(*parsed.node, occurrence, faults);
  // The result of readOccurrence is not looked at: the outcome rests on `faults` alone. A reader
  // that returned false without noting a fault would therefore pass a half-read occurrence off as
  // good.
  if (faults.any()) return faults.refusal();
  return occurrence;
}

std::string recordLineJson(const KeptRecord& record) {
  JsonWriter writer;
  writer.text += u"{\"rec\":{";
  writeKeptRecordMembers(writer, record);
  writer.text += u"}}";
  return utf16ToUtf8(writer.text);
}

std::string recordLineJsonWithinLimit(const KeptRecord& record) {
  std::string line = recordLineJson(record);
  std::size_t length = utf16LengthOf(line);
  // The usual case returns here without copying the record; the copy below is made only when the
  // line is too long.
  if (length <= kPayloadLineCharacters) return line;
  KeptRecord cut = record;
  // Each pass shortens the text by at least 64 units or empties it, so the loop ends. The line is
  // built and measured again each time, because escapes may be spread unevenly and one
  // proportional cut may not be enough. Position, time and fields of the record stay as they are.
  while (length > kPayloadLineCharacters && !cut.text.empty()) {
    // Escapes make a unit of text one to six characters of the line: shrink in proportion, with room.
    std::size_t keep = static_cast<std::size_t>(static_cast<double>(cut.text.size()) *
                                                kPayloadLineCharacters / static_cast<double>(length));
    // With a text of 3000 units and a line twice as long as the limit, the proportion gives 1500
    // and the margin leaves 1436. A result of 64 or less becomes 0, which also keeps the unsigned
    // subtraction from wrapping.
    keep = keep > 64 ? keep - 64 : 0;
    if (keep > 0 && keep < cut.text.size() && cut.text[keep - 1] >= 0xD800 && cut.text[keep - 1] <= 0xDBFF)
      --keep;  // never half a surrogate pair
    cut.text.resize(keep);
    cut.cut = true;
    // The ranges have to follow the shorter text, or readKeptRecordMembers would refuse the line.
    // With 1436 units kept, a range starting at 1436 or later is dropped, and 1400 to 1500 becomes
    // 1400 to 1436.
    std::erase_if(cut.match, [&](const MatchRange& range) { return range.begin >= keep; });
    for (MatchRange& range : cut.match)
      range.end = std::min<std::uint32_t>(range.end, static_cast<std::uint32_t>(keep));
    line = recordLineJson(cut);
    length = utf16LengthOf(line);
  }
  return line;
}

std::string generationLineJson(const GenerationLine& line) {
  JsonWriter writer;
  writer.text += u"{\"gen\":{";
  // Marks a change of file within the payload; as in a source, a default identity is left out and
  // read back from the missing "fileId".
  writer.numberMember(u"generation", line.generation);
  writer.member(u"note", line.note);
  writer.memberIfNotEmpty(u"path", line.path);
  if (line.identity != FileIdentity{}) writer.member(u"fileId", fileIdentityText(line.identity));
  writer.text += u"}}";
  return utf16ToUtf8(writer.text);
}

std::string sampleLineJson(std::uint32_t metric, const MetricSample& sample) {
  JsonWriter writer;
  writer.text += u"{\"smp\":{";
  // The metric's number and the sample's own members share one object, which is why
  // parsePayloadLine has to separate them again.
  writer.numberMember(u"m", metric);
  writeSampleJson(writer, sample);
  writer.text += u"}}";
  return utf16ToUtf8(writer.text);
}

std::string eventLineJson(const KeptEvent& event) {
  // An evidence package's events.jsonl has the same line; one writer keeps the two alike.
  CapturedEvent line;
  // Copied member by member, so a new field of KeptEvent must be added here, to kEventMembers and
  // to the "evt" branch of parsePayloadLine to survive a round trip.
  line.recordId = event.recordId;
  line.time = event.time;
  line.level = event.level;
  line.eventId = event.eventId;
  line.task = event.task;
  line.provider = event.provider;
  line.message = event.message;
  line.cut = event.cut;
  line.hit = event.hit;
  return eventRecordJson(line);
}

std::optional<PayloadLine> parsePayloadLine(std::string_view utf8Line) {
  // The conversion comes first, so the limit counts UTF-16 units, the same measure that
  // recordLineJsonWithinLimit uses.
  JsonParseResult parsed = parseJson(utf8ToUtf16(utf8Line), kPayloadLineLimits);
  // A payload line is an object with exactly one member, whose key names the kind of line. A line
  // broken off in the middle is not valid JSON and gives nullopt like other unreadable lines; the
  // caller gets no reason, as the fault messages stay local.
  if (!parsed.node || parsed.node->kind != JsonKind::Object || parsed.node->children.size() != 1)
    return std::nullopt;
  const JsonNode& member = parsed.node->children.front();
  json::FieldFaults faults;
  if (member.key == u"rec") {
    KeptRecord record;
    if (!readKeptRecordMembers(member, record, faults)) return std::nullopt;
    return PayloadLine{std::move(record)};
  }
  if (member.key == u"smp") {
    KeptSample kept;
    // "m" is required here: without it the sample could not be matched to a metric of its item.
    if (!readNarrow(member, u"m", kept.metric, faults, true)) return std::nullopt;
    // The sample reader refuses members it does not know: "m" is taken out of a copy first.
    JsonNode copy = member;
    std::erase_if(copy.children, [](const JsonNode& child) { return child.key == u"m"; });
    if (!parseSampleJson(copy, kept.sample, faults)) return std::nullopt;
    return PayloadLine{kept};
  }
  if (member.key == u"gen") {
    GenerationLine line;
    std::u16string fileId;
    if (!faults.pass(json::checkObjectMembers(member, kGenerationMembers, u"gen")) ||
        !readNarrow(member, u"generation", line.generation, faults) ||
        !faults.read(line.note, requireJsonText(member, u"note")) ||
        !faults.read(line.path, requireJsonText(member, u"path")) ||
        !faults.read(fileId, requireJsonText(member, u"fileId")))
      return std::nullopt;
    const auto identity = parseIdOrEmpty(fileId);
    if (!identity) return std::nullopt;
    line.identity = *identity;
    return PayloadLine{std::move(line)};
  }
  if (member.key == u"evt") {
    KeptEvent event;
    // The number fields are checked against the width of their members, so a level of 300 refuses
    // the line instead of wrapping to 44. The record id uses the full 64 bits, so its bound turns
    // nothing away.
    if (!faults.pass(json::checkObjectMembers(member, kEventMembers, u"event")) ||
        !readUnsigned(member, u"rid", UINT64_MAX, event.recordId, faults) ||
        !faults.read(event.time, readJsonUtcTimeField(member, u"time")) ||
        !readNarrow(member, u"level", event.level, faults) ||
        !readNarrow(member, u"id", event.eventId, faults) ||
        !readNarrow(member, u"task", event.task, faults) ||
        !faults.read(event.provider, requireJsonText(member, u"provider")) ||
        !faults.read(event.message, requireJsonText(member, u"message")) ||
        !faults.read(event.cut, readJsonBoolField(member, u"cut")) ||
        !faults.read(event.hit, readJsonBoolField(member, u"hit")))
      return std::nullopt;
    return PayloadLine{std::move(event)};
  }
  // A key that is none of the four makes the line unreadable, the same result as broken JSON.
  return std::nullopt;
}

}  // namespace qv
