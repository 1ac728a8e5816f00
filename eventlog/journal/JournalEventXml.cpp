#include "eventlog/journal/JournalEventXml.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"

namespace qv {
namespace {

// Ticks between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kJournalEpochTicks = 116'444'736'000'000'000;

// Bounds of an entry's XML, so that a field of megabytes (a core dump, a program's whole output as one
// message) is clipped there and the entry still reads within kMaxEventXmlUnits, not lost: a System value,
// one event data value (as sd-journal's data threshold), all event data, and the message.
constexpr std::size_t kJournalSystemValueUnits = 4'096;
constexpr std::size_t kJournalDataValueUnits = 65'536;
constexpr std::size_t kJournalDataUnits = 524'288;
constexpr std::size_t kJournalMessageUnits = 131'072;

// What one character is written as in the XML.
std::u16string_view escapedForm(char16_t c, char16_t (&numeric)[8]) {
  switch (c) {
    case u'&':
      return u"&amp;";
    case u'<':
      return u"&lt;";
    case u'>':
      return u"&gt;";
    case u'\'':
      return u"&apos;";
    case u'"':
      return u"&quot;";
    default:
      break;
  }
  if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') {
    constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::size_t n = 0;
    numeric[n++] = u'&';
    numeric[n++] = u'#';
    numeric[n++] = u'x';
    if (c >= 0x10) numeric[n++] = kHex[c >> 4];
    numeric[n++] = kHex[c & 0xF];
    numeric[n++] = u';';
    return {numeric, n};
  }
  numeric[0] = c;
  return {numeric, 1};
}

// Appends the escaped text, at most `maxUnits` of it: a character whose escape would pass the bound, and
// what follows it, is left out, and a surrogate pair is never cut.
void appendEscaped(std::u16string& out, std::u16string_view text, std::size_t maxUnits) {
  std::size_t written = 0;
  char16_t numeric[8];
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool pair =
        c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    const std::u16string_view form = escapedForm(c, numeric);
    if (written + form.size() + (pair ? 1 : 0) > maxUnits) return;
    out += form;
    written += form.size();
    if (pair) {
      out.push_back(text[++i]);
      ++written;
    }
  }
}

void appendEscaped(std::u16string& out, std::u16string_view text) {
  appendEscaped(out, text, text.size() * 6);
}

// A value of the journal, escaped and clipped to `maxUnits`. Each byte gives at most one UTF-16 unit,
// so bytes past the bound never reach the conversion; the cut steps back to a character's first byte.
void appendEscaped(std::u16string& out, std::string_view utf8, std::size_t maxUnits) {
  std::size_t cut = std::min(utf8.size(), maxUnits);
  if (cut < utf8.size()) {
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
  }
  appendEscaped(out, std::u16string_view(utf8ToUtf16(utf8.substr(0, cut))), maxUnits);
}

std::string_view fieldOf(const JournalEntry& entry, std::string_view name) {
  for (const auto& [key, value] : entry.fields) {
    if (key == name) return value;
  }
  return {};
}

}  // namespace

std::uint8_t journalPriorityLevel(std::string_view priority) {
  if (priority.size() != 1 || priority[0] < '0' || priority[0] > '7') return 4;
  switch (priority[0]) {
    case '0':
    case '1':
    case '2':
      return 1;
    case '3':
      return 2;
    case '4':
      return 3;
    case '7':
      return 5;
    default:
      return 4;
  }
}

std::uint64_t journalCursorSeqnum(std::string_view cursor) {
  std::size_t pos = cursor.starts_with("i=") ? 0 : cursor.find(";i=");
  if (pos == std::string_view::npos) return 0;
  pos += cursor[pos] == ';' ? 3 : 2;
  std::uint64_t value = 0;
  std::size_t digits = 0;
  for (; pos < cursor.size() && cursor[pos] != ';' && digits < 16; ++pos, ++digits) {
    const char c = cursor[pos];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) return 0;
    value = value * 16 + static_cast<std::uint64_t>(digit);
  }
  return value;
}

void journalEntryXml(const JournalEntry& entry, std::u16string_view channel, std::u16string& xml) {
  xml.clear();
  std::string_view provider = fieldOf(entry, "SYSLOG_IDENTIFIER");
  if (provider.empty()) provider = fieldOf(entry, "_SYSTEMD_UNIT");
  if (provider.empty()) provider = fieldOf(entry, "_COMM");
  const std::int64_t ticks =
      kJournalEpochTicks +
      static_cast<std::int64_t>(std::min<std::uint64_t>(entry.realtimeUsec, INT64_MAX / 20) * 10);
  xml += u"<Event><System><Provider Name='";
  appendEscaped(xml, provider, kJournalSystemValueUnits);
  xml += u"'/><EventID>0</EventID>";
  xml += format(u"<Level>{}</Level>", journalPriorityLevel(fieldOf(entry, "PRIORITY")));
  xml += u"<TimeCreated SystemTime='" + formatTicksIso(ticks) + u"'/>";
  xml += format(u"<EventRecordID>{}</EventRecordID>", entry.seqnum);
  const std::string_view pid = fieldOf(entry, "_PID");
  if (!pid.empty()) {
    xml += u"<Execution ProcessID='";
    appendEscaped(xml, pid, kJournalSystemValueUnits);
    xml += u"'/>";
  }
  xml += u"<Channel>";
  appendEscaped(xml, channel);
  xml += u"</Channel><Computer>";
  appendEscaped(xml, fieldOf(entry, "_HOSTNAME"), kJournalSystemValueUnits);
  xml += u"</Computer>";
  const std::string_view uid = fieldOf(entry, "_UID");
  if (!uid.empty()) {
    xml += u"<Security UserID='";
    appendEscaped(xml, uid, kJournalSystemValueUnits);
    xml += u"'/>";
  }
  xml += u"</System><EventData>";
  const std::size_t dataStart = xml.size();
  for (const auto& [key, value] : entry.fields) {
    if (key == "MESSAGE") continue;
    // Field names are short (the journal allows 64 bytes); the data of all fields shares one bound.
    const std::size_t used = xml.size() - dataStart;
    if (used + key.size() * 6 + 32 >= kJournalDataUnits) break;
    xml += u"<Data Name='";
    appendEscaped(xml, key, kJournalSystemValueUnits);
    xml += u"'>";
    const std::size_t left = kJournalDataUnits - (xml.size() - dataStart) - 7;
    appendEscaped(xml, value, std::min(kJournalDataValueUnits, left));
    xml += u"</Data>";
  }
  xml += u"</EventData><RenderingInfo><Message>";
  appendEscaped(xml, fieldOf(entry, "MESSAGE"), kJournalMessageUnits);
  xml += u"</Message></RenderingInfo></Event>";
}

}  // namespace qv
