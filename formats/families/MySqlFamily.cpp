/*
 * Reads MySQL log text into record fields. A general-log line is cut at tabs and blanks from left
 * to right, while a slow-log entry is handled line by line according to its prefix, with helpers
 * for the user line and the "name: value" lines. The values are ranges of the input, so offsets
 * always count from the start of the line or record that was passed in.
 */
#include "formats/families/MySqlFamily.h"

#include "core/base/Narrow.h"

#include <algorithm>

namespace qv {

namespace {

constexpr std::size_t kSlowTimeValueStart = 8;  // "# Time: " then the time

// "name: value" pairs of a "# " comment line of the slow-query log; a value ends at the next blank.
void readSlowPairs(std::u16string_view text, TextSpan line, ParsedRecord& record) {
  std::uint32_t pos = line.begin + 2;
  while (pos < line.end) {
    // Searches the record cut at line.end rather than the line's own text: a match cannot reach
    // into the next line, and `sep` is already an offset into `text`.
    std::size_t sep = text.substr(0, line.end).find(u": ", pos);
    if (sep == std::u16string_view::npos) break;
    std::uint32_t nameBegin = u32(sep);
    while (nameBegin > pos && !isSpaceOrTab(text[nameBegin - 1])) --nameBegin;
    std::uint32_t valueBegin = u32(sep + 2);
    while (valueBegin < line.end && isSpaceOrTab(text[valueBegin])) ++valueBegin;
    std::uint32_t valueEnd = valueBegin;
    while (valueEnd < line.end && !isSpaceOrTab(text[valueEnd])) ++valueEnd;
    if (nameBegin < sep) {
      std::u16string_view name = text.substr(nameBegin, sep - nameBegin);
      SemanticRole role = name == u"Query_time" ? SemanticRole::Duration : SemanticRole::None;
      addSpanField(record, text, name, {valueBegin, valueEnd}, role, {nameBegin, u32(sep)});
    }
    pos = valueEnd;
  }
}

void readUserHost(std::u16string_view text, TextSpan line, ParsedRecord& record) {
  constexpr std::u16string_view kLead = u"# User@Host:";
  std::u16string_view content = lineText(text, line);
  std::size_t id = content.find(u"Id:", kLead.size());
  // Without "Id:" the user part takes the rest of the line and no Id field is added.
  std::uint32_t userEnd = id == std::u16string_view::npos ? line.end : u32(line.begin + id);
  TextSpan user = trimmedLine(text, {u32(line.begin + kLead.size()), userEnd});
  addSpanField(record, text, u"User@Host", user, SemanticRole::User,
               {line.begin + 2, u32(line.begin + kLead.size() - 1)});
  if (id == std::u16string_view::npos) return;
  TextSpan value = trimmedLine(text, {u32(line.begin + id + 3), line.end});
  addSpanField(record, text, u"Id", value, SemanticRole::Thread,
               {u32(line.begin + id), u32(line.begin + id + 2)});
}

}  // namespace

// Cuts "T", tab, "5 Query", tab, "SELECT 1" into time 0-1, thread 2-3, command 4-9 and argument
// from 10. The key ranges are passed as 0, 0 because the line holds no names for these values.
bool parseMysqlGeneralFields(std::u16string_view line, ParsedRecord& record) {
  const std::size_t tab = line.find(u'\t');
  if (tab == std::u16string_view::npos) return false;
  // A tab at position 0 means the line carries no time, so that field is left out.
  if (tab > 0) record.addField(line, u"time", 0, 0, 0, u32(tab), SemanticRole::Timestamp);
  std::size_t pos = tab + 1;
  // Continuation lines of the log have no time: two tabs, then the thread.
  while (pos < line.size() && isSpaceOrTab(line[pos])) ++pos;
  const std::size_t threadEnd = findOrEnd(line, u' ', pos);
  record.addField(line, u"thread", 0, 0, u32(pos), u32(threadEnd), SemanticRole::Thread);
  // The clamp keeps the start within the line when no blank follows the thread.
  const std::size_t commandStart = std::min(threadEnd + 1, line.size());
  const std::size_t commandEnd = findOrEnd(line, u'\t', commandStart);
  record.addField(line, u"command", 0, 0, u32(commandStart), u32(commandEnd));
  if (commandEnd < line.size()) {
    record.addField(line, u"argument", 0, 0, u32(commandEnd + 1), u32(line.size()), SemanticRole::Message);
  }
  return true;
}

bool parseMySqlSlowRecord(std::u16string_view text, RecordLines lines, ParsedRecord& record) {
  for (TextSpan line : lines) {
    std::u16string_view content = lineText(text, line);
    if (content.starts_with(u"# Time:")) {
      // "# Time:" alone is 7 units long while the value starts at 8; the clamp to line.end keeps
      // the span from being inverted.
      TextSpan value =
          trimmedLine(text, {std::min(line.end, u32(line.begin + kSlowTimeValueStart)), line.end});
      addSpanField(record, text, u"Time", value, SemanticRole::Timestamp, {line.begin + 2, line.begin + 6});
    } else if (content.starts_with(u"# User@Host:")) {
      readUserHost(text, line, record);
    } else if (content.starts_with(u"# ")) {
      readSlowPairs(text, line, record);
    } else if (content.starts_with(u"SET timestamp=")) {
      std::uint32_t begin = line.begin + 14;
      TextSpan value = trimmedLine(text, {begin, line.end});
      if (value.end > value.begin && text[value.end - 1] == u';') --value.end;
      addSpanField(record, text, u"timestamp", value, SemanticRole::None, {line.begin + 4, line.begin + 13});
    } else if (!trimSpaceTabOrCr(content).empty() && !content.starts_with(u"use ")) {
      addSpanField(record, text, u"SQL", {line.begin, u32(text.size())}, SemanticRole::Message);
      break;
    }
  }
  return !record.fields.empty();
}

}  // namespace qv
