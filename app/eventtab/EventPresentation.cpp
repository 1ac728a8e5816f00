/*
 * Builds the record that the panes show for one event from its XML and its formatted texts. The
 * XML is indented first and parsed second, so that the places the parser reports are places in the
 * very text the record holds. A small writer then turns the parsed values into fields, in the
 * order they are to appear: System values, message, event data. A field points into the XML where
 * the shown value stands there literally, and owns its text otherwise. The summary comes last,
 * because it refers to the finished fields.
 */
#include "app/eventtab/EventPresentation.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/time/LocalTime.h"
#include "documents/presentation/RecordPresenters.h"
#include "eventlog/xml/EventXmlDocument.h"
#include "eventlog/xml/EventXmlFields.h"

namespace qv {
namespace {

// The syslog severity of an event level's word: critical 2, error 3, warning 4, verbose 7, else 6.
double levelSeverity(std::uint32_t level) {
  // The two scales do not run in step: syslog counts down towards the most severe. Levels 0 and 4,
  // and numbers not listed here, end in the default.
  switch (level) {
    case 1:
      return 2;
    case 2:
      return 3;
    case 3:
      return 4;
    case 5:
      return 7;
    default:
      return 6;
  }
}

// Appends fields to the parsed record of one CurrentRecord. It holds references only, so the
// record and the parsed XML fields must outlive it, and the record's text must be final before the
// first call: field places are offsets into it.
class FieldWriter {
 public:
  FieldWriter(CurrentRecord& current, const EventXmlFields& fields) : current_(current), fields_(fields) {}

  // A field with a value; its value is the text at its place in the XML when that text is the value.
  void add(std::u16string_view name, std::u16string_view value, std::u16string_view spanName,
           SemanticRole role, std::optional<double> number = std::nullopt, std::uint16_t depth = 0) {
    // An absent value adds no row, so callers may pass empty texts unchecked. The return also
    // protects the number below, which would otherwise land on the field added before.
    if (value.empty()) return;
    const std::u16string& text = current_.record.text;
    ParsedRecord& parsed = current_.parsed;
    const EventFieldSpan* span = spanName.empty() ? nullptr : fields_.span(spanName);
    // The place counts only if the XML there reads exactly as the value. A Level shown as Error
    // while the XML holds 2 fails the comparison and becomes an owned field with no place in the
    // text.
    if (span != nullptr && span->start < span->end && span->end <= text.size() &&
        std::u16string_view(text).substr(span->start, span->end - span->start) == value) {
      parsed.addField(text, parsed.keep(name), 0, 0, span->start, span->end, role, depth);
    } else {
      parsed.addOwnedField(name, value, role, depth);
    }
    // The number goes to the field just appended, whichever branch added it, so nothing may be
    // added in between.
    if (number) {
      parsed.fields.back().number = *number;
      parsed.fields.back().hasNumber = true;
    }
  }

  // Adds one data item. A group becomes a row with a name and no value, an item with a place in
  // the XML points there, and an item without a place is kept only if it has a value.
  void addData(const EventDataField& field, std::uint16_t depth) {
    ParsedRecord& parsed = current_.parsed;
    const std::u16string& text = current_.record.text;
    if (field.isGroup) {
      parsed.addOwnedField(field.name, u"", SemanticRole::None, depth);
    } else if (field.start < field.end && field.end <= text.size()) {
      // This also takes the place when the decoded value differs from the source, unlike add: for
      // a source of a&amp;b the field marks those characters but shows a&b.
      parsed.addField(text, parsed.keep(field.name), 0, 0, field.start, field.end, SemanticRole::None, depth);
      // A decoded value differs from its escaped source text: show the decoded one.
      if (parsed.fields.back().value != field.value) parsed.fields.back().value = parsed.keep(field.value);
    } else if (!field.value.empty()) {
      parsed.addOwnedField(field.name, field.value, SemanticRole::None, depth);
    }
  }

 private:
  CurrentRecord& current_;
  const EventXmlFields& fields_;
};

// The Record pane's summary of the event: its level and provider as the title, the message, the System
// rows and the first data items. The summary's texts point into the record's fields, which are lent to
// the presenter and given back (a moved record keeps its texts where they are).
std::shared_ptr<const RecordSummary> eventSummaryOf(CurrentRecord& current, const EventXmlFields& fields,
                                                    bool messageIsFallback) {
  EventPresentation event;
  // The fields are moved, not copied: until they are given back below, the record has none, so
  // nothing between may read current.parsed or return.
  event.fields = std::move(current.parsed);
  event.hasLevel = fields.level.has_value();
  event.level = fields.level.value_or(0);
  event.hasTime = fields.timeCreated.has_value();
  event.timeCreated = fields.timeCreated.value_or(0);
  event.provider = fields.providerName;
  event.userData = fields.dataKind == EventDataKind::UserData;
  event.messageMissing = messageIsFallback;
  auto summary = std::make_shared<RecordSummary>();
  // The presenter's verdict is kept in the summary itself; a summary is handed back either way.
  summary->ok = presentEventRecord(event, *summary);
  current.parsed = std::move(event.fields);
  return summary;
}

// An absent number gives an empty text, which FieldWriter::add skips.
std::u16string numberText(const std::optional<std::uint32_t>& value) {
  return value ? format(u"{}", *value) : std::u16string();
}

}  // namespace

// Returns a record in every case, never null. When the XML cannot be parsed, the record still
// carries its text and the parser's error as the message, but no fields, time or summary.
std::shared_ptr<const CurrentRecord> buildEventPresentation(const EventDetails& details,
                                                            const EventPresentationKey& key,
                                                            bool* messageIsFallback) {
  auto current = std::make_shared<CurrentRecord>();
  current->documentId = key.documentId;
  current->viewId = key.viewId;
  current->generation = key.generation;
  current->ok = true;
  LogicalRecord& record = current->record;
  record.text = indentEventXml(details.xml);
  record.end = record.text.size();
  // Lines are newlines plus one: a text with two newlines has three lines, and an empty text
  // counts as one.
  record.lineCount =
      static_cast<std::uint64_t>(std::count(record.text.begin(), record.text.end(), u'\n')) + 1;
  record.multiLine = record.lineCount > 1;
  // The text comes from no file, so each UTF-16 unit maps to its own index: unit 5 has offset 5.
  record.byteOffsets.resize(record.text.size());
  for (std::size_t i = 0; i < record.byteOffsets.size(); ++i)
    record.byteOffsets[i] = static_cast<std::uint32_t>(i);
  current->lineNumberKnown = false;
  current->dataEnd = record.end;

  EventXmlFields fields;
  // The parser gets the indented text, not details.xml; places taken from the unindented XML would
  // mark the wrong characters.
  current->isParsed = eventSystemFields(record.text, fields);
  ParsedRecord& parsed = current->parsed;
  parsed.kind = kFormatXml;
  parsed.parsed = current->isParsed;
  if (!current->isParsed) {
    parsed.message = fields.error;
    // No message was made from the data here, so the caller's flag is cleared rather than left at
    // its old value.
    if (messageIsFallback != nullptr) *messageIsFallback = false;
    return current;
  }
  // The event's own time is the record's time: what Show Metrics Around and the record answers use.
  if (fields.timeCreated) current->time = RecordTime{TimeKind::instant, *fields.timeCreated};
  // From here on record.text must stay as it is, since the fields added below keep offsets into
  // it.
  FieldWriter out(*current, fields);
  if (fields.timeCreated)
    out.add(u"TimeCreated", formatLocalTimestamp(*fields.timeCreated) + u" (local)", u"TimeCreated",
            SemanticRole::Timestamp);
  if (fields.level) {
    // The name is taken from the event's details first, then from the text rendered into the XML,
    // and last from the level number.
    std::u16string levelName = !details.levelName.empty() ? details.levelName : fields.renderedLevel;
    // Capping at 255 before the narrowing matters: a level of 256 would otherwise wrap to 0 and be
    // named as that level.
    if (levelName.empty())
      levelName = eventLevelText(static_cast<std::uint8_t>(std::min<std::uint32_t>(*fields.level, 255)));
    out.add(u"Level", levelName, u"Level", SemanticRole::Severity, levelSeverity(*fields.level));
  }
  out.add(u"Provider", fields.providerName, u"Provider", SemanticRole::Logger);
  if (fields.eventId)
    out.add(u"EventID", numberText(fields.eventId), u"EventID", SemanticRole::None, *fields.eventId);
  if (fields.task) {
    // Task and Opcode follow the same order of names, with the bare number as last resort; the
    // number is attached in each case, whatever text is shown.
    const std::u16string name = !details.taskName.empty() ? details.taskName : fields.renderedTask;
    out.add(u"Task", name.empty() ? numberText(fields.task) : name, u"Task", SemanticRole::None,
            *fields.task);
  }
  if (fields.opcode) {
    const std::u16string name = !details.opcodeName.empty() ? details.opcodeName : fields.renderedOpcode;
    out.add(u"Opcode", name.empty() ? numberText(fields.opcode) : name, u"Opcode", SemanticRole::None,
            *fields.opcode);
  }
  out.add(u"Keywords", details.keywordNames.empty() ? fields.keywords : details.keywordNames, u"Keywords",
          SemanticRole::None);
  if (fields.recordId) {
    // The digits are taken from the XML when it has them, so the field can point at its place. The
    // attached double is exact only up to 2^53; the text keeps all digits.
    const EventFieldSpan* span = fields.span(u"EventRecordID");
    const std::u16string text = span != nullptr && span->start < span->end
                                    ? record.text.substr(span->start, span->end - span->start)
                                    : format(u"{}", *fields.recordId);
    out.add(u"EventRecordID", text, u"EventRecordID", SemanticRole::None,
            static_cast<double>(*fields.recordId));
  }
  out.add(u"Channel", fields.channel, u"Channel", SemanticRole::None);
  out.add(u"Computer", fields.computer, u"Computer", SemanticRole::Host);
  out.add(u"UserID", fields.userId, u"UserID", SemanticRole::User);
  if (fields.processId)
    out.add(u"ProcessID", numberText(fields.processId), u"ProcessID", SemanticRole::Process,
            *fields.processId);
  if (fields.threadId)
    out.add(u"ThreadID", numberText(fields.threadId), u"ThreadID", SemanticRole::Thread, *fields.threadId);
  out.add(u"ActivityID", fields.activityId, u"ActivityID", SemanticRole::Correlation);
  out.add(u"RelatedActivityID", fields.relatedActivityId, u"RelatedActivityID", SemanticRole::None);
  if (fields.version)
    out.add(u"Version", numberText(fields.version), u"Version", SemanticRole::None, *fields.version);
  if (fields.qualifiers)
    out.add(u"Qualifiers", numberText(fields.qualifiers), u"Qualifiers", SemanticRole::None,
            *fields.qualifiers);
  out.add(u"ProviderGuid", fields.providerGuid, u"ProviderGuid", SemanticRole::None);
  out.add(u"EventSourceName", fields.eventSourceName, u"EventSourceName", SemanticRole::None);
  for (const EventDataField& other : fields.otherSystemFields) out.addData(other, 0);

  // The message is sought in three steps: the formatted one, the one rendered into the XML, then a
  // text made from the event's data.
  std::u16string message = details.hasMessage ? details.message : std::u16string();
  bool fallback = false;
  if (message.empty()) {
    message = fields.renderedMessage;
    // Trailing blanks and line ends go first, so a rendered message of nothing but whitespace
    // counts as empty and the data text gets its turn.
    while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' ||
                                message.back() == u' ' || message.back() == u'\t'))
      message.pop_back();
    if (message.empty()) message = eventDataText(fields);
    // The flag tells that a substitute was found. An event with no text at all has no Message
    // field and leaves the flag false.
    fallback = !message.empty();
  }
  // No span name is given, so the message always owns its text.
  out.add(u"Message", message, u"", SemanticRole::Message);
  if (messageIsFallback != nullptr) *messageIsFallback = fallback;

  // The data block gets a heading row at depth 0 and its items one level deeper: an item of depth
  // 0 is added at 1, a nested one of depth 1 at 2.
  if (fields.dataKind != EventDataKind::None) {
    parsed.addOwnedField(fields.dataName, u"", SemanticRole::None, 0);
    for (const EventDataField& field : fields.dataFields)
      out.addData(field, static_cast<std::uint16_t>(field.depth + 1));
  }
  // This must stay the last step: the summary's texts point into the fields, and a field added
  // afterwards could move them.
  current->summary = eventSummaryOf(*current, fields, fallback);
  return current;
}

}  // namespace qv
