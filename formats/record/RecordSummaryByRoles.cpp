/*
 * Builds a summary for a record mainly from the roles of its fields, whatever its format, with
 * extra context rows for application logs. A severity or message with a value is required; from
 * there the title, status, message and detail rows are filled in that order, and the parse notes
 * close the summary. Each role stands for the record's first field that has it.
 */
#include "core/text/find/CaseText.h"
#include "formats/record/RecordSummary.h"

namespace qv {

namespace {

const RecordField* roleField(const ParsedRecord& record, SemanticRole role) {
  return record.fieldByRole(role);
}

std::u16string titleOf(const ParsedRecord& record, const RecordField* severity) {
  std::u16string title = severity ? toUpperCopy(severity->value) : std::u16string(u"Record");
  const RecordField* correlation = roleField(record, SemanticRole::Correlation);
  const RecordField* logger = roleField(record, SemanticRole::Logger);
  // A correlation value takes the place of the logger, so the title has at most two parts:
  // severity error with logger com.acme.Payments gives ERROR, the separator and Payments.
  if (hasSummaryValue(correlation)) {
    title.append(kSummaryTitleSeparator).append(correlation->name).append(u" ").append(correlation->value);
  } else if (hasSummaryValue(logger)) {
    title.append(kSummaryTitleSeparator).append(loggerShortName(logger->value));
  }
  return title;
}

struct DetailRow {
  SemanticRole role;
  std::u16string_view caption;
};

// The order here is the order of the rows shown.
constexpr DetailRow kDetailRows[] = {
    {SemanticRole::Timestamp, u"Time"},      {SemanticRole::Duration, u"Duration"},
    {SemanticRole::Exception, u"Exception"}, {SemanticRole::Logger, u"Logger"},
    {SemanticRole::Thread, u"Thread"},       {SemanticRole::Host, u"Host"},
    {SemanticRole::Process, u"Process"},     {SemanticRole::User, u"User"},
    {SemanticRole::Status, u"Status"},
};

struct ContextRow {
  std::u16string_view name;
  std::u16string_view caption;
};

constexpr ContextRow kAppLogContextRows[] = {
    {u"context", u"Context"}, {u"context2", u"Context 2"}, {u"context3", u"Context 3"}};

}  // namespace

std::u16string_view loggerShortName(std::u16string_view logger) {
  std::size_t cut = logger.find_last_of(u".:");
  if (cut == std::u16string_view::npos || cut + 1 == logger.size()) return logger;
  return logger.substr(cut + 1);
}

bool presentRecordByRoles(const ParsedRecord& record, RecordSummary& summary) {
  const RecordField* severity = roleField(record, SemanticRole::Severity);
  const RecordField* message = roleField(record, SemanticRole::Message);
  // Checked before anything is written, so that a false result leaves the summary as it was.
  if (!hasSummaryValue(severity) && !hasSummaryValue(message)) return false;

  summary.title = titleOf(record, severity);
  if (hasSummaryValue(severity)) {
    summary.statusItem = makeSummaryItem(*severity, u"Severity");
    summary.statusItem->tone = toneOfLevelWord(severity->value);
  }
  summary.messageBlock = true;
  if (hasSummaryValue(message)) summary.messageItem = makeMessageItem(*message, u"Message");

  RecordSummary::Section details;
  for (const auto& row : kDetailRows) {
    const RecordField* field = roleField(record, row.role);
    if (!hasSummaryValue(field)) continue;
    // The logger role can also sit on a field named component, which keeps that word as its
    // caption.
    bool component = row.role == SemanticRole::Logger && field->name == u"component";
    details.items.push_back(makeSummaryItem(*field, component ? u"Component" : row.caption));
  }
  if (record.kind == kFormatAppLog) {
    for (const auto& row : kAppLogContextRows) {
      const RecordField* field = record.fieldByName(row.name);
      // A context field with a role is left out, as the table above can already show it under that
      // role.
      if (hasSummaryValue(field) && field->role == SemanticRole::None) {
        details.items.push_back(makeSummaryItem(*field, row.caption));
      }
    }
  }
  describeParseProblem(summary, std::move(details), record);
  return true;
}

}  // namespace qv
