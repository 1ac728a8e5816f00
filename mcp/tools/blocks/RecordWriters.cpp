/*
 * Writes one record into a tool answer as JSON members, and remembers its secrets on the way so
 * that they are masked wherever they turn up. writeRecordBody sets the order: range, state, time,
 * severity and summary first, then the fields, then the text. The two big parts measure what the
 * answer already holds, so their place in that order decides how much room they get. Values that
 * may be cut pass through protectedPrefix, which masks before it cuts.
 */
#include "mcp/tools/blocks/RecordWriters.h"

#include <algorithm>
#include <cstdio>

#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/blocks/ProtectedCut.h"

namespace qv {

// The first field with the role decides, even when its value is empty; later ones are not looked
// at.
std::u16string recordSeverity(const RecordSnapshot& record) {
  constexpr std::size_t kSeverityUnits = 64;
  for (const RecordSnapshot::Field& field : record.fields) {
    if (field.role == u"severity") return field.value.substr(0, kSeverityUnits);
  }
  return {};
}

}  // namespace qv

namespace qv::mcp::detail {

namespace {

// Ticks are 100 ns long: 24 * 3,600 * 10,000,000.
constexpr std::int64_t kTicksPerDay = 864'000'000'000;

std::u16string timeOfDayText(std::int64_t ticks) {
  std::int64_t within = ticks % kTicksPerDay;
  // The remainder of a negative count is negative in C++, so a day is added: -10,000 ticks (1 ms
  // before midnight) becomes 863,999,990,000 and prints as 23:59:59.999.
  if (within < 0) within += kTicksPerDay;
  const std::int64_t millis = within / 10'000;
  char text[16];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(millis / 3'600'000),
                static_cast<long long>(millis / 60'000 % 60), static_cast<long long>(millis / 1000 % 60),
                static_cast<long long>(millis % 1000));
  return asciiToUtf16(text);
}

// The digest clips its texts at a length without a mark: a text that long may end inside a secret.
std::u16string digestText(std::u16string_view text) {
  return text.size() + 1 >= kSnapshotValueUnits ? protectedCutEnd(text) : std::u16string(text);
}

// Each field is noted in two ways: as "name:value", so that rules which need a name beside the
// value can match, and as a named value, which remembers the whole value when the name alone marks
// it.
void noteFieldSecrets(std::span<const RecordSnapshot::Field> fields) {
  std::u16string joined;
  for (const RecordSnapshot::Field& field : fields) {
    joined.assign(field.name).append(u":").append(field.value);
    noteSourceText(joined);
    noteNamedValue(field.name, field.value);
  }
}

}  // namespace

// A record that could not be read is skipped.
void noteRecordSecrets(const RecordSnapshot& record) {
  if (!record.ok) return;
  noteSourceText(record.text);
  noteFieldSecrets(record.fields);
}

void noteFormatFieldSecrets(const FormatContext& format, std::u16string_view text) {
  ParsedRecord parsed;
  if (!format.parseLine(text, parsed)) return;
  std::u16string joined;
  for (const RecordField& field : parsed.fields) {
    // In a header row each value equals its column's name; noting it would make a word such as
    // "password" itself a secret to mask.
    if (field.value == field.name) continue;  // a header row
    joined.assign(field.name).append(u":").append(field.value);
    noteSourceText(joined);
    noteNamedValue(field.name, field.value);
  }
}

// The test comes before the subtraction because the sizes are unsigned and would wrap. With
// 100,000 bytes written 158,048 remain; from 258,048 on the result is 0.
std::size_t textRoom(std::size_t written) {
  if (written + kRoomAfterText >= kAnswerContentBytes) return 0;
  return kAnswerContentBytes - kRoomAfterText - written;
}

void writeRecordText(JsonOut& out, std::u16string_view text, bool cutAtReadLimit,
                     const ContextLimits& limits) {
  // The text's secrets are known to the rest of the answer even when the text is not sent.
  noteSourceText(text);
  if (limits.maxTextBytes == 0) {
    out.boolMember("textIncluded", false);
    return;
  }
  // The smaller of the caller's limit and the answer's remaining room wins, so a large limit
  // cannot push the answer past its size.
  const std::size_t budget = std::min<std::uint64_t>(limits.maxTextBytes, textRoom(out.text.size()));
  bool shortened = false;
  const std::u16string kept = protectedPrefix(text, budget, shortened, cutAtReadLimit);
  // "textTruncated" covers both cuts, the one made here and the one the reader made earlier;
  // "textLength" counts the UTF-16 units received, before masking and cutting.
  out.member("text", kept).boolMember("textTruncated", shortened || cutAtReadLimit);
  out.numberMember("textLength", text.size());
  if (cutAtReadLimit) out.boolMember("textCutAtReadLimit", true);
}

void writeFields(JsonOut& out, std::span<const RecordSnapshot::Field> fields, const ContextLimits& limits) {
  // All fields are noted before the first is written, so an early value that holds the secret of a
  // later field is masked too, and so are secrets of fields the limits leave out.
  noteFieldSecrets(fields);
  out.key("fields").beginArray();
  std::uint64_t written = 0;
  for (const RecordSnapshot::Field& field : fields) {
    // The size is tested before a field, not after it, so the last one written may run past
    // kFieldsAnswerBytes; the limit lies 8,192 bytes below the answer's full size to leave space
    // for that.
    if (written >= limits.maxFields || out.text.size() > kFieldsAnswerBytes) break;
    bool shortened = false;
    const std::u16string value = protectedPrefix(field.value, static_cast<std::size_t>(limits.maxFieldBytes),
                                                 shortened, field.valueCut);
    out.beginObject().member("name", field.name).member("value", value);
    if (!field.role.empty()) out.member("role", field.role);
    // "valueLength" is the length of the value as received, in UTF-16 units, while the limit that
    // shortened it counts UTF-8 bytes.
    if (shortened) out.boolMember("truncated", true).numberMember("valueLength", field.value.size());
    if (field.valueCut) out.boolMember("cutAtReadLimit", true);
    out.endObject();
    ++written;
  }
  out.endArray();
  // With 12 fields and a limit of 10 this reports 10 returned and 2 omitted.
  out.numberMember("fieldsReturned", written).numberMember("fieldsOmitted", fields.size() - written);
}

void writeRecordSummary(JsonOut& out, const std::optional<SummaryDigest>& summary) {
  if (!summary) return;
  out.key("summary").beginObject();
  if (!summary->title.empty()) out.member("title", digestText(summary->title));
  if (!summary->status.empty()) out.member("status", digestText(summary->status));
  if (!summary->message.empty()) out.member("message", digestText(summary->message));
  if (!summary->entries.empty()) {
    out.key("items").beginArray();
    for (const SummaryDigest::Entry& entry : summary->entries)
      out.beginObject().member("label", entry.label).member("value", digestText(entry.value)).endObject();
    out.endArray();
  }
  out.endObject();
}

void writeTimeTarget(JsonOut& out, const RecordTime& time) {
  out.beginObject();
  switch (time.kind) {
    case TimeKind::instant:
      out.textMember("kind", "absolute").member("value", formatIsoUtcMillis(time.ticks));
      break;
    case TimeKind::local: {
      std::u16string text = formatIsoUtcMillis(time.ticks);
      // The formatter marks its text as UTC; a local time has no known zone, so the mark must go
      // or a client would read it as an instant.
      if (!text.empty() && text.back() == u'Z') text.pop_back();
      out.textMember("kind", "local").member("value", text);
      break;
    }
    case TimeKind::timeOfDay:
      out.textMember("kind", "timeOfDay").member("value", timeOfDayText(time.ticks));
      break;
    case TimeKind::none:
      out.textMember("kind", "none");
      break;
  }
  out.endObject();
}

void writeRecordBody(JsonOut& out, const RecordSnapshot& record, const ContextLimits& limits,
                     std::optional<AskedLine> askedLine) {
  out.numberMember("byteBegin", record.rangeStart).numberMember("byteEnd", record.rangeEnd);
  out.numberMember("lineCount", record.lineCount);
  if (record.lineNumberKnown) {
    const std::uint64_t first = record.lineNumber;
    out.numberMember("firstLine", first);
    out.numberMember("lastLine", record.lineCount == 0 ? first : first + record.lineCount - 1);
    if (askedLine && !askedLine->key.empty())
      out.numberMember(askedLine->key, askedLine->line < first ? 1 : askedLine->line - first + 1);
  }
  // A read limit takes precedence over growth: a record that is both reports
  // "truncatedAtReadLimit".
  const char* state = record.truncated   ? "truncatedAtReadLimit"
                      : record.openAtEnd ? "growingAtEnd"
                                         : "complete";
  out.textMember("state", state).boolMember("stale", record.stale);
  out.key("time");
  writeTimeTarget(out, record.time);
  const std::u16string severity = recordSeverity(record);
  if (!severity.empty()) out.member("severity", severity);
  writeRecordSummary(out, record.summary);
  writeFields(out, record.fields, limits);
  // The text goes last because its budget is whatever the members above have left.
  writeRecordText(out, record.text, record.textCut, limits);
}

}  // namespace qv::mcp::detail
