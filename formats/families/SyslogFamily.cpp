/*
 * Turns a syslog line into record fields from left to right, with two entry points that share the
 * naming of facility and severity. parseSyslogRecord walks space-separated header tokens, then
 * bracketed elements through readElement, then the message. parseRfc3164Fields relies on a
 * timestamp of fixed width and looks for a tag before the message. The position carried from step
 * to step can pass the end of a short line, so it is tested or clamped before use.
 */
#include "formats/families/SyslogFamily.h"

#include <algorithm>
#include <string>

#include "core/base/Narrow.h"
#include "formats/families/LineRecognisers.h"

namespace qv {

namespace {

// Index 4 leaves room for three digits, as in <165>.
constexpr std::size_t kMaxPriorityClose = 4;  // position of ">" at the latest
constexpr std::size_t kBsdTimestampLength = 15;
// The timestamp and the space after it; the host starts at this offset.
constexpr std::size_t kMinBsdRest = 16;
constexpr std::size_t kMaxTagLength = 64;

constexpr std::u16string_view kFacilities[] = {
    u"kern",   u"user",   u"mail",     u"daemon", u"auth",   u"syslog", u"lpr",    u"news",
    u"uucp",   u"cron",   u"authpriv", u"ftp",    u"ntp",    u"audit",  u"alert",  u"clock",
    u"local0", u"local1", u"local2",   u"local3", u"local4", u"local5", u"local6", u"local7"};
constexpr std::u16string_view kSeverities[] = {u"emerg",   u"alert",  u"crit", u"err",
                                               u"warning", u"notice", u"info", u"debug"};

struct HeaderToken {
  std::u16string_view name;
  SemanticRole role;
};
// The order is that of the tokens in the line, since the parser pairs them by position.
constexpr HeaderToken kHeaderTokens[] = {
    {u"timestamp", SemanticRole::Timestamp}, {u"host", SemanticRole::Host},  {u"app", SemanticRole::Logger},
    {u"procid", SemanticRole::Process},      {u"msgid", SemanticRole::None},
};

// Three digits reach 999, which would be facility 124, so numbers past the table give a question
// mark.
std::u16string_view syslogFacilityName(unsigned number) {
  return number < std::size(kFacilities) ? kFacilities[number] : u"?";
}

std::u16string_view syslogSeverityName(unsigned number) {
  return number < std::size(kSeverities) ? kSeverities[number] : u"?";
}

// The priority is facility times 8 plus severity: 165 gives facility 20, local4, and severity 5,
// notice. The severity field is first added over the digits in the line; then its value, type and
// number are replaced by the name and the code.
void addSyslogPriorityFields(std::u16string_view line, std::size_t begin, std::size_t end, unsigned priority,
                             ParsedRecord& record) {
  record.addField(line, u"priority", 0, 0, u32(begin), u32(end));
  record.addOwnedField(u"facility", syslogFacilityName(priority / 8));
  record.addField(line, u"severity", 0, 0, u32(begin), u32(end), SemanticRole::Severity);
  RecordField& severity = record.fields.back();
  severity.value = syslogSeverityName(priority % 8);
  severity.type = ValueType::String;
  severity.number = priority % 8;
  severity.hasNumber = true;
}

// Gives the position after the closing bracket, or 0 when no priority was read. As 0 is then also
// where the timestamp starts, the caller can use the result as its start without a further test.
std::size_t parseSyslogPriority(std::u16string_view line, ParsedRecord& record) {
  if (line.empty() || line[0] != u'<') return 0;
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

// One "[id name="value" ...]" element from `pos` (at its "["); gives the position after it.
std::size_t readElement(std::u16string_view line, std::size_t pos, ParsedRecord& record) {
  thread_local std::u16string name;
  const std::size_t idBegin = pos + 1;
  std::size_t idEnd = idBegin;
  while (idEnd < line.size() && line[idEnd] != u' ' && line[idEnd] != u']') ++idEnd;
  record.addField(line, u"sd", 0, 0, u32(idBegin), u32(idEnd));
  std::u16string_view id = line.substr(idBegin, idEnd - idBegin);
  std::size_t i = idEnd;
  while (i < line.size()) {
    while (i < line.size() && line[i] == u' ') ++i;
    if (i >= line.size()) break;
    if (line[i] == u']') return i + 1;
    const std::size_t nameBegin = i;
    while (i < line.size() && line[i] != u'=' && line[i] != u' ' && line[i] != u']') ++i;
    if (i >= line.size() || line[i] != u'=' || i + 1 >= line.size() || line[i + 1] != u'"') {
      // With no name character read, the loop would stay on the same character for ever without
      // this step.
      if (i == nameBegin) ++i;  // a stray character: step over it
      continue;
    }
    const std::size_t nameEnd = i;
    const std::size_t valueBegin = i + 2;
    // A backslash takes the next character with it, so \" does not close the value, and the
    // backslash stays in the text. One at the very end of the line carries the position past the
    // end, hence the clamp.
    std::size_t close = valueBegin;
    while (close < line.size() && line[close] != u'"') close += line[close] == u'\\' ? 2 : 1;
    close = std::min(close, line.size());
    name.assign(id);
    name += u'.';
    name += line.substr(nameBegin, nameEnd - nameBegin);
    record.addField(line, record.keep(name), u32(nameBegin), u32(nameEnd), u32(valueBegin), u32(close),
                    SemanticRole::None, 1);
    i = close + 1;
  }
  // Without a closing bracket the element takes the rest of the line, and the message that follows
  // is empty.
  return line.size();
}

}  // namespace

bool parseSyslogRecord(std::u16string_view line, ParsedRecord& record) {
  if (line.empty() || line[0] != u'<') return false;
  const std::size_t close = line.substr(0, kMaxPriorityClose + 1).find(u'>');
  // A position of at least 2 means something stands between the brackets. The checks come before
  // the first field, so a refused line adds nothing to the record.
  if (close == std::u16string_view::npos || close < 2) return false;
  unsigned priority = 0;
  for (std::size_t i = 1; i < close; ++i) {
    if (line[i] < u'0' || line[i] > u'9') return false;
    priority = priority * 10 + (line[i] - u'0');
  }
  addSyslogPriorityFields(line, 1, close, priority, record);

  std::size_t end = findOrEnd(line, u' ', close + 1);
  record.addField(line, u"version", 0, 0, u32(close + 1), u32(end));
  std::size_t pos = end + 1;
  for (const HeaderToken& token : kHeaderTokens) {
    // A line may end within its header: it still counts as parsed, but gets no message field.
    if (pos >= line.size()) return true;
    end = findOrEnd(line, u' ', pos);
    record.addField(line, token.name, 0, 0, u32(pos), u32(end), token.role);
    pos = end + 1;
  }
  if (pos >= line.size()) return true;

  if (line[pos] == u'-') {
    // The dash stands for absent structured data; the step covers it and the space after it.
    pos += 2;
  } else {
    while (pos < line.size() && line[pos] == u'[') pos = readElement(line, pos, record);
    if (pos < line.size() && line[pos] == u' ') ++pos;
  }
  pos = std::min(pos, line.size());
  record.addField(line, u"message", 0, 0, u32(pos), u32(line.size()), SemanticRole::Message);
  return true;
}

bool parseRfc3164Fields(std::u16string_view line, ParsedRecord& record) {
  // Without "Mmm dd hh:mm:ss host" the line is no record ("-- Journal begins at ..." of journalctl).
  if (!isBsdSyslogHeader(line)) return false;
  const std::size_t start = parseSyslogPriority(line, record);
  // Ensures that the timestamp range and the start of the host lie within the line.
  if (line.size() - start < kMinBsdRest) return false;
  record.addField(line, u"timestamp", 0, 0, u32(start), u32(start + kBsdTimestampLength),
                  SemanticRole::Timestamp);
  const std::size_t hostStart = start + kMinBsdRest;
  const std::size_t hostEnd = findOrEnd(line, u' ', hostStart);
  record.addField(line, u"host", 0, 0, u32(hostStart), u32(hostEnd), SemanticRole::Host);
  // substr throws for a start past the end, so a line that ends with its host needs this clamp.
  const std::size_t tagStart = std::min(hostEnd + 1, line.size());
  std::size_t messageStart = tagStart;
  std::u16string_view tagArea = line.substr(tagStart, kMaxTagLength + 1);
  // In app[12]: hi the colon is at 7 and the bracket at 3, so app is [0, 3), pid is [4, 6) and the
  // message starts at 9. If no colon and space turn up in this area, all the text after the host
  // is the message.
  std::size_t colon = tagArea.find(u": ");
  if (colon != std::u16string_view::npos && colon < kMaxTagLength) {
    std::size_t bracket = tagArea.substr(0, colon).find(u'[');
    if (bracket != std::u16string_view::npos) {
      // With the closing bracket missing, the pid runs up to the colon.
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

}  // namespace qv
