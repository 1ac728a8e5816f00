/*
 * Summarizes a record of a W3C log in one of two ways. A directive line gives a title and its
 * single field; a request line gives a title from method, path and query, an HTTP status item and
 * a section of details. The two are told apart by the note on the record's only field. A record
 * that is no directive and has no method, path or status is declined with the summary untouched.
 */
#include "documents/presentation/RecordPresenters.h"
#include "formats/record/SummaryItems.h"

namespace qv {

namespace {

constexpr std::u16string_view kDirectiveGloss = u"W3C directive";

bool presentDirective(const ParsedRecord& record, RecordSummary& summary) {
  // Needs at least one field, which the caller's size test ensures. A field named Version gives
  // the title "#Version directive".
  const RecordField& field = record.fields.front();
  summary.title = u"#" + std::u16string(field.name) + u" directive";
  RecordSummary::Section section;
  SummaryItem item = makeSummaryItem(field, field.name);
  item.meaning.clear();
  section.items.push_back(std::move(item));
  describeParseProblem(summary, std::move(section), record);
  return true;
}

// Sub-status and Win32 status are 0 on nearly every line; only other values say something.
void addUnlessZero(RecordSummary::Section& section, const ParsedRecord& record, std::u16string_view name,
                   std::u16string_view label) {
  const RecordField* field = record.fieldWithValue(name);
  // The comparison is on the text, so exactly "0" is hidden and any other value, such as "64", is
  // shown.
  if (field && field->value != u"0") section.items.push_back(makeSummaryItem(*field, label));
}

void addServerItem(RecordSummary::Section& section, const ParsedRecord& record) {
  const RecordField* server = record.fieldWithValue(u"s-ip");
  if (!server) return;
  SummaryItem item = makeSummaryItem(*server, u"Server");
  if (const RecordField* port = record.fieldWithValue(u"s-port")) item.value.append(u":").append(port->value);
  section.items.push_back(std::move(item));
}

}  // namespace

bool presentW3cRecord(const ParsedRecord& record, RecordSummary& summary) {
  // The size test comes first so that front() is never called on an empty list. The note must
  // match too, because a log with a single column also gives records of one field.
  if (record.fields.size() == 1 && record.fields.front().note == kDirectiveGloss) {
    return presentDirective(record, summary);
  }
  const RecordField* method = record.fieldWithValue(u"cs-method");
  const RecordField* stem = record.fieldWithValue(u"cs-uri-stem");
  const RecordField* query = record.fieldWithValue(u"cs-uri-query");
  // Any one of the three is enough to go on.
  if (!method && !stem && !record.fieldWithValue(u"sc-status")) return false;

  summary.title = requestTitle(method, stem);
  // A query x=1 adds "?x=1" to the title; without one the question mark is left out too.
  if (query) summary.title.append(u"?").append(query->value);
  summary.statusItem = makeHttpStatusItem(record, u"sc-status");

  RecordSummary::Section section;
  // Looked up by role, not by column name, so the blank test is made here.
  const RecordField* time = record.fieldByRole(SemanticRole::Timestamp);
  if (time && !isBlankValue(time->value)) section.items.push_back(makeSummaryItem(*time, u"Time"));
  addDurationItem(section, record, u"time-taken", u"Duration", 1);
  addFieldItem(section, record, u"c-ip", u"Client");
  addServerItem(section, record);
  addFieldItem(section, record, u"cs-host", u"Host");
  addFieldItem(section, record, u"cs-username", u"User");
  addFieldItem(section, record, u"cs(User-Agent)", u"User-Agent");
  addFieldItem(section, record, u"cs(Referer)", u"Referrer");
  addFieldItem(section, record, u"sc-bytes", u"Bytes sent");
  addUnlessZero(section, record, u"sc-substatus", u"Sub-status");
  addUnlessZero(section, record, u"sc-win32-status", u"Win32 status");
  describeParseProblem(summary, std::move(section), record);
  return true;
}

}  // namespace qv
