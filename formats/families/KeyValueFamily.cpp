/*
 * Reads key=value text in two ways. Logfmt lines, and ranges of pairs passed in directly, go
 * through a loop that reads a key, lets one of two value readers find the value's end and goes on
 * from there. Lines of the other kinds give at most one field, split at a separator. Pair values
 * with a backslash are unescaped in a buffer the thread reuses and then kept by the record. A line
 * counts as parsed when the record has gained a field.
 */
#include "formats/families/KeyValueFamily.h"

#include "core/text/find/CharClass.h"
#include "formats/extraction/FieldBuilding.h"

#include <algorithm>
#include <string>

namespace qv {

namespace {

constexpr std::u16string_view kExport = u"export ";

bool isCefKeyChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
         c == u'.' || c == u'_';
}

std::size_t skipSpacesAndTabs(std::u16string_view line, std::size_t pos, std::size_t end) {
  while (pos < end && isSpaceOrTab(line[pos])) ++pos;
  return pos;
}

// At a space inside a CEF value: whether a key and "=" follow it.
bool nextKeyFollows(std::u16string_view line, std::size_t space, std::size_t end) {
  // At least one key character is needed. In "msg=a b dst=1" the space before "b" fails, as no "="
  // follows the "b", and the space before "dst" passes, so the value is "a b".
  std::size_t i = space + 1;
  while (i < end && isCefKeyChar(line[i])) ++i;
  return i > space + 1 && i < end && line[i] == u'=';
}

void unescapeInto(std::u16string_view text, std::u16string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (c != u'\\' || i + 1 == text.size()) {
      out.push_back(c);
      continue;
    }
    char16_t next = text[++i];
    out.push_back(next == u'n' ? u'\n' : next == u'r' ? u'\r' : next == u't' ? u'\t' : next);
  }
}

// Type and number are worked out again, since they were first taken from the escaped text. The
// value must go through keep() because the caller's buffer is overwritten by the next escaped
// pair.
void replaceValue(ParsedRecord& record, RecordField& field, std::u16string_view value) {
  field.value = record.keep(value);
  field.type = classifyValue(field.value);
  field.hasNumber = field.type == ValueType::Integer || field.type == ValueType::Number;
  field.number = field.hasNumber ? numberFromText(field.value) : 0;
}

struct ValueRange {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t next = 0;  // where reading goes on
  bool escaped = false;
};

ValueRange readLogfmtValue(std::u16string_view line, std::size_t pos, std::size_t end) {
  ValueRange value;
  if (pos < end && line[pos] == u'"') {
    std::size_t i = pos + 1;
    while (i < end && line[i] != u'"') {
      if (line[i] == u'\\') {
        value.escaped = true;
        // Steps over the escaped unit, so that an escaped quote does not close the value. A
        // backslash in last place takes i one past the end, which the min calls below correct.
        // Without a closing quote the value runs to the end.
        i += 2;
      } else {
        ++i;
      }
    }
    value.begin = pos + 1;
    value.end = std::min(i, end);
    value.next = std::min(i + 1, end);
    return value;
  }
  std::size_t i = pos;
  while (i < end && !isSpaceOrTab(line[i])) {
    // Here a backslash is only noted: a blank after it still ends the value.
    value.escaped |= line[i] == u'\\';
    ++i;
  }
  value.begin = pos;
  value.end = value.next = i;
  return value;
}

ValueRange readCefValue(std::u16string_view line, std::size_t pos, std::size_t end) {
  ValueRange value;
  std::size_t i = pos;
  while (i < end) {
    char16_t c = line[i];
    if (c == u'\\') {
      value.escaped = true;
      i += 2;
      continue;
    }
    if (c == u' ' && nextKeyFollows(line, i, end)) break;
    ++i;
  }
  value.begin = pos;
  value.end = value.next = std::min(i, end);
  return value;
}

}  // namespace

void parseKeyValuePairs(std::u16string_view line, std::size_t start, std::size_t end, bool cefValues,
                        ParsedRecord& record, std::uint16_t depth) {
  // The readers index up to end without looking at the line's size, so it is limited here once.
  end = std::min(end, line.size());
  thread_local std::u16string unescaped;
  std::size_t pos = start;
  while (true) {
    pos = skipSpacesAndTabs(line, pos, end);
    if (pos >= end) break;
    const std::size_t keyBegin = pos;
    while (pos < end && line[pos] != u'=' && !isSpaceOrTab(line[pos])) ++pos;
    // Blanks were skipped, so only "=" can stand here; without the step past it the loop would
    // never advance.
    if (pos == keyBegin) {  // an "=" without a key
      ++pos;
      continue;
    }
    std::u16string_view key = line.substr(keyBegin, pos - keyBegin);
    // A bare word is a flag: "debug" gives the field debug with the value "true", which has no
    // place in the line.
    if (pos >= end || line[pos] != u'=') {
      record.addOwnedField(key, u"true", SemanticRole::None, depth);
      continue;
    }
    ValueRange value = cefValues ? readCefValue(line, pos + 1, end) : readLogfmtValue(line, pos + 1, end);
    record.addField(line, key, static_cast<std::uint32_t>(keyBegin), static_cast<std::uint32_t>(pos),
                    static_cast<std::uint32_t>(value.begin), static_cast<std::uint32_t>(value.end),
                    SemanticRole::None, depth);
    if (value.escaped) {
      unescapeInto(line.substr(value.begin, value.end - value.begin), unescaped);
      replaceValue(record, record.fields.back(), unescaped);
    }
    pos = value.next;
  }
}

bool parseKeyValueLine(const FormatContext& context, std::u16string_view line, ParsedRecord& record) {
  line = withoutLineEnds(line);
  // The record may already hold fields, so success is measured by growth and not by the field
  // count.
  const std::size_t before = record.fields.size();
  const std::size_t first = skipSpacesAndTabs(line, 0, line.size());
  if (first >= line.size()) {
    record.parsed = false;
    return false;
  }
  if (context.kind == kFormatLogfmt) {
    parseKeyValuePairs(line, 0, line.size(), false, record, 0);
    record.parsed = record.fields.size() > before;
    return record.parsed;
  }

  const char16_t lead = line[first];
  const bool properties = context.kind == kFormatProperties;
  auto done = [&] {
    record.parsed = record.fields.size() > before;
    return record.parsed;
  };
  if (lead == u';' || lead == u'#' || (properties && lead == u'!')) return done();
  if (context.kind == kFormatIni && lead == u'[') {
    // Without a "]" the section name runs to the end of the line. The key span is 0,0 because the
    // word "section" does not come from the line.
    std::size_t close = std::min(line.find(u']', first + 1), line.size());
    record.addField(line, u"section", 0, 0, static_cast<std::uint32_t>(first + 1),
                    static_cast<std::uint32_t>(close));
    return done();
  }
  std::size_t keyBegin = first;
  if (context.kind == kFormatEnv && line.substr(first).starts_with(kExport)) {
    keyBegin = first + kExport.size();
    while (keyBegin < line.size() && line[keyBegin] == u' ') ++keyBegin;
  }
  std::size_t separator = line.find_first_of(properties ? std::u16string_view(u"=:") : u"=", keyBegin);
  if (separator == std::u16string_view::npos && properties) separator = line.find(u' ', keyBegin);
  if (separator == std::u16string_view::npos) return done();

  // Blanks around the separator belong to neither side: in "PORT = 80" the separator is at 5, the
  // key is [0,4) and the value [7,9). Blanks at the line's end stay in the value.
  std::size_t keyEnd = separator;
  while (keyEnd > keyBegin && isSpaceOrTab(line[keyEnd - 1])) --keyEnd;
  std::size_t valueBegin = skipSpacesAndTabs(line, separator + 1, line.size());
  std::size_t valueEnd = line.size();
  if (context.kind == kFormatEnv && valueBegin < line.size() &&
      (line[valueBegin] == u'"' || line[valueBegin] == u'\'')) {
    // What follows the closing quote is dropped, so A="x" # note gives x. If the quote is never
    // closed, it stays as part of the value.
    std::size_t close = line.find(line[valueBegin], valueBegin + 1);
    if (close != std::u16string_view::npos) {
      ++valueBegin;
      valueEnd = close;
    }
  }
  record.addField(line, line.substr(keyBegin, keyEnd - keyBegin), static_cast<std::uint32_t>(keyBegin),
                  static_cast<std::uint32_t>(keyEnd), static_cast<std::uint32_t>(valueBegin),
                  static_cast<std::uint32_t>(valueEnd));
  return done();
}

}  // namespace qv
