#include "incidents/store/IndexLine.h"

#include <array>

#include "core/json/JsonMembers.h"
#include "core/json/JsonNode.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonWriter.h"
#include "core/text/Utf.h"
#include "incidents/model/OccurrenceNames.h"

namespace qv {
namespace {

constexpr JsonLimits kIndexLineLimits{65'536, 128, 100'000};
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

bool isHex32(std::u16string_view text) {
  if (text.size() != 32) return false;
  for (char16_t c : text)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  return true;
}

bool readByte(const JsonNode& object, std::u16string_view name, std::uint8_t& value, std::u16string& error) {
  std::uint64_t wide = value;
  if (!readJsonIntegerField(object, name, wide, error)) return false;
  if (wide > 255) return false;
  value = static_cast<std::uint8_t>(wide);
  return true;
}

}  // namespace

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
  if (summary.historyRecord != 0) writer.numberMember(u"historyRecord", summary.historyRecord);
  writer.boolMemberText(u"acknowledged", summary.acknowledged);
  if (summary.pinned) writer.boolMemberText(u"pinned", true);
  writer.numberMember(u"items", summary.items);
  writer.numberMember(u"itemsComplete", summary.itemsComplete);
  if (!summary.node.empty() && !summary.instance.empty()) {
    writer.member(u"node", summary.node);
    writer.member(u"instance", summary.instance);
  }
  writer.text += u'}';
  return utf16ToUtf8(writer.text);
}

std::string deletionLineJson(std::u16string_view id) {
  JsonWriter writer;
  writer.text += u"{\"t\":\"del\",\"id\":";
  writer.string(id);
  writer.text += u'}';
  return utf16ToUtf8(writer.text);
}

std::optional<IndexLine> parseIndexLine(std::string_view utf8Line) {
  JsonParseResult parsed = parseJson(utf8ToUtf16(utf8Line), kIndexLineLimits);
  if (!parsed.node || parsed.node->kind != JsonKind::Object) return std::nullopt;
  const JsonNode& object = *parsed.node;
  std::u16string error;
  std::u16string kind;
  if (!requireJsonText(object, u"t", kind, error, true)) return std::nullopt;
  IndexLine line;
  OccurrenceSummary& summary = line.summary;
  if (kind == u"del") {
    line.deletion = true;
    if (!json::checkMembers(object, kDelMembers, u"del", error) ||
        !requireJsonText(object, u"id", summary.id, error, true) || !isOccurrenceId(summary.id))
      return std::nullopt;
    return line;
  }
  if (kind != u"occ") return std::nullopt;
  std::u16string severity;
  std::u16string state;
  if (!json::checkMembers(object, kOccMembers, u"occ", error) ||
      !requireJsonText(object, u"id", summary.id, error, true) ||
      !requireJsonText(object, u"alertId", summary.alertId, error) ||
      !readJsonInt32Member(object, u"alertNumber", summary.alertNumber, error) ||
      !readJsonInt32Member(object, u"alertVersion", summary.alertVersion, error) ||
      !requireJsonText(object, u"alertName", summary.alertName, error) ||
      !requireJsonText(object, u"trigger", summary.trigger, error) ||
      !requireJsonText(object, u"severity", severity, error, true) ||
      !requireJsonText(object, u"state", state, error, true) ||
      !readJsonUtcTimeField(object, u"triggered", summary.triggered, error) ||
      !readJsonUtcTimeField(object, u"lastMatch", summary.lastMatch, error) ||
      !readJsonUtcTimeField(object, u"completed", summary.completed, error) ||
      !readJsonUtcTimeField(object, u"acknowledgedAt", summary.acknowledgedAt, error) ||
      !readJsonIntegerField(object, u"matchCount", summary.matchCount, error) ||
      !readJsonIntegerField(object, u"bytes", summary.bytes, error) ||
      !readJsonIntegerField(object, u"historyRecord", summary.historyRecord, error) ||
      !readJsonBoolField(object, u"acknowledged", summary.acknowledged, error) ||
      !readJsonBoolField(object, u"pinned", summary.pinned, error) ||
      !readByte(object, u"items", summary.items, error) ||
      !readByte(object, u"itemsComplete", summary.itemsComplete, error) ||
      !requireJsonText(object, u"node", summary.node, error) ||
      !requireJsonText(object, u"instance", summary.instance, error))
    return std::nullopt;
  if (!isOccurrenceId(summary.id)) return std::nullopt;
  const bool originEmpty = summary.node.empty() && summary.instance.empty();
  if (!originEmpty && !(isHex32(summary.node) && isHex32(summary.instance))) return std::nullopt;
  const auto parsedSeverity = severityFromWireName(severity);
  const auto parsedState = incidentStateFromWireName(state);
  if (!parsedSeverity || !parsedState) return std::nullopt;
  summary.severity = *parsedSeverity;
  summary.state = *parsedState;
  return line;
}

}  // namespace qv
