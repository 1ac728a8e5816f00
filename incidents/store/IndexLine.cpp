/*
 * Turns incident summaries into single JSON lines and back, so that the journal can be appended to
 * while running and replayed at start. Writing builds the text in UTF-16 with a JsonWriter and
 * converts it to UTF-8 at the end. Reading takes the kind of line from "t" first, since that
 * decides which member list and which fields apply. It is all or nothing: a line with one bad
 * field gives no result, and the reason noted in the faults is dropped. The two directions share
 * no table of fields, so a change to one has to be made in the other as well.
 */
#include "incidents/store/IndexLine.h"

#include <array>

#include "core/json/FieldFaults.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonNode.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonWriter.h"
#include "core/text/utf/Utf.h"
#include "incidents/model/OccurrenceNames.h"

namespace qv {
namespace {

constexpr JsonLimits kIndexLineLimits{65'536, 128, 100'000};
// Holds every name indexLineJson can write, the optional ones too. A new field needs its name
// here, a larger array size, a write in indexLineJson and a read in parseIndexLine; too large a
// size would leave an empty name at the end.
constexpr std::array<std::u16string_view, 22> kOccMembers = {u"t",
                                                             u"id",
                                                             u"alertId",
                                                             u"alertNumber",
                                                             u"alertVersion",
                                                             u"alertName",
                                                             u"trigger",
                                                             u"severity",
                                                             u"state",
                                                             u"triggered",
                                                             u"lastMatch",
                                                             u"completed",
                                                             u"acknowledgedAt",
                                                             u"matchCount",
                                                             u"bytes",
                                                             u"historyRecord",
                                                             u"acknowledged",
                                                             u"pinned",
                                                             u"items",
                                                             u"itemsComplete",
                                                             u"node",
                                                             u"instance"};
constexpr std::array<std::u16string_view, 2> kDelMembers = {u"t", u"id"};

// Lower case only: the same digits with an upper-case "A" are refused.
bool isHex32(std::u16string_view text) {
  if (text.size() != 32) return false;
  for (char16_t c : text)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  return true;
}

// Reads through a 64-bit number so that the range can be tested before narrowing. Without the test
// 256 would be stored as 0 and 257 as 1. On failure the value keeps what it had.
bool readByte(const JsonNode& object, std::u16string_view name, std::uint8_t& value,
              json::FieldFaults& faults) {
  std::uint64_t wide = value;
  if (!faults.read(wide, readJsonIntegerField(object, name))) return false;
  if (wide > 255) return false;
  value = static_cast<std::uint8_t>(wide);
  return true;
}

}  // namespace

// Adds no line end; that is left to the caller. Severity and state go out as wire names, not
// numbers, so the enum values can be reordered without changing the meaning of lines already on
// disk.
std::string indexLineJson(const OccurrenceSummary& summary) {
  JsonWriter writer;
  writer.text += u'{';
  writer.member(u"t", u"occ");
  writer.member(u"id", summary.id);
  writer.member(u"alertId", summary.alertId);
  writer.numberMember(u"alertNumber", summary.alertNumber);
  writer.numberMember(u"alertVersion", summary.alertVersion);
  writer.member(u"alertName", summary.alertName);
  writer.member(u"trigger", summary.trigger);
  writer.member(u"severity", severityWireName(summary.severity));
  writer.member(u"state", incidentStateWireName(summary.state));
  writer.timeMember(u"triggered", summary.triggered);
  writer.timeMember(u"lastMatch", summary.lastMatch);
  writer.timeMember(u"completed", summary.completed);
  writer.timeMember(u"acknowledgedAt", summary.acknowledgedAt);
  writer.numberMember(u"matchCount", summary.matchCount);
  writer.numberMember(u"bytes", summary.bytes);
  // Zero is expressed by leaving the member out, as false is for "pinned" below.
  if (summary.historyRecord != 0) writer.numberMember(u"historyRecord", summary.historyRecord);
  writer.boolMemberText(u"acknowledged", summary.acknowledged);
  if (summary.pinned) writer.boolMemberText(u"pinned", true);
  writer.numberMember(u"items", summary.items);
  writer.numberMember(u"itemsComplete", summary.itemsComplete);
  // Written as a pair or not at all. parseIndexLine refuses a line with just one of them, so
  // writing half a pair would cost the whole incident its line, not merely its origin.
  if (!summary.node.empty() && !summary.instance.empty()) {
    writer.member(u"node", summary.node);
    writer.member(u"instance", summary.instance);
  }
  writer.text += u'}';
  return utf16ToUtf8(writer.text);
}

// The fixed start is written as raw text, so the braces and commas here are balanced by hand. The
// id goes through the writer, which quotes it.
std::string deletionLineJson(std::u16string_view id) {
  JsonWriter writer;
  writer.text += u"{\"t\":\"del\",\"id\":";
  writer.string(id);
  writer.text += u'}';
  return utf16ToUtf8(writer.text);
}

// The result is filled step by step but handed out only when every test has passed, so a caller
// never sees a half-read summary.
std::optional<IndexLine> parseIndexLine(std::string_view utf8Line) {
  JsonParseResult parsed = parseJson(utf8ToUtf16(utf8Line), kIndexLineLimits);
  if (!parsed.node || parsed.node->kind != JsonKind::Object) return std::nullopt;
  const JsonNode& object = *parsed.node;
  json::FieldFaults faults;
  std::u16string kind;
  // Read before the members are checked, because "occ" and "del" lines have different member
  // lists.
  if (!faults.read(kind, requireJsonText(object, u"t", true))) return std::nullopt;
  IndexLine line;
  OccurrenceSummary& summary = line.summary;
  if (kind == u"del") {
    line.deletion = true;
    // A deletion with any id that is not an occurrence id is refused, the same rule as for an
    // "occ" line. The rest of the summary keeps its defaults.
    if (!faults.pass(json::checkObjectMembers(object, kDelMembers, u"del")) ||
        !faults.read(summary.id, requireJsonText(object, u"id", true)) || !isOccurrenceId(summary.id))
      return std::nullopt;
    return line;
  }
  // Other kinds are refused, not skipped with a default, so a new kind of line must be handled
  // above this point.
  if (kind != u"occ") return std::nullopt;
  // Kept as text until the chain below is through, then mapped to the enums.
  std::u16string severity;
  std::u16string state;
  // The chain stops at the first failure, so the member check comes before any field is read.
  if (!faults.pass(json::checkObjectMembers(object, kOccMembers, u"occ")) ||
      !faults.read(summary.id, requireJsonText(object, u"id", true)) ||
      !faults.read(summary.alertId, requireJsonText(object, u"alertId")) ||
      !faults.read(summary.alertNumber, readJsonInt32Member(object, u"alertNumber")) ||
      !faults.read(summary.alertVersion, readJsonInt32Member(object, u"alertVersion")) ||
      !faults.read(summary.alertName, requireJsonText(object, u"alertName")) ||
      !faults.read(summary.trigger, requireJsonText(object, u"trigger")) ||
      !faults.read(severity, requireJsonText(object, u"severity", true)) ||
      !faults.read(state, requireJsonText(object, u"state", true)) ||
      !faults.read(summary.triggered, readJsonUtcTimeField(object, u"triggered")) ||
      !faults.read(summary.lastMatch, readJsonUtcTimeField(object, u"lastMatch")) ||
      !faults.read(summary.completed, readJsonUtcTimeField(object, u"completed")) ||
      !faults.read(summary.acknowledgedAt, readJsonUtcTimeField(object, u"acknowledgedAt")) ||
      !faults.read(summary.matchCount, readJsonIntegerField(object, u"matchCount")) ||
      !faults.read(summary.bytes, readJsonIntegerField(object, u"bytes")) ||
      !faults.read(summary.historyRecord, readJsonIntegerField(object, u"historyRecord")) ||
      !faults.read(summary.acknowledged, readJsonBoolField(object, u"acknowledged")) ||
      !faults.read(summary.pinned, readJsonBoolField(object, u"pinned")) ||
      !readByte(object, u"items", summary.items, faults) ||
      !readByte(object, u"itemsComplete", summary.itemsComplete, faults) ||
      !faults.read(summary.node, requireJsonText(object, u"node")) ||
      !faults.read(summary.instance, requireJsonText(object, u"instance")))
    return std::nullopt;
  // The id names the incident's folder on disk, so text of another form must not enter the list.
  if (!isOccurrenceId(summary.id)) return std::nullopt;
  // Either both are empty, as in a line written without an origin, or both are 32 hex digits. A
  // good node with an empty instance fails, because the empty text does not have 32 characters.
  const bool originEmpty = summary.node.empty() && summary.instance.empty();
  if (!originEmpty && !(isHex32(summary.node) && isHex32(summary.instance))) return std::nullopt;
  // An unknown name refuses the line instead of falling back to some severity or state, which
  // would put the incident in the wrong count.
  const auto parsedSeverity = severityFromWireName(severity);
  const auto parsedState = incidentStateFromWireName(state);
  if (!parsedSeverity || !parsedState) return std::nullopt;
  summary.severity = *parsedSeverity;
  summary.state = *parsedState;
  return line;
}

}  // namespace qv
