/*
 * Turns parsed record fields into summary rows, badges, titles and short texts for presenters. The
 * row builders look a field up by name and leave the section alone when it has no value, so a
 * presenter can ask for fields a record may lack. The HTTP part reduces a field to an integer
 * code, then derives phrase and tone from that code separately. The functions keep no state
 * between calls.
 */
#include "formats/record/SummaryItems.h"

#include <cmath>
#include <cstdint>

#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "core/text/numbers/NumberText.h"
#include "core/time/TimeUnits.h"

namespace qv {

namespace {

// The phrase views point at string literals, so a view returned by httpStatusName stays valid for
// the whole run.
struct StatusPhrase {
  std::int64_t code;
  std::u16string_view phrase;
};

// Searched from the front, so the order is only for readers, but a repeated code would never reach
// its second entry.
constexpr StatusPhrase kStatusPhrases[] = {
    {100, u"Continue"},
    {101, u"Switching Protocols"},
    {200, u"OK"},
    {201, u"Created"},
    {202, u"Accepted"},
    {204, u"No Content"},
    {206, u"Partial Content"},
    {301, u"Moved Permanently"},
    {302, u"Found"},
    {303, u"See Other"},
    {304, u"Not Modified"},
    {307, u"Temporary Redirect"},
    {308, u"Permanent Redirect"},
    {400, u"Bad Request"},
    {401, u"Unauthorized"},
    {403, u"Forbidden"},
    {404, u"Not Found"},
    {405, u"Method Not Allowed"},
    {406, u"Not Acceptable"},
    {408, u"Request Timeout"},
    {409, u"Conflict"},
    {410, u"Gone"},
    {411, u"Length Required"},
    {412, u"Precondition Failed"},
    {413, u"Content Too Large"},
    {414, u"URI Too Long"},
    {415, u"Unsupported Media Type"},
    {416, u"Range Not Satisfiable"},
    {422, u"Unprocessable Content"},
    {429, u"Too Many Requests"},
    {431, u"Request Header Fields Too Large"},
    {499, u"Client Closed Request"},
    {500, u"Internal Server Error"},
    {501, u"Not Implemented"},
    {502, u"Bad Gateway"},
    {503, u"Service Unavailable"},
    {504, u"Gateway Timeout"},
    {505, u"HTTP Version Not Supported"},
};

// A field's number as a status code; numbers outside any code's reach become 0 rather than overflow.
std::int64_t statusCodeOf(const RecordField& field) {
  // NaN compares false with the limit, so the isfinite test has to catch it. The bound lies well
  // inside the int64 range, which keeps the cast below defined.
  if (!field.hasNumber || !std::isfinite(field.number) || std::fabs(field.number) > 1e15) return 0;
  return static_cast<std::int64_t>(field.number);
}

}  // namespace

bool addFieldItem(RecordSummary::Section& section, const ParsedRecord& record, std::u16string_view name,
                  std::u16string_view label) {
  const RecordField* field = record.fieldWithValue(name);
  if (!field) return false;
  section.items.push_back(makeSummaryItem(*field, label));
  return true;
}

// The scale converts the field's unit to milliseconds: a field in seconds holding 0.25 with scale
// 1000 gives 250 and shows "250 ms". A field without a number still gets its row, with the text
// makeSummaryItem gave it and no duration formatting.
bool addDurationItem(RecordSummary::Section& section, const ParsedRecord& record, std::u16string_view name,
                     std::u16string_view label, double scale) {
  const RecordField* field = record.fieldWithValue(name);
  if (!field) return false;
  SummaryItem item = makeSummaryItem(*field, label);
  if (field->hasNumber) {
    item.rawValue = field->value;
    item.value = formatDuration(field->number * scale);
  }
  section.items.push_back(std::move(item));
  return true;
}

// The message block is switched on even without a message, while the badge and the message item
// are set only for non-null pointers.
void setSeverityAndMessage(RecordSummary& summary, const RecordField* severity, const RecordField* message) {
  if (severity) {
    summary.statusItem = makeSummaryItem(*severity, u"Severity");
    summary.statusItem->tone = toneOfLevelWord(severity->value);
  }
  summary.messageBlock = true;
  if (message) summary.messageItem = makeMessageItem(*message, u"Message");
}

// Either pointer may be null: a method without a path gives "GET (request)".
std::u16string requestTitle(const RecordField* method, const RecordField* path) {
  std::u16string title;
  if (method) title.append(method->value).append(u" ");
  title.append(path ? path->value : std::u16string_view(u"(request)"));
  return title;
}

std::u16string formatDuration(double milliseconds) {
  // Negative and non-finite values have no sensible split into units, so they are printed as plain
  // numbers.
  if (!std::isfinite(milliseconds) || milliseconds < 0) return qv::format(u"{} ms", milliseconds);
  if (milliseconds < kMillisPerSecond) {
    // Whole values drop the decimal: 250 gives "250 ms", 12.3 gives "12.3 ms".
    if (milliseconds == std::floor(milliseconds)) {
      return qv::format(u"{} ms", static_cast<std::int64_t>(milliseconds));
    }
    return qv::format(u"{:.1f} ms", milliseconds);
  }
  if (milliseconds < kMillisPerMinute)
    return qv::format(u"{:.2f} s", milliseconds / static_cast<double>(kMillisPerSecond));
  // From one minute on, fractions of a second are cut, not rounded: 61,500 ms is 61.5 s, becomes
  // 61, and reads "1 min 1 s".
  double seconds = std::trunc(milliseconds / static_cast<double>(kMillisPerSecond));
  // Beyond this size the conversion to a 64-bit integer could go out of range, so the milliseconds
  // are shown as they are.
  if (seconds > 9e18) return qv::format(u"{} ms", milliseconds);
  auto whole = static_cast<std::uint64_t>(seconds);
  return qv::format(u"{} min {} s", whole / 60, whole % 60);
}

std::u16string captionFromFieldName(std::u16string_view name) {
  std::u16string caption(name);
  for (char16_t& c : caption) {
    if (c == u'_' || c == u'.') c = u' ';
  }
  if (!caption.empty()) caption.replace(0, 1, toUpperCopy(caption.substr(0, 1)));
  return caption;
}

std::u16string countTextOrUnknown(std::uint64_t count, bool known) {
  return known ? formatThousands(count) : std::u16string(u"?");
}

std::optional<std::u16string_view> httpStatusName(std::int64_t code) {
  for (const auto& entry : kStatusPhrases) {
    if (entry.code == code) return entry.phrase;
  }
  return std::nullopt;
}

// The tests run from the highest class down, so each needs only a lower bound. Codes of 600 and
// more also count as errors; 1xx codes and the 0 of an unusable number get no tone.
SummaryTone toneOfHttpStatus(std::int64_t code) {
  if (code >= 500) return SummaryTone::Error;
  if (code >= 400) return SummaryTone::Warning;
  if (code >= 300) return SummaryTone::Neutral;
  if (code >= 200) return SummaryTone::Good;
  return SummaryTone::None;
}

// A field whose text is no number still gives an item: its code becomes 0, which has no phrase and
// no tone. With 404 the meaning is "Not Found" and the tone Warning.
std::optional<SummaryItem> makeHttpStatusItem(const ParsedRecord& record, std::u16string_view name) {
  const RecordField* field = record.fieldWithValue(name);
  if (!field) return std::nullopt;
  SummaryItem item = makeSummaryItem(*field, u"Status");
  std::int64_t code = statusCodeOf(*field);
  if (auto phrase = httpStatusName(code)) item.meaning = *phrase;
  item.tone = toneOfHttpStatus(code);
  return item;
}

}  // namespace qv
