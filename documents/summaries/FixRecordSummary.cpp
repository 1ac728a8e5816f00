/*
 * Turns a parsed FIX record into a summary: a title from the message type, a status badge, the
 * free text and captioned sections of labelled fields. The message type in tag 35 steers
 * everything: without it no summary is made, and its value selects the rows of the first section
 * and whether an execution section follows. The rows come from constant tables of tag and label,
 * added in table order. The session fields go last, together with any parse problem.
 */
#include <array>
#include <span>

#include "documents/summaries/FormatSummaries.h"
#include "formats/record/SummaryItems.h"

namespace qv {

namespace {

constexpr std::u16string_view kTypeSeparator = u" \u2014 ";

struct TagRow {
  std::u16string_view tag;
  std::u16string_view label;
};

constexpr std::array<std::u16string_view, 5> kOrderTypes = {u"8", u"D", u"F", u"G", u"9"};
constexpr std::array<std::u16string_view, 3> kMarketDataTypes = {u"V", u"W", u"X"};

constexpr TagRow kOrderRows[] = {
    {u"54", u"Side"},        {u"38", u"Quantity"},
    {u"44", u"Price"},       {u"40", u"OrdType"},
    {u"59", u"TimeInForce"}, {u"11", u"Client Order ID"},
    {u"37", u"Order"},       {u"41", u"Original Client Order ID"},
};
constexpr TagRow kOtherRows[] = {{u"11", u"Client Order ID"}, {u"262", u"MDReqID"}};
constexpr TagRow kExecutionRows[] = {
    {u"17", u"ExecID"},           {u"32", u"Last quantity"},
    {u"31", u"Last price"},       {u"14", u"Cumulative quantity"},
    {u"151", u"Leaves quantity"}, {u"6", u"Average price"},
};
constexpr TagRow kSessionRows[] = {
    {u"49", u"Sender"}, {u"56", u"Target"}, {u"34", u"Sequence"}, {u"52", u"Sending time"}};

template <std::size_t N>
bool isOneOf(std::u16string_view value, const std::array<std::u16string_view, N>& values) {
  for (std::u16string_view candidate : values) {
    if (candidate == value) return true;
  }
  return false;
}

void addRows(RecordSummary::Section& section, const ParsedRecord& record, std::span<const TagRow> rows) {
  for (const auto& row : rows) addFieldItem(section, record, row.tag, row.label);
}

// OrdStatus (39) when present, else ExecType (150).
const RecordField* badgeField(const ParsedRecord& record, std::u16string_view& label) {
  if (const RecordField* status = record.fieldWithValue(u"39")) {
    label = u"OrdStatus";
    return status;
  }
  // The label is set even when tag 150 is missing too, so a caller must test the returned pointer
  // before using it.
  label = u"ExecType";
  return record.fieldWithValue(u"150");
}

bool isTag150(const RecordField& field) {
  // The tag number may stand in either the name or the alias, so both are compared.
  return field.name == u"150" || field.alias == u"150";
}

// Type "D" gives the caption "Order" and the order rows, "W" gives "Market data" and the other
// rows, and a type in neither list gets the other rows without a caption.
RecordSummary::Section orderSection(const ParsedRecord& record, std::u16string_view type) {
  bool order = isOneOf(type, kOrderTypes);
  RecordSummary::Section section;
  if (order) section.caption = u"Order";
  if (isOneOf(type, kMarketDataTypes)) section.caption = u"Market data";
  addFieldItem(section, record, u"55", u"Symbol");
  if (order) {
    addRows(section, record, kOrderRows);
  } else {
    addRows(section, record, kOtherRows);
  }
  return section;
}

}  // namespace

SummaryTone toneOfFixStatus(std::u16string_view gloss) {
  if (gloss.empty()) return SummaryTone::None;
  // Names are compared exactly, so "Partially filled" does not match "Filled" and ends up neutral.
  if (gloss == u"Rejected") return SummaryTone::Error;
  if (gloss == u"Filled" || gloss == u"Trade") return SummaryTone::Good;
  if (gloss == u"Canceled") return SummaryTone::Warning;
  return SummaryTone::Neutral;
}

bool summarizeFixRecord(const ParsedRecord& record, RecordSummary& summary) {
  const RecordField* msgType = record.fieldWithValue(u"35");
  if (!msgType) return false;
  // The dictionary name is preferred; a type "D" without one is titled "MsgType D". A badge with a
  // name is appended below, as in "Execution Report — Filled".
  summary.title =
      msgType->note.empty() ? u"MsgType " + std::u16string(msgType->value) : std::u16string(msgType->note);
  std::u16string_view badgeLabel;
  const RecordField* badge = badgeField(record, badgeLabel);
  if (badge) {
    SummaryItem item = makeSummaryItem(*badge, badgeLabel);
    item.tone = toneOfFixStatus(badge->note);
    if (!badge->note.empty()) summary.title.append(kTypeSeparator).append(badge->note);
    summary.statusItem = std::move(item);
  }
  if (const RecordField* text = record.fieldWithValue(u"58"))
    summary.messageItem = makeMessageItem(*text, u"Text");

  RecordSummary::Section first = orderSection(record, msgType->value);
  if (!first.items.empty()) summary.sections.push_back(std::move(first));
  if (msgType->value == u"8") {
    RecordSummary::Section execution;
    execution.caption = u"Execution";
    // When the badge already shows tag 150, the row is left out so that ExecType does not appear
    // twice.
    if (badge && !isTag150(*badge)) addFieldItem(execution, record, u"150", u"ExecType");
    addRows(execution, record, kExecutionRows);
    if (!execution.items.empty()) summary.sections.push_back(std::move(execution));
  }
  RecordSummary::Section session;
  session.caption = u"Session";
  addRows(session, record, kSessionRows);
  // The session section is handed over without the check for emptiness that the earlier ones get.
  describeParseProblem(summary, std::move(session), record);
  return true;
}

}  // namespace qv
