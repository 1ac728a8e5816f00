/*
 * Cuts single log lines into named fields by position and separator, without regular expressions.
 * The parsing functions add ranges of the line to the caller's ParsedRecord and return whether the
 * line had the layout; for syslog, a number is also turned into facility and severity names.
 * parseRfc3164Fields continues from the position that parseSyslogPriority returns, and
 * parseWebAccessFields names the tokens that splitWebAccessTokens cuts. The record is not cleared
 * here, so callers pass one that is ready to be filled.
 */
#include "formats/families/LineFormatReaders.h"

#include <algorithm>
#include <array>

namespace qv {

namespace {

constexpr std::size_t kMaxPriorityClose = 4;  // position of ">" at the latest
constexpr std::size_t kBsdTimestampLength = 15;
// The timestamp and the one unit after it: "Mar  1 10:00:00 " is 15 + 1 units, so the host starts
// 16 units in.
constexpr std::size_t kMinBsdRest = 16;
constexpr std::size_t kMaxTagLength = 64;
constexpr std::size_t kMinAccessTokens = 7;
constexpr std::size_t kCommonLogTokens = 7;
// The same number as "err" has in kSeverities, so a stderr line ranks like a syslog error.
constexpr double kStderrSeverity = 3;

constexpr std::u16string_view kFacilities[] = {
    u"kern",   u"user",   u"mail",     u"daemon", u"auth",   u"syslog", u"lpr",    u"news",
    u"uucp",   u"cron",   u"authpriv", u"ftp",    u"ntp",    u"audit",  u"alert",  u"clock",
    u"local0", u"local1", u"local2",   u"local3", u"local4", u"local5", u"local6", u"local7"};
constexpr std::u16string_view kSeverities[] = {u"emerg",   u"alert",  u"crit", u"err",
                                               u"warning", u"notice", u"info", u"debug"};

struct AccessField {
  std::u16string_view name;
  SemanticRole role;
};
// Entry i names token i of the line, so the order here is the order in the log. Moving "request"
// means changing kRequestToken as well.
constexpr AccessField kAccessFields[kMaxWebAccessTokens] = {
    {u"client", SemanticRole::Source},  {u"ident", SemanticRole::None},   {u"user", SemanticRole::User},
    {u"time", SemanticRole::Timestamp}, {u"request", SemanticRole::None}, {u"status", SemanticRole::Status},
    {u"bytes", SemanticRole::None},     {u"referer", SemanticRole::None}, {u"user_agent", SemanticRole::None},
};
constexpr std::size_t kRequestToken = 4;

std::uint32_t u32(std::size_t n) {
  return static_cast<std::uint32_t>(n);
}

// A missing separator gives the end of the line instead of npos, so callers can use the result
// directly as the end of a range.
std::size_t findIn(std::u16string_view line, char16_t c, std::size_t from) {
  return std::min(line.find(c, from), line.size());
}

// Splits "GET /a HTTP/1.1" at its first two spaces into method, path and protocol. A request
// without a space, such as "-", adds nothing; with one space the path runs to the end and there is
// no protocol.
void addRequestParts(std::u16string_view line, TextSpan request, ParsedRecord& record) {
  // Cut only at the end, so that positions found in it are still positions in the line and a
  // search cannot run on into the status.
  std::u16string_view text = line.substr(0, request.end);
  std::size_t first = text.find(u' ', request.begin);
  if (first == std::u16string_view::npos) return;
  record.addField(line, u"method", 0, 0, request.begin, u32(first), SemanticRole::Method, 1);
  std::size_t second = text.find(u' ', first + 1);
  std::size_t pathEnd = second == std::u16string_view::npos ? request.end : second;
  record.addField(line, u"path", 0, 0, u32(first + 1), u32(pathEnd), SemanticRole::Url, 1);
  if (second != std::u16string_view::npos) {
    record.addField(line, u"protocol", 0, 0, u32(second + 1), request.end, SemanticRole::None, 1);
  }
}

}  // namespace

std::u16string_view syslogFacilityName(unsigned number) {
  return number < std::size(kFacilities) ? kFacilities[number] : u"?";
}

std::u16string_view syslogSeverityName(unsigned number) {
  return number < std::size(kSeverities) ? kSeverities[number] : u"?";
}

// A priority is facility * 8 + severity: 34 gives facility 4, "auth", and severity 2, "crit".
void addSyslogPriorityFields(std::u16string_view line, std::size_t begin, std::size_t end, unsigned priority,
                             ParsedRecord& record) {
  record.addField(line, u"priority", 0, 0, u32(begin), u32(end));
  record.addOwnedField(u"facility", syslogFacilityName(priority / 8));
  record.addField(line, u"severity", 0, 0, u32(begin), u32(end), SemanticRole::Severity);
  // The severity field covers the same digits as the priority, but its value becomes the name and
  // its number the remainder. The reference is valid only until another field is added.
  RecordField& severity = record.fields.back();
  severity.value = syslogSeverityName(priority % 8);
  severity.type = ValueType::String;
  severity.number = priority % 8;
  severity.hasNumber = true;
}

// Returning 0 means that no field was added, so a caller can go on reading at the returned
// position whether or not there was a priority.
std::size_t parseSyslogPriority(std::u16string_view line, ParsedRecord& record) {
  if (line.empty() || line[0] != u'<') return 0;
  // Looking at five units only allows three digits at most, so the number stays below 1000 and
  // cannot overflow. "<191>" has its ">" at index 4; a facility beyond the table, as in "<999>",
  // becomes "?".
  std::size_t close = line.substr(0, kMaxPriorityClose + 1).find(u'>');
  if (close == std::u16string_view::npos) return 0;
  unsigned priority = 0;
  for (std::size_t i = 1; i < close; ++i) {
    if (!isAsciiDigit(line[i])) return 0;
    priority = priority * 10 + (line[i] - u'0');
  }
  addSyslogPriorityFields(line, 1, close, priority, record);
  return close + 1;
}

bool parseRfc3164Fields(std::u16string_view line, ParsedRecord& record) {
  const std::size_t start = parseSyslogPriority(line, record);
  // The start is at most the line's length, so the subtraction cannot wrap. On this failure the
  // priority fields already added stay in the record.
  if (line.size() - start < kMinBsdRest) return false;
  record.addField(line, u"timestamp", 0, 0, u32(start), u32(start + kBsdTimestampLength),
                  SemanticRole::Timestamp);
  const std::size_t hostStart = start + kMinBsdRest;
  const std::size_t hostEnd = findIn(line, u' ', hostStart);
  record.addField(line, u"host", 0, 0, u32(hostStart), u32(hostEnd), SemanticRole::Host);
  // When the host ends the line there is no space to step over; without the limit the start would
  // lie past the end.
  const std::size_t tagStart = std::min(hostEnd + 1, line.size());
  std::size_t messageStart = tagStart;
  std::u16string_view tagArea = line.substr(tagStart, kMaxTagLength + 1);
  // The colon must be followed by a space, so "a:b: text" ends its tag at the second colon.
  // Without such a colon near the start there is no app field and the whole rest is the message.
  std::size_t colon = tagArea.find(u": ");
  if (colon != std::u16string_view::npos && colon < kMaxTagLength) {
    std::size_t bracket = tagArea.substr(0, colon).find(u'[');
    if (bracket != std::u16string_view::npos) {
      // In "sshd[123]: text" the bracket is at 4, the "]" at 8 and the colon at 9, so the pid is
      // units 5 to 7. Without a "]" before the colon the pid runs up to the colon.
      std::size_t close = std::min(tagArea.substr(0, colon).find(u']', bracket + 1), colon);
      record.addField(line, u"app", 0, 0, u32(tagStart), u32(tagStart + bracket), SemanticRole::Logger);
      record.addField(line, u"pid", 0, 0, u32(tagStart + bracket + 1), u32(tagStart + close),
                      SemanticRole::Process);
    } else {
      record.addField(line, u"app", 0, 0, u32(tagStart), u32(tagStart + colon), SemanticRole::Logger);
    }
    messageStart = tagStart + colon + 2;
  }
  record.addField(line, u"message", 0, 0, u32(messageStart), u32(line.size()), SemanticRole::Message);
  return true;
}

std::size_t splitWebAccessTokens(std::u16string_view line, std::span<TextSpan> tokens) {
  std::size_t count = 0;
  std::size_t pos = 0;
  while (count < tokens.size()) {
    while (pos < line.size() && line[pos] == u' ') ++pos;
    if (pos >= line.size()) break;
    std::size_t begin = pos;
    std::size_t end;
    if (line[pos] == u'"') {
      // A backslash takes the unit after it along, so \" does not close the token. A backslash at
      // the end of the line can push the index one past it, hence the limit below.
      std::size_t i = pos + 1;
      while (i < line.size() && line[i] != u'"') i += line[i] == u'\\' ? 2 : 1;
      begin = pos + 1;
      end = std::min(i, line.size());
      // May be one past the end when the closing mark is missing; the tests at the top of the loop
      // allow for that.
      pos = end + 1;
    } else if (line[pos] == u'[') {
      begin = pos + 1;
      end = findIn(line, u']', begin);
      pos = end + 1;
    } else {
      end = findIn(line, u' ', pos);
      pos = end;
    }
    tokens[count++] = {u32(begin), u32(end)};
  }
  return count;
}

bool parseWebAccessFields(FormatKind kind, std::u16string_view line, ParsedRecord& record) {
  std::array<TextSpan, kMaxWebAccessTokens> tokens;
  const std::size_t count = splitWebAccessTokens(line, tokens);
  // Checked before any field is added, so a line that is too short leaves the record as it was.
  if (count < kMinAccessTokens) return false;
  // The common format ignores a referer and user agent even if present; the other kinds name up to
  // nine tokens, the size of both arrays.
  const std::size_t used = kind == kFormatApacheCommon ? kCommonLogTokens : count;
  for (std::size_t i = 0; i < used; ++i) {
    const AccessField& field = kAccessFields[i];
    record.addField(line, field.name, 0, 0, tokens[i].begin, tokens[i].end, field.role);
    if (i == kRequestToken) addRequestParts(line, tokens[i], record);
  }
  return true;
}

bool parseMysqlGeneralFields(std::u16string_view line, ParsedRecord& record) {
  const std::size_t tab = line.find(u'\t');
  if (tab == std::u16string_view::npos) return false;
  // A tab at position 0 means the line carries no time of its own, so no empty time field is made.
  if (tab > 0) record.addField(line, u"time", 0, 0, 0, u32(tab), SemanticRole::Timestamp);
  std::size_t pos = tab + 1;
  // Continuation lines of the log have no time: two tabs, then the thread.
  while (pos < line.size() && isSpaceOrTab(line[pos])) ++pos;
  const std::size_t threadEnd = findIn(line, u' ', pos);
  record.addField(line, u"thread", 0, 0, u32(pos), u32(threadEnd), SemanticRole::Thread);
  const std::size_t commandStart = std::min(threadEnd + 1, line.size());
  const std::size_t commandEnd = findIn(line, u'\t', commandStart);
  record.addField(line, u"command", 0, 0, u32(commandStart), u32(commandEnd));
  // Only a tab after the command starts an argument; later tabs stay inside it. Without that tab
  // the command runs to the end of the line.
  if (commandEnd < line.size()) {
    record.addField(line, u"argument", 0, 0, u32(commandEnd + 1), u32(line.size()), SemanticRole::Message);
  }
  return true;
}

bool parseCriFields(std::u16string_view line, ParsedRecord& record) {
  const std::size_t first = line.find(u' ');
  if (first == std::u16string_view::npos) return false;
  const std::size_t second = line.find(u' ', first + 1);
  if (second == std::u16string_view::npos) return false;
  const std::size_t third = findIn(line, u' ', second + 1);
  record.addField(line, u"timestamp", 0, 0, 0, u32(first), SemanticRole::Timestamp);
  record.addField(line, u"stream", 0, 0, u32(first + 1), u32(second), SemanticRole::Stream);
  std::u16string_view stream = line.substr(first + 1, second - first - 1);
  // The number goes on the field just added, so this must stay ahead of the next addField.
  if (stream == u"stderr") {
    record.fields.back().number = kStderrSeverity;
    record.fields.back().hasNumber = true;
  }
  record.addField(line, u"flag", 0, 0, u32(second + 1), u32(third));
  // Only "P" marks a partial line; any other flag is noted as complete.
  record.fields.back().note = record.fields.back().value == u"P" ? u"partial" : u"complete";
  const std::size_t messageStart = std::min(third + 1, line.size());
  record.addField(line, u"message", 0, 0, u32(messageStart), u32(line.size()), SemanticRole::Message);
  return true;
}

// Stricter than parseCriFields, which needs just two spaces and does not check the date, the
// stream or the flag.
bool isCriLine(std::u16string_view line) {
  constexpr std::size_t kMinLength = 20;
  constexpr std::size_t kDateTimeSeparator = 10;
  // The length test comes first so that index 10 exists; "2024-03-01T10:00:00Z" alone is 20 units.
  if (line.size() < kMinLength || !startsWithIsoDate(line) || line[kDateTimeSeparator] != u'T') return false;
  std::size_t space = line.find(u' ');
  if (space == std::u16string_view::npos) return false;
  std::u16string_view rest = line.substr(space + 1);
  if (!rest.starts_with(u"stdout ") && !rest.starts_with(u"stderr ")) return false;
  constexpr std::size_t kStreamLength = 7;
  // The stream length counts its space, so the flag is at index 7 and its space at 8. The rest
  // therefore needs at least nine units: "stdout F " passes even with an empty message.
  return rest.size() > kStreamLength + 1 && (rest[kStreamLength] == u'F' || rest[kStreamLength] == u'P') &&
         rest[kStreamLength + 1] == u' ';
}

}  // namespace qv
