/*
 * Turns one framed multi-line record into the fields of a ParsedRecord: CRI container log lines, a
 * slow-query entry, an HTTP message or a script trace. Each parser walks the given lines, finds
 * ranges and hands them to addSpan; values that are no single range of the text, such as joined
 * messages, counts and kinds, go in as owned fields. Offsets refer to the whole `text`, so a
 * position found within one line gets line.begin added. Three of the parsers read lines.front()
 * unchecked, so `lines` must not be empty.
 */
#include "formats/families/MultiLineParsers.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "formats/record/ParsedRecord.h"

namespace qv {

namespace {

constexpr std::size_t kCountDigits = 24;
constexpr std::size_t kSlowTimeValueStart = 8;  // "# Time: " then the time
constexpr std::size_t kTimeOfDayUnits = 8;
constexpr std::u16string_view kNotCriMessage = u"Line does not match the format";

std::uint32_t u32(std::size_t n) {
  return static_cast<std::uint32_t>(n);
}

std::u16string_view lineText(std::u16string_view text, TextSpan line) {
  return text.substr(line.begin, line.end - line.begin);
}

TextSpan trimmed(std::u16string_view text, TextSpan span) {
  while (span.begin < span.end && isSpaceOrTab(text[span.begin])) ++span.begin;
  while (span.end > span.begin && (isSpaceOrTab(text[span.end - 1]) || text[span.end - 1] == u'\r'))
    --span.end;
  return span;
}

void addSpan(ParsedRecord& record, std::u16string_view text, std::u16string_view name, TextSpan value,
             SemanticRole role = SemanticRole::None, TextSpan key = {}, std::uint16_t depth = 0) {
  record.addField(text, name, key.begin, key.end, value.begin, value.end, role, depth);
}

// timestamp, blank, stream, blank, flag, blank, message.
struct CriParts {
  TextSpan timestamp;
  TextSpan stream;
  TextSpan flag;
  std::uint32_t messageBegin = 0;
};

// Cuts at the first three blanks, so later blanks stay in the message. In "T stdout F hello" they
// are at 1, 8 and 10: timestamp 0-1, stream 2-8, flag 9-10, message from 11. With fewer than three
// blanks it returns false and leaves `parts` untouched.
bool readCriLine(std::u16string_view text, TextSpan line, CriParts& parts) {
  std::uint32_t blanks[3];
  std::uint32_t found = 0;
  for (std::uint32_t i = line.begin; i < line.end && found < 3; ++i) {
    if (text[i] == u' ') blanks[found++] = i;
  }
  if (found < 3) return false;
  parts.timestamp = {line.begin, blanks[0]};
  parts.stream = {blanks[0] + 1, blanks[1]};
  parts.flag = {blanks[1] + 1, blanks[2]};
  parts.messageBegin = blanks[2] + 1;
  return true;
}

// "name: value" pairs of a "# " comment line of the slow-query log; a value ends at the next blank.
void readSlowPairs(std::u16string_view text, TextSpan line, ParsedRecord& record) {
  std::uint32_t pos = line.begin + 2;
  while (pos < line.end) {
    std::size_t sep = text.substr(0, line.end).find(u": ", pos);
    if (sep == std::u16string_view::npos) break;
    // Walks back from the colon to the blank before the name, but not past `pos`. In "#
    // Query_time: 0.5  Lock_time: 0.1" the first name is 2-12 and its value 14-17; the next search
    // starts at 17, finds the colon at 28 and walks back to 19.
    std::uint32_t nameBegin = u32(sep);
    while (nameBegin > pos && !isSpaceOrTab(text[nameBegin - 1])) --nameBegin;
    std::uint32_t valueBegin = u32(sep + 2);
    while (valueBegin < line.end && isSpaceOrTab(text[valueBegin])) ++valueBegin;
    std::uint32_t valueEnd = valueBegin;
    while (valueEnd < line.end && !isSpaceOrTab(text[valueEnd])) ++valueEnd;
    if (nameBegin < sep) {
      std::u16string_view name = text.substr(nameBegin, sep - nameBegin);
      SemanticRole role = name == u"Query_time" ? SemanticRole::Duration : SemanticRole::None;
      addSpan(record, text, name, {valueBegin, valueEnd}, role, {nameBegin, u32(sep)});
    }
    // Lies at least two units past `sep`, so every round moves on and the loop ends, even when the
    // name was empty and no field was added.
    pos = valueEnd;
  }
}

void readUserHost(std::u16string_view text, TextSpan line, ParsedRecord& record) {
  constexpr std::u16string_view kLead = u"# User@Host:";
  std::u16string_view content = lineText(text, line);
  std::size_t id = content.find(u"Id:", kLead.size());
  std::uint32_t userEnd = id == std::u16string_view::npos ? line.end : u32(line.begin + id);
  TextSpan user = trimmed(text, {u32(line.begin + kLead.size()), userEnd});
  addSpan(record, text, u"User@Host", user, SemanticRole::User,
          {line.begin + 2, u32(line.begin + kLead.size() - 1)});
  if (id == std::u16string_view::npos) return;
  TextSpan value = trimmed(text, {u32(line.begin + id + 3), line.end});
  addSpan(record, text, u"Id", value, SemanticRole::Thread, {u32(line.begin + id), u32(line.begin + id + 2)});
}

bool isOtherTraceLine(ScriptTraceLineClass lineClass) {
  return lineClass == ScriptTraceLineClass::Plain || lineClass == ScriptTraceLineClass::Other ||
         lineClass == ScriptTraceLineClass::TimeMarker;
}

}  // namespace

void addCountField(ParsedRecord& record, std::u16string_view name, std::uint64_t count) {
  char digits[kCountDigits];
  auto end = std::to_chars(digits, digits + kCountDigits, count).ptr;
  char16_t wide[kCountDigits];
  std::size_t length = static_cast<std::size_t>(end - digits);
  std::copy(digits, end, wide);
  record.addOwnedField(name, std::u16string_view(wide, length));
}

bool parseCriRecord(std::u16string_view text, RecordLines lines, ParsedRecord& record) {
  CriParts first;
  // The first line decides for the record: it must split, and its timestamp and stream are the
  // ones reported. Later lines that do not split are skipped and not counted in `parts`.
  if (!readCriLine(text, lines.front(), first)) {
    record.message = kNotCriMessage;
    return false;
  }
  // One buffer per thread keeps its capacity across records; without the clear, the previous
  // record's message would lead this one.
  thread_local std::u16string joined;
  joined.clear();
  std::uint64_t parts = 0;
  for (TextSpan line : lines) {
    CriParts piece;
    if (!readCriLine(text, line, piece)) continue;
    // Pieces are joined without a separator: messages "hel" and "lo" give "hello" and a count of
    // 2.
    joined.append(text.substr(piece.messageBegin, line.end - piece.messageBegin));
    ++parts;
  }
  addSpan(record, text, u"timestamp", {0, first.timestamp.end}, SemanticRole::Timestamp);
  addSpan(record, text, u"stream", first.stream, SemanticRole::Stream);
  addCountField(record, u"parts", parts);
  record.addOwnedField(u"message", joined, SemanticRole::Message);
  return true;
}

bool parseMySqlSlowRecord(std::u16string_view text, RecordLines lines, ParsedRecord& record) {
  for (TextSpan line : lines) {
    std::u16string_view content = lineText(text, line);
    // The two specific prefixes must be tested before the general "# ", or their lines would go to
    // readSlowPairs.
    if (content.starts_with(u"# Time:")) {
      TextSpan value = trimmed(text, {std::min(line.end, u32(line.begin + kSlowTimeValueStart)), line.end});
      addSpan(record, text, u"Time", value, SemanticRole::Timestamp, {line.begin + 2, line.begin + 6});
    } else if (content.starts_with(u"# User@Host:")) {
      readUserHost(text, line, record);
    } else if (content.starts_with(u"# ")) {
      readSlowPairs(text, line, record);
    } else if (content.starts_with(u"SET timestamp=")) {
      std::uint32_t begin = line.begin + 14;
      TextSpan value = trimmed(text, {begin, line.end});
      // Trimming came first so that a semicolon before trailing blanks or a carriage return is
      // still the last unit here; "SET timestamp=17;" gives 17.
      if (value.end > value.begin && text[value.end - 1] == u';') --value.end;
      addSpan(record, text, u"timestamp", value, SemanticRole::None, {line.begin + 4, line.begin + 13});
    } else if (!trimSpaceTabOrCr(content).empty() && !content.starts_with(u"use ")) {
      // The statement may span several lines, so its range runs to the end of the text and the
      // loop stops; lines after this one belong to it even if they start with "# ".
      addSpan(record, text, u"SQL", {line.begin, u32(text.size())}, SemanticRole::Message);
      break;
    }
  }
  return !record.fields.empty();
}

bool parseHttpRecord(std::u16string_view text, RecordLines lines, ParsedRecord& record) {
  const TextSpan first = lines.front();
  std::u16string_view start = lineText(text, first);
  std::size_t blank1 = start.find(u' ');
  if (blank1 != std::u16string_view::npos) {
    std::size_t blank2 = start.find(u' ', blank1 + 1);
    TextSpan a{first.begin, u32(first.begin + blank1)};
    // Without a second blank this part runs to the end of the line. "GET /a HTTP/1.1" has blanks
    // at 3 and 6: method 0-3, url 4-6, version from 7. In "HTTP/1.1 404 Not Found" the third part
    // keeps its own blank, so the reason is "Not Found".
    TextSpan b{u32(first.begin + blank1 + 1),
               blank2 == std::u16string_view::npos ? first.end : u32(first.begin + blank2)};
    bool response = start.starts_with(u"HTTP/");
    record.addOwnedField(u"type", response ? u"response" : u"request");
    if (response) {
      addSpan(record, text, u"version", a);
      addSpan(record, text, u"status", b, SemanticRole::Status);
    } else {
      addSpan(record, text, u"method", a, SemanticRole::Method);
      addSpan(record, text, u"url", b, SemanticRole::Url);
    }
    if (blank2 != std::u16string_view::npos) {
      TextSpan c{u32(first.begin + blank2 + 1), first.end};
      addSpan(record, text, response ? u"reason" : u"version", c);
    }
  }
  std::size_t i = 1;
  for (; i < lines.size(); ++i) {
    TextSpan line = lines[i];
    // Leaves `i` on the empty line, so the body starts at line i + 1. Without an empty line `i`
    // reaches lines.size() and no body is added.
    if (line.begin == line.end) break;
    std::u16string_view content = lineText(text, line);
    // The first colon cuts: "Host: a:80" gives the name Host and the value a:80, as one blank
    // after the colon is dropped.
    std::size_t colon = content.find(u':');
    if (colon == std::u16string_view::npos) continue;
    std::uint32_t valueBegin = u32(line.begin + colon + 1);
    if (valueBegin < line.end && text[valueBegin] == u' ') ++valueBegin;
    addSpan(record, text, content.substr(0, colon), {valueBegin, line.end}, SemanticRole::None,
            {line.begin, u32(line.begin + colon)}, 1);
  }
  if (i + 1 < lines.size()) addSpan(record, text, u"body", {lines[i + 1].begin, u32(text.size())});
  return true;
}

bool parseScriptTraceRecord(std::u16string_view text, RecordLines lines, ParsedRecord& record) {
  std::size_t next = 0;
  if (isTimeOfDay(lineText(text, lines.front()))) {
    TextSpan time = trimmed(text, lines.front());
    addSpan(record, text, u"time", {time.begin, std::min(time.end, u32(time.begin + kTimeOfDayUnits))},
            SemanticRole::Timestamp);
    next = 1;
  }
  if (next < lines.size())
    addSpan(record, text, u"message", {lines[next].begin, u32(text.size())}, SemanticRole::Message);

  std::uint64_t entries = 0;
  bool loads = false, others = false, failed = false, haveLoad = false, haveFetched = false;
  for (std::size_t i = next; i < lines.size(); ++i) {
    std::u16string_view content = lineText(text, lines[i]);
    ScriptTraceLine traced = classifyScriptTraceLine(content);
    if (traced.lineClass == ScriptTraceLineClass::Empty) continue;
    ++entries;
    const std::uint32_t base = lines[i].begin;
    TextSpan span{base + traced.span.begin, base + traced.span.end};
    TextSpan whole = trimmed(text, lines[i]);
    switch (traced.lineClass) {
      case ScriptTraceLineClass::Load:
        loads = true;
        if (!haveLoad) {
          haveLoad = true;
          addSpan(record, text, u"targetTable", trimmed(text, {whole.begin, span.begin}));
          addSpan(record, text, u"source", trimmed(text, {span.end, whole.end}));
        }
        break;
      case ScriptTraceLineClass::LinesFetched:
        if (!haveFetched) {
          haveFetched = true;
          addSpan(record, text, u"linesFetched", span);
        }
        break;
      case ScriptTraceLineClass::StatementError:
        if (!failed) {
          failed = true;
          record.addOwnedField(u"level", u"ERROR", SemanticRole::Severity);
          addSpan(record, text, u"error", whole, SemanticRole::Exception);
          addSpan(record, text, u"statement", span);
        }
        break;
      default:
        others = others || isOtherTraceLine(traced.lineClass);
        break;
    }
  }
  addCountField(record, u"entries", entries);
  // The tests run by precedence: an error outranks everything, then come records without entries.
  // A load line plus a fetched-lines line is still "load", because fetched lines set neither flag;
  // fetched lines alone therefore end up as "mixed".
  std::u16string_view kind = failed             ? u"script error"
                             : entries == 0     ? u"time only"
                             : loads && !others ? u"load"
                             : others && !loads ? u"trace"
                                                : u"mixed";
  record.addOwnedField(u"kind", kind);
  return true;
}

}  // namespace qv
