/*
 * Splits container log lines at their first three blanks into time, stream, flag and message,
 * either one line at a time or as a group whose messages become one. The single-line path uses
 * offsets within that line, the group path offsets within the whole record text. isCriLine is a
 * separate, stricter test: the parsers look for blanks and do not check the date, stream name or
 * flag letter.
 */
#include "formats/families/CriFamily.h"

#include "core/base/Narrow.h"

#include <algorithm>
#include <string>

namespace qv {

namespace {

constexpr double kStderrSeverity = 3;
constexpr std::u16string_view kNotCriMessage = u"Line does not match the format";

// timestamp, blank, stream, blank, flag, blank, message.
struct CriParts {
  TextSpan timestamp;
  TextSpan stream;
  TextSpan flag;
  std::uint32_t messageBegin = 0;
};

// For "T stdout F hi" at offset 0 the blanks are at 1, 8 and 10, so the stream is 2 to 8 and the
// message begins at 11. The message may be empty, but the blank before it must be there.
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

}  // namespace

bool parseCriFields(std::u16string_view line, ParsedRecord& record) {
  const std::size_t first = line.find(u' ');
  if (first == std::u16string_view::npos) return false;
  const std::size_t second = line.find(u' ', first + 1);
  if (second == std::u16string_view::npos) return false;
  const std::size_t third = findOrEnd(line, u' ', second + 1);
  record.addField(line, u"timestamp", 0, 0, 0, u32(first), SemanticRole::Timestamp);
  record.addField(line, u"stream", 0, 0, u32(first + 1), u32(second), SemanticRole::Stream);
  std::u16string_view stream = line.substr(first + 1, second - first - 1);
  if (stream == u"stderr") {
    record.fields.back().number = kStderrSeverity;
    record.fields.back().hasNumber = true;
  }
  record.addField(line, u"flag", 0, 0, u32(second + 1), u32(third));
  record.fields.back().note = record.fields.back().value == u"P" ? u"partial" : u"complete";
  // Without a third blank the flag runs to the line's end, and the cap gives an empty message
  // instead of a start past the line.
  const std::size_t messageStart = std::min(third + 1, line.size());
  record.addField(line, u"message", 0, 0, u32(messageStart), u32(line.size()), SemanticRole::Message);
  return true;
}

bool isCriLine(std::u16string_view line) {
  constexpr std::size_t kMinLength = 20;
  constexpr std::size_t kDateTimeSeparator = 10;
  if (line.size() < kMinLength || !startsWithIsoDate(line) || line[kDateTimeSeparator] != u'T') return false;
  std::size_t space = line.find(u' ');
  if (space == std::u16string_view::npos) return false;
  std::u16string_view rest = line.substr(space + 1);
  if (!rest.starts_with(u"stdout ") && !rest.starts_with(u"stderr ")) return false;
  constexpr std::size_t kStreamLength = 7;
  // The length test comes first because index 8 is read; "stdout F " with its nine units is the
  // shortest rest that passes.
  return rest.size() > kStreamLength + 1 && (rest[kStreamLength] == u'F' || rest[kStreamLength] == u'P') &&
         rest[kStreamLength + 1] == u' ';
}

bool parseCriRecord(std::u16string_view text, RecordLines lines, ParsedRecord& record) {
  CriParts first;
  if (!readCriLine(text, lines.front(), first)) {
    record.message = kNotCriMessage;
    return false;
  }
  thread_local std::u16string joined;
  joined.clear();
  std::uint64_t parts = 0;
  for (TextSpan line : lines) {
    CriParts piece;
    if (!readCriLine(text, line, piece)) continue;
    // Nothing goes between the pieces: "ab" and "cd" give "abcd" with 2 parts. A line without
    // three blanks is left out of both.
    joined.append(text.substr(piece.messageBegin, line.end - piece.messageBegin));
    ++parts;
  }
  addSpanField(record, text, u"timestamp", {0, first.timestamp.end}, SemanticRole::Timestamp);
  addSpanField(record, text, u"stream", first.stream, SemanticRole::Stream);
  addCountField(record, u"parts", parts);
  record.addOwnedField(u"message", joined, SemanticRole::Message);
  return true;
}

}  // namespace qv
