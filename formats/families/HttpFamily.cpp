/*
 * Cuts a request or response into fields that point into the whole text: up to four from the start
 * line, one per header line with a colon, and a body after the first empty line.
 */
#include "formats/families/HttpFamily.h"

#include "core/base/Narrow.h"

namespace qv {

namespace {}  // namespace

bool parseHttpRecord(std::u16string_view text, RecordLines lines, ParsedRecord& record) {
  // The caller must pass at least one line, since the first is read unchecked.
  const TextSpan first = lines.front();
  std::u16string_view start = lineText(text, first);
  std::size_t blank1 = start.find(u' ');
  if (blank1 != std::u16string_view::npos) {
    std::size_t blank2 = start.find(u' ', blank1 + 1);
    TextSpan a{first.begin, u32(first.begin + blank1)};
    // For "GET /a HTTP/1.1" the blanks are at 3 and 6, so the spans are [0,3), [4,6) and [7,15).
    TextSpan b{u32(first.begin + blank1 + 1),
               blank2 == std::u16string_view::npos ? first.end : u32(first.begin + blank2)};
    bool response = start.starts_with(u"HTTP/");
    record.addOwnedField(u"type", response ? u"response" : u"request");
    if (response) {
      addSpanField(record, text, u"version", a);
      addSpanField(record, text, u"status", b, SemanticRole::Status);
    } else {
      addSpanField(record, text, u"method", a, SemanticRole::Method);
      addSpanField(record, text, u"url", b, SemanticRole::Url);
    }
    if (blank2 != std::u16string_view::npos) {
      TextSpan c{u32(first.begin + blank2 + 1), first.end};
      addSpanField(record, text, response ? u"reason" : u"version", c);
    }
  }
  std::size_t i = 1;
  for (; i < lines.size(); ++i) {
    TextSpan line = lines[i];
    // Leaves i on the empty line, from which the body is found below.
    if (line.begin == line.end) break;
    std::u16string_view content = lineText(text, line);
    std::size_t colon = content.find(u':');
    if (colon == std::u16string_view::npos) continue;
    std::uint32_t valueBegin = u32(line.begin + colon + 1);
    if (valueBegin < line.end && text[valueBegin] == u' ') ++valueBegin;
    addSpanField(record, text, content.substr(0, colon), {valueBegin, line.end}, SemanticRole::None,
                 {line.begin, u32(line.begin + colon)}, 1);
  }
  // Without an empty line, or with no line after it, there is no body field; otherwise the body
  // keeps its line breaks.
  if (i + 1 < lines.size()) addSpanField(record, text, u"body", {lines[i + 1].begin, u32(text.size())});
  return true;
}

}  // namespace qv
