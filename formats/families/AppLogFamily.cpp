/*
 * Splits an application-log record into fields that are spans of its text. The first line gives
 * the head through addHeadFields, which also tells where the message starts; the message runs on
 * to the end of the last line, trace included. The further lines are then trimmed one by one and
 * either counted as stack frames or tried as the line that names the exception.
 */
#include "formats/families/AppLogFamily.h"

#include <algorithm>

#include "formats/families/AppLogHead.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

namespace {

constexpr std::size_t kMaxErrorCodeUnits = 18;

// The head's fields (with its three contexts), the message, the exception and the trace's counts.
constexpr std::u16string_view kFieldNames[] = {
    u"timestamp", u"level",   u"component", u"thread",           u"context", u"context2",
    u"context3",  u"message", u"exception", u"exceptionMessage", u"frames",  u"lines"};

bool isWhiteUnit(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\f' || c == u'\v';
}

// Offsets stay relative to `text`, so the result can go straight to addField. A blank span shrinks
// to an empty one at its end.
TextSpan trimmedSpan(std::u16string_view text, TextSpan span) {
  while (span.begin < span.end && isWhiteUnit(text[span.begin])) ++span.begin;
  while (span.end > span.begin && isWhiteUnit(text[span.end - 1])) --span.end;
  return span;
}

bool isErrorCodeUnit(char16_t c) {
  return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u'x' || c == u'X' ||
         c == u'-';
}

bool isStackFrame(std::u16string_view line) {
  return line.starts_with(u"at ") || line.starts_with(u"File \"");
}

// "System.IO.IOException (0x80070005)" names the exception before the error code.
std::u16string_view withoutErrorCode(std::u16string_view candidate) {
  std::size_t open = candidate.find(u" (");
  if (open == std::u16string_view::npos || !candidate.ends_with(u')')) return candidate;
  // Drops " (" and ")": with `open` at 21 in the 34 units of the example, the code is the 10 units
  // from 23, "0x80070005".
  std::u16string_view code = candidate.substr(open + 2, candidate.size() - open - 3);
  std::u16string_view before = candidate.substr(0, open);
  if (code.empty() || code.size() > kMaxErrorCodeUnits ||
      !std::all_of(code.begin(), code.end(), isErrorCodeUnit) || !before.ends_with(u"Exception")) {
    return candidate;
  }
  return before;
}

// Adds "exception" (and "exceptionMessage") when the line names one; true when it did.
bool readExceptionLine(std::u16string_view text, TextSpan line, ParsedRecord& record) {
  std::u16string_view content = text.substr(line.begin, line.end - line.begin);
  std::size_t colon = content.find(u':');
  std::u16string_view candidate = withoutErrorCode(content.substr(0, colon));
  // A blank rules out prose: "Disk Error: full" ends in "Error" before its colon but names no
  // exception.
  if (candidate.empty() || candidate.find_first_of(u" \t") != std::u16string_view::npos ||
      !(candidate.ends_with(u"Exception") || candidate.ends_with(u"Error"))) {
    return false;
  }
  // The candidate is a prefix of the line, with or without its code, so its size alone gives the
  // end of the span.
  record.addField(text, u"exception", 0, 0, line.begin,
                  static_cast<std::uint32_t>(line.begin + candidate.size()), SemanticRole::Exception);
  if (colon != std::u16string_view::npos) {
    TextSpan message = trimmedSpan(text, {static_cast<std::uint32_t>(line.begin + colon + 1), line.end});
    record.addField(text, u"exceptionMessage", 0, 0, message.begin, message.end);
  }
  return true;
}

}  // namespace

std::span<const std::u16string_view> appLogFieldNames() {
  return kFieldNames;
}

bool parseAppLogRecord(const FormatContext& context, std::u16string_view text, RecordLines lines,
                       ParsedRecord& record, const LineHead* firstHead) {
  const TextSpan first = lines.front();
  // The offsets in `firstHead` count from the start of `text` and hold only for a record of one
  // line; otherwise addHeadFields reads the head itself.
  const bool wholeText = lines.size() == 1 && first.begin == 0 && first.end == text.size();
  std::size_t messageStart =
      addHeadFields(text, first.begin, first.end, record, context, wholeText ? firstHead : nullptr);
  // A first line that is all head leaves no message there, so the message starts on the second
  // line.
  if (messageStart >= first.end && lines.size() > 1) messageStart = lines[1].begin;
  std::size_t messageEnd = lines.size() > 1 ? lines.back().end : first.end;
  record.addField(text, u"message", 0, 0, static_cast<std::uint32_t>(messageStart),
                  static_cast<std::uint32_t>(std::max(messageStart, messageEnd)), SemanticRole::Message);

  std::uint64_t frames = 0;
  bool haveException = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    TextSpan line = trimmedSpan(text, lines[i]);
    std::u16string_view content = text.substr(line.begin, line.end - line.begin);
    // Tested before the exception, so a frame is counted even if its text ends in "Error". Once an
    // exception is found, later ones add no fields.
    if (isStackFrame(content)) {
      ++frames;
    } else if (!haveException) {
      haveException = readExceptionLine(text, line, record);
    }
  }
  // A record of one line gets no counts; a longer one gets both, even with 0 frames.
  if (lines.size() > 1) {
    addCountField(record, u"frames", frames);
    addCountField(record, u"lines", lines.size());
  }
  return true;
}

}  // namespace qv
