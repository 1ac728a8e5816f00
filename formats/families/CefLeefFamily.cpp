/*
 * Turns one CEF or LEEF line into record fields. The line is searched for its format mark, text
 * before the mark is kept as a prefix field, and the header after it is cut at the vertical bars.
 * The rest goes to the shared key-value parser for CEF and to a delimiter-based splitter for LEEF.
 * Positions are offsets into the whole line without its line ends, so each step can start where
 * the one before stopped. A line with too few header fields keeps those found but is marked as not
 * parsed.
 */
#include "formats/families/CefLeefFamily.h"

#include "formats/extraction/FieldBuilding.h"

#include <algorithm>

#include "formats/families/KeyValueFamily.h"

namespace qv {

namespace {

constexpr std::size_t kCefHeaderFields = 7;
constexpr std::size_t kLeefHeaderFields = 5;
constexpr std::size_t kMaxDelimiterDeclaration = 4;

struct HeaderName {
  std::u16string_view name;
  SemanticRole role;
};

constexpr HeaderName kCefHeader[kCefHeaderFields] = {
    {u"cefVersion", SemanticRole::None},      {u"deviceVendor", SemanticRole::None},
    {u"deviceProduct", SemanticRole::Logger}, {u"deviceVersion", SemanticRole::None},
    {u"signatureId", SemanticRole::None},     {u"name", SemanticRole::Message},
    {u"severity", SemanticRole::None},
};

constexpr HeaderName kLeefHeader[kLeefHeaderFields] = {
    {u"leefVersion", SemanticRole::None}, {u"vendor", SemanticRole::None},
    {u"product", SemanticRole::None},     {u"productVersion", SemanticRole::None},
    {u"eventId", SemanticRole::Message},
};

// `names` must have at least header.count entries, which holds because each caller splits with its
// own table's size as the maximum. The key span is 0, 0 as these names do not occur in the line.
void addHeaderFields(std::u16string_view line, const HeaderFields& header, const HeaderName* names,
                     ParsedRecord& record) {
  for (std::size_t i = 0; i < header.count; ++i) {
    record.addField(line, names[i].name, 0, 0, header.fields[i].begin, header.fields[i].end, names[i].role);
    // The header's severity is vendor-defined (0-10 or words), not a syslog severity.
    record.fields.back().role = names[i].role;
  }
}

// A LEEF 2.0 declaration: one character, or its code in hexadecimal after "x" or "0x"; 0 when the hex
// does not read.
char16_t declaredDelimiter(std::u16string_view text) {
  // Tested first, so a lone "x" is the delimiter itself and not a hex prefix without digits.
  if (text.size() == 1) return text[0];
  std::u16string_view digits;
  if (text.starts_with(u"0x")) {
    digits = text.substr(2);
  } else if (text.starts_with(u"x")) {
    digits = text.substr(1);
  } else {
    return u'\t';
  }
  if (digits.empty()) return 0;
  unsigned code = 0;
  for (char16_t c : digits) {
    unsigned digit;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      return 0;
    }
    // For "x5E" this gives 5 * 16 + 14 = 94, the character "^".
    code = code * 16 + digit;
  }
  return static_cast<char16_t>(code);
}

void addLeefAttributes(std::u16string_view line, std::size_t start, char16_t delimiter,
                       ParsedRecord& record) {
  std::size_t pos = start;
  while (pos <= line.size()) {
    // A delimiter that is not found gives npos, which the minimum turns into the line's end, so
    // the last attribute needs no delimiter after it.
    std::size_t end = std::min(line.find(delimiter, pos), line.size());
    std::u16string_view piece = line.substr(pos, end - pos);
    // Only the first equals sign splits, so "a=b=c" has the key "a" and the value "b=c". A piece
    // without one adds no field.
    std::size_t equals = piece.find(u'=');
    if (equals != std::u16string_view::npos) {
      std::u16string_view key = piece.substr(0, equals);
      auto keyEnd = static_cast<std::uint32_t>(pos + equals);
      record.addField(line, key, static_cast<std::uint32_t>(pos), keyEnd, keyEnd + 1,
                      static_cast<std::uint32_t>(end), SemanticRole::None, 1);
      RecordField& field = record.fields.back();
      // Attribute values stay text, whatever number addField may have read from them.
      field.hasNumber = false;
      field.number = 0;
      if (key == u"sev") field.role = SemanticRole::None;
    }
    if (end >= line.size()) break;
    pos = end + 1;
  }
}

bool finish(ParsedRecord& record, bool complete) {
  record.parsed = complete;
  // Replaces any message the record already has, so this comes after the fields are added.
  if (!complete) record.message = u"Incomplete header";
  return complete;
}

}  // namespace

HeaderFields splitHeaderFields(std::u16string_view line, std::size_t start, std::size_t maximum) {
  HeaderFields header;
  header.next = start;
  // Keeps the index below within the fixed array, whatever maximum the caller asks for.
  maximum = std::min(maximum, kMaxHeaderFields);
  std::size_t fieldStart = start;
  std::size_t i = start;
  while (i < line.size() && header.count < maximum) {
    char16_t c = line[i];
    if (c == u'\\') {
      // Steps over the escaped character too, so an escaped bar does not end a field; the
      // backslash stays in the field's span. A backslash at the very end moves past the line and
      // ends the loop.
      i += 2;
      continue;
    }
    if (c == u'|') {
      // Only a bar completes a field: in "a|b" just "a" is counted, and `next` points at "b".
      header.fields[header.count++] = {static_cast<std::uint32_t>(fieldStart), static_cast<std::uint32_t>(i)};
      fieldStart = header.next = i + 1;
    }
    ++i;
  }
  return header;
}

bool parseCefLeef(const FormatContext& context, std::u16string_view line, ParsedRecord& record) {
  line = withoutLineEnds(line);
  const bool leef = context.kind == kFormatLeef;
  const std::u16string_view mark = leef ? u"LEEF:" : u"CEF:";
  const std::size_t at = line.find(mark);
  if (at == std::u16string_view::npos) {
    record.parsed = false;
    record.message = leef ? u"No LEEF header" : u"No CEF header";
    return false;
  }
  if (at > 0) {
    // Drops one space before the mark: in "host CEF:" the mark is at 5 and the prefix ends at 4.
    std::size_t prefixEnd = line[at - 1] == u' ' ? at - 1 : at;
    record.addField(line, u"prefix", 0, 0, 0, static_cast<std::uint32_t>(prefixEnd));
  }

  if (!leef) {
    HeaderFields header = splitHeaderFields(line, at + mark.size(), kCefHeaderFields);
    addHeaderFields(line, header, kCefHeader, record);
    if (header.count < kCefHeaderFields) return finish(record, false);
    parseKeyValuePairs(line, header.next, line.size(), true, record, 1);
    return finish(record, true);
  }

  HeaderFields header = splitHeaderFields(line, at + mark.size(), kLeefHeaderFields);
  addHeaderFields(line, header, kLeefHeader, record);
  const bool complete = header.count == kLeefHeaderFields;
  char16_t delimiter = u'\t';
  std::size_t attributes = header.next;
  const TextSpan version = header.fields[0];
  // Only a complete header whose version starts with "2" can declare a delimiter; otherwise tab
  // stays.
  if (complete && version.end > version.begin && line[version.begin] == u'2') {
    // One character more than the longest declaration, to take in its closing bar: "0x5E|" has the
    // bar at 4. With no bar this near, the text already belongs to the attributes.
    std::u16string_view ahead = line.substr(header.next, kMaxDelimiterDeclaration + 1);
    std::size_t bar = ahead.find(u'|');
    if (bar != std::u16string_view::npos) {
      delimiter = declaredDelimiter(ahead.substr(0, bar));
      attributes = header.next + bar + 1;
    }
  }
  // Unlike the CEF branch, this also runs for a short header, starting after the last bar found.
  addLeefAttributes(line, attributes, delimiter, record);
  return finish(record, complete);
}

}  // namespace qv
