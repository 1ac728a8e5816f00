/*
 * Cuts a line into segments and adds their ids, fields and components to the record, mostly as
 * ranges of that line. parseSegmentMessage finds where each segment ends and hands the range to
 * parseSegment or to the service string advice parser; FIX lines go to parseFixMessage instead.
 * Positions count from the start of the line, so the helpers search a prefix that stops at their
 * own limit rather than a piece cut out of the line.
 */
#include "formats/families/SegmentMessage.h"

#include <algorithm>
#include <string>

#include "core/text/NumberText.h"
#include "formats/families/FixMessage.h"

namespace qv {

namespace {

constexpr std::u16string_view kServiceStringAdvice = u"UNA";
constexpr std::size_t kServiceStringLength = 8;   // "UNA" and five service characters...
constexpr std::size_t kServiceSegmentLength = 9;  // ...and the terminator they declare
constexpr std::u16string_view kServiceCharactersName = u"UNA01";

std::u16string_view withoutLineEnds(std::u16string_view line) {
  while (!line.empty() && (line.back() == u'\r' || line.back() == u'\n')) line.remove_suffix(1);
  return line;
}

// Built names go to the record's pool; the scratch text keeps its capacity from line to line.
std::u16string& nameScratch() {
  // One buffer per thread serves the name building here, and each call empties it. A name must be
  // handed to the record before the next one is built, and no argument of a name builder may point
  // into the buffer.
  thread_local std::u16string scratch;
  scratch.clear();
  return scratch;
}

// PID and 3 give PID-3 for HL7; the other kinds join id and number without a dash and ask for two
// digits, the form of UNA01.
std::u16string_view fieldName(ParsedRecord& record, std::u16string_view id, std::size_t number, bool isHl7) {
  std::u16string& name = nameScratch();
  name.assign(id);
  if (isHl7) name.push_back(u'-');
  appendDecimal(name, number, isHl7 ? 1 : 2);
  return record.keep(name);
}

// Extends a finished field name: PID-3 and 1 give PID-3.1 for HL7, while the other kinds put a
// dash before the component number.
std::u16string_view componentName(ParsedRecord& record, std::u16string_view field, std::size_t number,
                                  bool isHl7) {
  std::u16string& name = nameScratch();
  name.assign(field);
  name.push_back(isHl7 ? u'.' : u'-');
  appendDecimal(name, number, 1);
  return record.keep(name);
}

bool isHeaderSegment(std::u16string_view id) {
  return id == u"MSH" || id == u"FHS" || id == u"BHS";
}

// Numbers count the separator after MSH as field 1. In MSH|^~\&|A|B|C|D|T the text ^~\& is field
// 2, A is 3 and T is 7, the timestamp.
SemanticRole messageHeaderRole(std::size_t field) {
  switch (field) {
    case 7:
      return SemanticRole::Timestamp;
    case 9:
      return SemanticRole::Message;
    case 10:
      return SemanticRole::Correlation;
    default:
      return SemanticRole::None;
  }
}

void appendComponents(std::u16string_view line, std::size_t begin, std::size_t end, char16_t separator,
                      std::u16string_view fieldName, bool isHl7, ParsedRecord& record) {
  std::size_t number = 1;
  std::size_t pos = begin;
  while (true) {
    std::size_t stop = std::min(line.substr(0, end).find(separator, pos), end);
    // An empty component uses up its number without adding a field, so A^^B gives components 1 and
    // 3.
    if (stop > pos) {
      record.addField(line, componentName(record, fieldName, number, isHl7), 0, 0,
                      static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(stop), SemanticRole::None,
                      2);
    }
    if (stop >= end) break;
    pos = stop + 1;
    ++number;
  }
}

// Segment ids are names like PID or MSG, never the process or the message they would name as field names.
void addSegmentId(std::u16string_view line, std::u16string_view id, std::size_t begin, std::size_t end,
                  ParsedRecord& record) {
  record.addField(line, id, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end),
                  static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end));
  record.fields.back().type = ValueType::Object;
  record.fields.back().role = SemanticRole::None;
}

// The service string advice declares the separators themselves, so they cannot cut it: its id is UNA and its
// service characters one value.
void parseServiceStringAdvice(std::u16string_view line, std::size_t start, std::size_t end,
                              ParsedRecord& record) {
  const std::size_t idEnd = start + kServiceStringAdvice.size();
  addSegmentId(line, kServiceStringAdvice, start, idEnd, record);
  if (end <= idEnd) return;
  record.addField(line, kServiceCharactersName, 0, 0, static_cast<std::uint32_t>(idEnd),
                  static_cast<std::uint32_t>(end), SemanticRole::None, 1);
}

}  // namespace

void parseSegment(std::u16string_view line, std::size_t start, std::size_t end, const FormatContext& context,
                  bool isHl7, ParsedRecord& record) {
  const char16_t fieldSeparator = context.segmentSeparators[kElementSeparator];
  const char16_t componentSeparator = context.segmentSeparators[kComponentSeparator];
  const char16_t release = context.segmentSeparators[kReleaseCharacter];
  // The release character has an effect for EDIFACT alone; elsewhere it is ordinary text.
  const bool releases = context.kind == kFormatEdifact;
  std::u16string_view segment = line.substr(0, end);

  const std::size_t idEnd = std::min(segment.find(fieldSeparator, start), end);
  std::u16string_view id = line.substr(start, idEnd - start);
  std::u16string_view idName = record.keep(id);
  addSegmentId(line, idName, start, idEnd, record);
  if (idEnd >= end) return;

  const bool header = isHl7 && isHeaderSegment(id);
  std::size_t number = 1;
  if (header) {
    std::u16string& name = nameScratch();
    name.assign(id);
    name += u"-1";
    // The value is a view of a local variable, so it goes in as an owned field and not as a range
    // of the line.
    record.addOwnedField(name, std::u16string_view(&fieldSeparator, 1), SemanticRole::None, 1);
    record.fields.back().role = SemanticRole::None;
    number = 2;
  }

  std::size_t pos = idEnd + 1;
  while (true) {
    std::size_t stop = pos;
    while (stop < end && segment[stop] != fieldSeparator) {
      // A release character takes the next character with it: A?+B+C is cut at the second plus,
      // into A?+B and C. The release character stays in the value. As the last character of the
      // segment it counts as one step, which keeps the scan within the segment.
      stop += releases && segment[stop] == release && stop + 1 < end ? 2 : 1;
    }
    stop = std::min(stop, end);
    // Empty fields are counted but not added: PID|1||X gives PID-1 and PID-3.
    if (stop > pos) {
      // Components ignore release characters: a released separator still splits.
      const bool hasComponents =
          line.substr(pos, stop - pos).find(componentSeparator) != std::u16string_view::npos;
      std::u16string_view name = fieldName(record, idName, number, isHl7);
      SemanticRole role = isHl7 && id == u"MSH" ? messageHeaderRole(number) : SemanticRole::None;
      record.addField(line, name, 0, 0, static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(stop),
                      role, 1);
      // Field 2 of a header segment lists the separators themselves, so cutting it at the
      // component separator would break up that list.
      if (hasComponents && !(header && number == 2)) {
        appendComponents(line, pos, stop, componentSeparator, name, isHl7, record);
      }
    }
    if (stop >= end) break;
    pos = stop + 1;
    ++number;
  }
}

bool parseSegmentMessage(const FormatContext& context, std::u16string_view line, ParsedRecord& record) {
  line = withoutLineEnds(line);
  if (context.kind == kFormatFix) {
    // A FIX line without a MsgType stays unparsed even when some items gave fields.
    parseFixMessage(line, context.fixSeparator, record);
    return record.parsed;
  }
  const bool isHl7 = context.kind == kFormatHl7;
  const bool isEdifact = context.kind == kFormatEdifact;
  const char16_t terminator = context.segmentSeparators[kSegmentTerminator];
  const char16_t release = context.segmentSeparators[kReleaseCharacter];
  std::size_t segments = 0;
  std::size_t pos = 0;
  while (record.fields.size() < kMaxSegmentFields && pos < line.size()) {
    while (pos < line.size() && (line[pos] == u'\n' || line[pos] == u'\r' || line[pos] == u' ')) ++pos;
    if (pos >= line.size()) break;
    const std::size_t start = pos;
    std::size_t end;
    std::size_t next;
    // Tested before the general scan because the advice is cut by length: one that starts at 0
    // ends at 8, and the next segment starts at 9.
    if (isEdifact && line.substr(pos).starts_with(kServiceStringAdvice)) {
      if (line.size() - pos >= kServiceSegmentLength) {
        end = pos + kServiceStringLength;
        next = pos + kServiceSegmentLength;
      } else {
        end = line.size() - 1;
        next = line.size();
      }
    } else {
      std::size_t i = pos;
      while (i < line.size()) {
        char16_t c = line[i];
        // Stepping over both characters keeps a released terminator, as in ?', inside its segment.
        if (isEdifact && c == release && i + 1 < line.size()) {
          i += 2;
          continue;
        }
        // Line ends close a segment whatever the terminator is, so a message laid out with one
        // segment per line is cut as well.
        if (c == terminator || c == u'\r' || c == u'\n') break;
        ++i;
      }
      end = std::min(i, line.size());
      // This can lie one past the end of the line, which the loop condition takes as finished.
      next = end + 1;
    }
    // Two terminators in a row enclose nothing: no field is added and nothing is counted, but the
    // position still moves on.
    if (end > start) {
      if (isEdifact && line.substr(start).starts_with(kServiceStringAdvice)) {
        parseServiceStringAdvice(line, start, end, record);
      } else {
        parseSegment(line, start, end, context, isHl7, record);
      }
      ++segments;
    }
    pos = next;
  }
  // One non-empty segment is enough; its id and contents are not checked.
  record.parsed = segments > 0;
  return record.parsed;
}

}  // namespace qv
