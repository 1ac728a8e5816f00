#include "eventlog/journal/JournalEventXml.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/Utf.h"
#include "core/time/TimeText.h"

namespace qv {
namespace {

// Ticks between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kJournalEpochTicks = 116'444'736'000'000'000;

void appendEscaped(std::u16string& out, std::u16string_view text) {
  for (char16_t c : text) {
    switch (c) {
      case u'&':
        out += u"&amp;";
        break;
      case u'<':
        out += u"&lt;";
        break;
      case u'>':
        out += u"&gt;";
        break;
      case u'\'':
        out += u"&apos;";
        break;
      case u'"':
        out += u"&quot;";
        break;
      default:
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
          out += format(u"&#x{:X};", static_cast<unsigned>(c));
        else
          out.push_back(c);
    }
  }
}

void appendEscaped(std::u16string& out, std::string_view utf8) {
  appendEscaped(out, std::u16string_view(utf8ToUtf16(utf8)));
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
  appendEscaped(xml, provider);
  xml += u"'/><EventID>0</EventID>";
  xml += format(u"<Level>{}</Level>", journalPriorityLevel(fieldOf(entry, "PRIORITY")));
  xml += u"<TimeCreated SystemTime='" + formatTicksIso(ticks) + u"'/>";
  xml += format(u"<EventRecordID>{}</EventRecordID>", entry.seqnum);
  const std::string_view pid = fieldOf(entry, "_PID");
  if (!pid.empty()) {
    xml += u"<Execution ProcessID='";
    appendEscaped(xml, pid);
    xml += u"'/>";
  }
  xml += u"<Channel>";
  appendEscaped(xml, channel);
  xml += u"</Channel><Computer>";
  appendEscaped(xml, fieldOf(entry, "_HOSTNAME"));
  xml += u"</Computer>";
  const std::string_view uid = fieldOf(entry, "_UID");
  if (!uid.empty()) {
    xml += u"<Security UserID='";
    appendEscaped(xml, uid);
    xml += u"'/>";
  }
  xml += u"</System><EventData>";
  for (const auto& [key, value] : entry.fields) {
    if (key == "MESSAGE") continue;
    xml += u"<Data Name='";
    appendEscaped(xml, key);
    xml += u"'>";
    appendEscaped(xml, value);
    xml += u"</Data>";
  }
  xml += u"</EventData><RenderingInfo><Message>";
  appendEscaped(xml, fieldOf(entry, "MESSAGE"));
  xml += u"</Message></RenderingInfo></Event>";
}

}  // namespace qv
