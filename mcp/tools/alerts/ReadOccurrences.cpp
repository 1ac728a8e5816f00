// varnek_get_alert_occurrence and varnek_get_occurrence_evidence: one incident as its record keeps it,
// and a page of the lines one of its evidence items kept.

#include <fmt/format.h>

#include <algorithm>

#include "ai/trace/TraceRecords.h"
#include "core/text/utf/Utf.h"
#include "incidents/store/IncidentStore.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/alerts/AlertAnswers.h"
#include "mcp/tools/alerts/AlertBlocks.h"
#include "mcp/tools/alerts/IncidentMembers.h"
#include "mcp/tools/blocks/MetricBlocks.h"
#include "mcp/tools/blocks/ProtectedCut.h"
#include "mcp/tools/trace/TraceFacts.h"
#include "metrics/definition/MetricUnits.h"

namespace qv::mcp::detail {

namespace {

// Bounds the stored condition that getAlertOccurrence embeds as "definition", counted in UTF-16
// units and not in bytes. One unit becomes at most three UTF-8 bytes, so a condition of exactly
// this size can still add 196,608 bytes to the answer. A longer one is left out whole, since cut
// JSON would not parse.
constexpr std::size_t kRawDefinitionUnits = 65'536;
// Text budget handed to the store for one page of evidence. It is kept apart from the answer bound
// because member names, quotes and escapes come on top of the kept text.
constexpr std::uint64_t kPageTextBytes = 131'072;
// Soft bound on the whole evidence answer, tested before each line is written. The answer can pass
// it by one line and the closing members.
constexpr std::size_t kPageAnswerBytes = 237'568;

// Returns the refusal, so an empty result means success, and `id` is assigned on success alone. An
// id is exactly 16 lowercase hex digits: "00ab34cd56ef7890" passes, while the same text in
// capitals or with 15 digits is refused before the store is asked.
std::optional<ToolOutcome> readOccurrenceId(const Arguments& arguments, std::u16string& id) {
  const JsonNode* node = arguments.find("occurrenceId");
  bool valid = node && node->kind == JsonKind::String && node->text.size() == 16;
  // `valid` is part of the loop condition, so a missing or non-string node is never dereferenced
  // here and the scan ends at the first bad character.
  for (std::size_t i = 0; valid && i < node->text.size(); ++i) {
    const char16_t c = node->text[i];
    valid = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
  }
  if (!valid)
    return makeToolError(ToolErrorCategory::InvalidArguments,
                         u"Give the \"occurrenceId\" of an incident (varnek_list_alert_occurrences).");
  id = node->text;
  return std::nullopt;
}

// The default answers for metrics, so a capture kind without its own case is also reported as
// "metrics". Give a new kind its case here.
std::string_view itemKindName(CaptureKind kind) {
  switch (kind) {
    case CaptureKind::file:
      return "file";
    case CaptureKind::eventLog:
      return "eventLog";
    default:
      return "metrics";
  }
}

// The default answers "failed", which is also what a state without its own case gets. The names
// are part of the tool's answer, so callers may depend on their spelling.
std::string_view itemStateName(ItemState state) {
  switch (state) {
    case ItemState::pending:
      return "pending";
    case ItemState::capturing:
      return "capturing";
    case ItemState::complete:
      return "complete";
    case ItemState::partial:
      return "partial";
    case ItemState::unavailable:
      return "unavailable";
    default:
      return "failed";
  }
}

// Zero stands for a lease with no end time. It is written as the word "untilRevoked", so the
// reader does not have to interpret a zero or missing time.
void writeUntil(JsonOut& out, std::int64_t until) {
  if (until == 0)
    out.textMember("until", "untilRevoked");
  else
    out.member("until", isoUtcOrEmpty(until));
}

void writeSampleJson(JsonOut& out, const MetricSample& sample) {
  out.member("time", isoUtcOrEmpty(sample.time)).textMember("quality", qualityName(sample.quality));
  // A sample that is not Valid keeps its time and quality but gets no value, so a gap in the
  // window cannot be mistaken for a measured number.
  if (sample.quality == MetricQuality::Valid) out.key("value").real(sample.value);
}

// Writes one of two shapes, told apart by "kind": a metric trigger gives its metric, the observed
// value and the window of samples, a file trigger gives its source, the byte range of the match
// and the record. The text limit matters for the file shape alone.
void writeTrigger(JsonOut& out, const OccurrenceTrigger& trigger, std::size_t maxTextBytes) {
  out.key("trigger").beginObject();
  out.textMember("kind", trigger.metric ? "metric" : "fileRecord").member("description", trigger.description);
  if (trigger.metric) {
    out.member("metric", trigger.metricEntry.label)
        .member("metricId", trigger.metricEntry.definition.key)
        .member("unit", metricUnitText(trigger.metricEntry.definition.unit));
    // Absence is told by the optional and not by zero, because 0 is a value a metric can really
    // have.
    if (trigger.observed) out.key("observed").real(*trigger.observed);
    out.key("samples").beginArray();
    for (const MetricSample& sample : trigger.window) {
      out.beginObject();
      writeSampleJson(out, sample);
      out.endObject();
    }
    out.endArray();
  } else {
    writeCapturedSourceJson(out, trigger.source);
    out.numberMember("matchByteBegin", trigger.matchBegin).numberMember("matchByteEnd", trigger.matchEnd);
    // A trigger with neither lines nor text normally gets no "record". A withheld one gets it even
    // when empty, and the "withheld" member below then explains why text is missing.
    if (trigger.record.lines > 0 || !trigger.record.text.empty() || trigger.withheld) {
      out.key("record");
      writeEvidenceRecordJson(out, trigger.record, maxTextBytes);
    }
    if (trigger.withheld)
      out.textMember(
          "withheld",
          "the alert history keeps the match only or no text (privacy setting): the record was not "
          "kept");
    if (!trigger.readProblem.empty()) out.member("readProblem", trigger.readProblem);
  }
  out.endObject();
}

// Describes one evidence item from the manifest without opening its payload. Optional members are
// left out when empty, while the four counters are written even at zero.
void writeItem(JsonOut& out, const OccurrenceItem& item) {
  out.beginObject()
      .numberMember("item", item.index)
      .textMember("kind", itemKindName(item.request.kind))
      .member("label", item.label)
      .textMember("state", itemStateName(item.state));
  if (!item.reason.empty()) out.member("reason", item.reason);
  if (!item.source.name.empty() || !item.source.path.empty()) writeCapturedSourceJson(out, item.source);
  // One end set is enough to write the window. Both ends are then written, and an end that is zero
  // goes through isoUtcOrEmpty like the other.
  if (item.from != 0 || item.to != 0) {
    out.key("window").beginObject().member("from", isoUtcOrEmpty(item.from));
    out.member("to", isoUtcOrEmpty(item.to)).endObject();
  }
  out.numberMember("records", item.records)
      .numberMember("events", item.events)
      .numberMember("samples", item.samples)
      .numberMember("bytes", item.bytes);
  if (!item.notes.empty()) {
    out.key("notes").beginArray();
    for (const std::u16string& note : item.notes) out.string(note);
    out.endArray();
  }
  if (!item.metrics.empty()) {
    out.key("metrics").beginArray();
    for (std::size_t i = 0; i < item.metrics.size(); ++i) {
      const MetricEntry& metric = item.metrics[i];
      // This index is what the "metric" number of a sample line refers to in writeLine, so the
      // order of the item's metrics must stay as it was stored.
      out.beginObject().numberMember("index", i).member("label", metric.label);
      out.member("metricId", metric.definition.key).member("unit", metricUnitText(metric.definition.unit));
      if (!metric.problem.empty()) out.member("problem", metric.problem);
      out.endObject();
    }
    out.endArray();
  }
  // The same test on the payload decides in getOccurrenceEvidence whether lines are read or a note
  // is given, so both tools agree on which items have something to page through.
  out.boolMember("hasEvidence", !item.payload.empty()).endObject();
}

// Tells what held the alert active and what this incident started in turn. "activated" is written
// as an empty array when nothing was started.
void writeActivation(JsonOut& out, const OccurrenceActivation& activation) {
  out.key("activation").beginObject();
  writeActivationReasons(out, "activeBecause", activation.activeBecause, false);
  out.key("activated").beginArray();
  for (const StartedActivation& started : activation.started) {
    out.beginObject().textMember("target", started.target == ActivationTarget::monitor ? "monitor" : "alert");
    out.member("targetId", started.targetId).member("targetName", started.name);
    // A started target carries either the refusal or a lease, never both: with a refusal text the
    // lease id and end time are left out.
    if (!started.refused.empty()) {
      out.member("refused", started.refused);
    } else {
      out.member("leaseId", started.leaseId);
      writeUntil(out, started.until);
    }
    out.endObject();
  }
  out.endArray().endObject();
}

// Turns a failed manifest read into a tool error. A missing incident stays distinguishable from
// one that exists but cannot be read now, so the caller knows whether trying again makes sense. An
// empty `problem` gives the general sentence, which is what getOccurrenceEvidence asks for.
ToolOutcome unreadable(const Error& error, std::u16string_view problem) {
  return makeToolError(
      error.kind == ErrorKind::NotFound ? ToolErrorCategory::NotFound : ToolErrorCategory::Unavailable,
      problem.empty() ? std::u16string(u"The incident cannot be read.")
                      : u"The incident cannot be read: " + std::u16string(problem));
}

// Writes one payload line as an object whose "type" names what the variant holds: record, event,
// sample or note. Get_if yields a pointer for the held alternative alone, so at most one branch
// runs. A new alternative needs its own branch, or its lines come out as empty objects.
void writeLine(JsonOut& out, const PayloadLine& line, const OccurrenceItem& item, std::size_t maxTextBytes) {
  out.beginObject();
  if (const auto* record = std::get_if<KeptRecord>(&line.content)) {
    out.textMember("type", "record").key("record");
    writeEvidenceRecordJson(out, *record, maxTextBytes);
  } else if (const auto* event = std::get_if<KeptEvent>(&line.content)) {
    bool shortened = false;
    const std::u16string message = protectedPrefix(event->message, maxTextBytes, shortened, event->cut);
    out.textMember("type", "event")
        .numberMember("recordId", event->recordId)
        .member("time", isoUtcOrEmpty(event->time))
        .numberMember("level", event->level)
        .numberMember("eventId", event->eventId)
        .member("provider", event->provider)
        .member("message", message);
    // Either cause sets the flag: the kept event was already marked as cut, or its message was
    // shortened for this answer.
    if (event->cut || shortened) out.boolMember("messageTruncated", true);
  } else if (const auto* sample = std::get_if<KeptSample>(&line.content)) {
    out.textMember("type", "sample").numberMember("metric", sample->metric);
    // The sample carries its metric number and the label comes from the manifest's list. With two
    // metrics listed, number 2 is already past the end, so the sample is written without a label
    // instead of reading beyond the vector.
    if (sample->metric < item.metrics.size()) out.member("metricLabel", item.metrics[sample->metric].label);
    writeSampleJson(out, sample->sample);
  } else if (const auto* note = std::get_if<GenerationLine>(&line.content)) {
    out.textMember("type", "note").numberMember("generation", note->generation).member("note", note->note);
    if (!note->path.empty()) out.member("path", note->path);
  }
  out.endObject();
}

}  // namespace

// Checks arguments first, then the store, then the id, and reads the manifest last, so a malformed
// limit is refused even when no store is open. The answer is built from the manifest alone; the
// kept lines are left to getOccurrenceEvidence, which the last member names.
ToolOutcome getAlertOccurrence(std::string_view text, const InvestigationEnvironment& environment) {
  std::u16string error;
  const auto arguments = checkArguments(text, {"occurrenceId", "maxTextBytes", "maxTraceSamples"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  // The numbers are default, minimum and maximum. The range is repeated in the schema at the
  // registration below, so change both together.
  const auto maxTextBytes = arguments->integer("maxTextBytes", 4096, 256, 16'384);
  if (!maxTextBytes) return makeToolError(ToolErrorCategory::InvalidArguments, maxTextBytes.problem());
  const auto maxTraceSamples = arguments->integer("maxTraceSamples", 120, 0, 600);
  if (!maxTraceSamples) return makeToolError(ToolErrorCategory::InvalidArguments, maxTraceSamples.problem());
  const IncidentStore* store = environment.incidentStore.get();
  if (!store || !store->isOpen()) return alertsUnavailable(environment);
  std::u16string id;
  if (auto refused = readOccurrenceId(*arguments, id)) return std::move(*refused);
  const auto occurrence = store->readOccurrenceManifest(id);
  if (!occurrence) return unreadable(occurrence.error(), occurrence.problem());
  const AlertOccurrence& incident = *occurrence;
  const auto textBytes = static_cast<std::size_t>(*maxTextBytes);

  JsonOut out;
  out.beginObject()
      .member("occurrenceId", incident.id)
      .member("alertId", incident.alertId)
      .numberMember("alertNumber", incident.alertNumber)
      .numberMember("alertVersion", incident.alertVersion)
      .member("alertName", incident.alertName)
      .textMember("severity", severityName(incident.severity))
      .textMember("state", captureStateName(static_cast<std::uint8_t>(incident.state)))
      .member("triggeredAt", isoUtcOrEmpty(incident.triggered));
  // With a single match there is no later one to tell apart from "triggeredAt", so the member
  // appears from the second match on.
  if (incident.matchCount > 1) out.member("lastMatchAt", isoUtcOrEmpty(incident.lastMatch));
  // Zero means no completion time has been recorded, and the member is then left out.
  if (incident.completed != 0) out.member("completedAt", isoUtcOrEmpty(incident.completed));
  out.numberMember("matchCount", incident.matchCount)
      .boolMember("acknowledged", incident.acknowledged)
      .boolMember("pinned", incident.pinned);
  writeIncidentOrigin(out, incident.origin);
  out.member("condition", incident.conditionText);
  // The text goes in raw, as JSON and not as a quoted string. An empty condition must be skipped
  // because the key would be left without a value and break the whole answer.
  if (!incident.condition.empty() && incident.condition.size() <= kRawDefinitionUnits)
    out.key("definition").raw(toUtf8(incident.condition));
  writeTrigger(out, incident.trigger, textBytes);
  out.key("evidence").beginArray();
  for (const OccurrenceItem& item : incident.items) writeItem(out, item);
  out.endArray().key("diagnostics").beginArray();
  for (const std::u16string& diagnostic : incident.diagnostics) out.string(diagnostic);
  out.endArray();
  // The trace and the activation are optional in an incident. Their members are missing when it
  // has none, which differs from an empty list.
  if (incident.trace)
    writeEvaluationTraceJson(out, *incident.trace, static_cast<std::size_t>(*maxTraceSamples));
  if (incident.activation) writeActivation(out, *incident.activation);
  out.textMember("readEvidenceWith", "varnek_get_occurrence_evidence (occurrenceId, item, offset, limit)");
  out.endObject();
  return setToolResult(std::move(out.text));
}

// Pages through the lines of one evidence item. It takes the same steps as getAlertOccurrence up
// to the manifest, then picks the item, reads one page from the store and works out where the next
// page starts.
ToolOutcome getOccurrenceEvidence(std::string_view text, const InvestigationEnvironment& environment) {
  std::u16string error;
  const auto arguments = checkArguments(text, {"occurrenceId", "item", "offset", "limit", "maxTextBytes"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  const auto limit = arguments->integer("limit", 50, 1, 200);
  if (!limit) return makeToolError(ToolErrorCategory::InvalidArguments, limit.problem());
  const auto offset = arguments->integer("offset", 0, 0, 1'000'000);
  if (!offset) return makeToolError(ToolErrorCategory::InvalidArguments, offset.problem());
  const auto maxTextBytes = arguments->integer("maxTextBytes", 4096, 256, 16'384);
  if (!maxTextBytes) return makeToolError(ToolErrorCategory::InvalidArguments, maxTextBytes.problem());
  const auto itemNumber = arguments->integer("item", 1, 1, 16);
  if (!itemNumber) return makeToolError(ToolErrorCategory::InvalidArguments, itemNumber.problem());
  const IncidentStore* store = environment.incidentStore.get();
  if (!store || !store->isOpen()) return alertsUnavailable(environment);
  std::u16string id;
  if (auto refused = readOccurrenceId(*arguments, id)) return std::move(*refused);
  const auto occurrence = store->readOccurrenceManifest(id);
  if (!occurrence) return unreadable(occurrence.error(), {});
  // Items are found by the number they carry, the one writeItem shows as "item", and not by their
  // position in the list.
  const auto found = std::find_if(occurrence->items.begin(), occurrence->items.end(),
                                  [&](const OccurrenceItem& item) { return item.index == *itemNumber; });
  if (found == occurrence->items.end())
    return makeToolError(ToolErrorCategory::NotFound,
                         utf8ToUtf16(fmt::format("The incident has no evidence item {} (it has {}).",
                                                 *itemNumber, occurrence->items.size())));
  const OccurrenceItem& item = *found;

  JsonOut out;
  out.beginObject()
      .member("occurrenceId", occurrence->id)
      .numberMember("item", item.index)
      .textMember("kind", itemKindName(item.request.kind))
      .textMember("state", itemStateName(item.state));
  writeIncidentOrigin(out, occurrence->origin);
  // An item without a payload is a normal answer with a total of 0, not an error. The reason,
  // where there is one, tells the caller why nothing was kept.
  if (item.payload.empty()) {
    out.member("note", item.reason.empty() ? std::u16string(u"Nothing was kept for this item.")
                                           : u"Nothing was kept: " + item.reason);
    out.numberMember("total", 0).boolMember("hasMore", false).endObject();
    return setToolResult(std::move(out.text));
  }
  // Three bounds shape a page: the caller's record limit and the text budget go to the store here,
  // and the answer size is watched in the loop below. A page may therefore hold fewer lines than
  // `limit` although more follow.
  const auto page = store->readPayloadRecords(id, item.payload, static_cast<std::uint64_t>(*offset),
                                              static_cast<std::uint64_t>(*limit), kPageTextBytes);
  if (!page) return makeToolError(ToolErrorCategory::Unavailable, u"The evidence cannot be read.");
  out.key("lines").beginArray();
  std::uint64_t returned = 0;
  for (const PayloadLine& line : page->lines) {
    // Tested before the line is written, so no line is cut in the middle of its JSON. A line
    // dropped here is not counted in `returned`, so "nextOffset" does not step past it.
    if (out.text.size() > kPageAnswerBytes) break;
    writeLine(out, line, item, static_cast<std::size_t>(*maxTextBytes));
    ++returned;
  }
  out.endArray();
  const auto first = static_cast<std::uint64_t>(*offset);
  // Built from what was written, not from `limit`. With offset 50, limit 50, 30 lines written and
  // a total of 120, the next page starts at 80 and "hasMore" is true. The comparison with the
  // total holds as long as offsets count non-empty lines, as the total does.
  const std::uint64_t next = first + returned;
  out.numberMember("total", page->nonEmptyLines)
      .numberMember("offset", first)
      .numberMember("returned", returned);
  out.boolMember("hasMore", next < page->nonEmptyLines);
  // Left out on the last page, so a caller can page on until the member is missing.
  if (next < page->nonEmptyLines) out.numberMember("nextOffset", next);
  if (page->unreadable > 0) out.numberMember("unreadableLines", page->unreadable);
  out.endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kGetAlertOccurrenceTool = "varnek_get_alert_occurrence";
constexpr std::string_view kGetOccurrenceEvidenceTool = "varnek_get_occurrence_evidence";

// The text is the same for each call, so the arguments and the trace event are left unnamed and
// unused.
std::u16string getAlertOccurrenceActivity(std::u16string_view, const TraceEvent&,
                                          const std::optional<JsonNode>&) {
  return u"Read an alert occurrence and why it fired";
}

// The registration is a local static: it is built on the first call, and each call returns the
// same object, so the reference stays valid while the program runs. The schema is joined from
// adjacent raw strings, so the commas and braces must add up to one JSON object across the pieces.
const ToolRegistration& getAlertOccurrenceTool() {
  static const ToolRegistration registration{
      toolRow(
          kGetAlertOccurrenceTool, "incident", "Get an alert incident", kAreaAlertOccurrence,
          "Reads one incident by occurrenceId: its alert, times, severity, state, the triggering records cut "
          "to "
          "maxTextBytes, the metric trace (maxTraceSamples) and the evidence items it captured. Read-only.",
          R"({"type":"object","properties":{)"
          R"("occurrenceId":{"type":"string"},)"
          R"("maxTextBytes":{"type":"integer","minimum":256,"maximum":16384},)"
          R"("maxTraceSamples":{"type":"integer","minimum":0,"maximum":600})"
          R"(},"required":["occurrenceId"],"additionalProperties":false})"),
      &toolHandler<&getAlertOccurrence>, ToolTraceFamily::Occurrence, &getAlertOccurrenceActivity};
  return registration;
}

// Built once like the registration above, but with the area's shared activity text instead of its
// own. The defaults named in the description must match those in getOccurrenceEvidence.
const ToolRegistration& getOccurrenceEvidenceTool() {
  static const ToolRegistration registration{
      toolRow(kGetOccurrenceEvidenceTool, "incident_evidence", "Read an incident's evidence",
              kAreaAlertOccurrence,
              "Reads the records an incident captured as evidence: item picks the evidence item (default 1), "
              "offset "
              "and limit page its records (default 50), each cut to maxTextBytes. Read-only.",
              R"({"type":"object","properties":{)"
              R"("occurrenceId":{"type":"string"},)"
              R"("item":{"type":"integer","minimum":1,"maximum":16},)"
              R"("offset":{"type":"integer","minimum":0},)"
              R"("limit":{"type":"integer","minimum":1,"maximum":200},)"
              R"("maxTextBytes":{"type":"integer","minimum":256,"maximum":16384})"
              R"(},"required":["occurrenceId"],"additionalProperties":false})"),
      &toolHandler<&getOccurrenceEvidence>, ToolTraceFamily::Occurrence, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
