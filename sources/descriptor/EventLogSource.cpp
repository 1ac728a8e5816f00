/*
 * Turns event-log URIs into EventLogSource values and back, and answers questions about such
 * values. Parsing picks the form by its prefix, checks the path or the computer and channel, and
 * records the origin last. The ways of naming this computer collapse into an empty computer field,
 * and the reach, approval and comparison functions build on that. Channel names pass through a
 * percent codec whose two halves must stay in step, while log paths are written and read as they
 * are.
 */
#include "sources/descriptor/EventLogSource.h"

#include <unicode/uchar.h>

#include <string>

#include "core/text/display/DisplayText.h"
#include "core/text/find/CaseText.h"
#include "core/text/find/CharClass.h"
#include "core/text/utf/Utf.h"

namespace qv {

namespace {

constexpr std::u16string_view kEvtxPrefix = u"evtx://";
constexpr std::u16string_view kEventLogPrefix = u"eventlog://";
constexpr std::u16string_view kMicrosoftWindowsPrefix = u"Microsoft-Windows-";
constexpr std::size_t kMaxPathUnits = 32'768;
constexpr std::size_t kMaxNameUnits = 255;
constexpr char16_t kHexUpper[] = u"0123456789ABCDEF";

// Also catches NUL, which would end the path early in a C file call.
bool hasControlUnit(std::u16string_view text) {
  for (char16_t c : text) {
    if (c < 0x20) return true;
  }
  return false;
}

// On Linux an absolute path starts with "/" (no drive letter or network share form); "/" alone names no file.
bool isAbsolutePath(std::u16string_view path) {
  return path.size() >= 2 && path.front() == u'/';
}

bool isValidLogPath(std::u16string_view path) {
  return isAbsolutePath(path) && path.size() < kMaxPathUnits && !hasControlUnit(path);
}

// Tests one UTF-16 unit at a time, so a letter outside the BMP is refused: neither of its
// surrogates counts as alphanumeric.
bool isComputerUnit(char16_t c) {
  return c == u'-' || c == u'.' || c == u'_' || u_isalnum(c);
}

bool isValidComputer(std::u16string_view computer) {
  if (computer.empty() || computer.size() > kMaxNameUnits) return false;
  for (char16_t c : computer) {
    if (!isComputerUnit(c)) return false;
  }
  return true;
}

// Just these three spellings count as local. Any other name, even this machine's own host name, is
// kept and treated as remote.
bool isThisComputer(std::u16string_view computer) {
  return computer == u"." || equalsIgnoreCase(computer, u"local") || equalsIgnoreCase(computer, u"localhost");
}

bool isForbiddenChannelUnit(char16_t c) {
  return c < 0x20 || c == 0x7F || std::u16string_view(u"\"*<>?\\|").find(c) != std::u16string_view::npos;
}

void appendEscapedByte(std::u16string& out, std::uint8_t byte) {
  out.push_back(u'%');
  out.push_back(kHexUpper[byte >> 4]);
  out.push_back(kHexUpper[byte & 0xF]);
}

// A lone surrogate goes through as the three-byte form of its own value, which the decoder takes back.
void appendPercentEncoded(std::u16string& out, char32_t cp) {
  std::string bytes;
  appendCodePointUtf8(bytes, cp);
  for (char byte : bytes) appendEscapedByte(out, static_cast<std::uint8_t>(byte));
}

// Strict UTF-8: the right number of continuation bytes and code points up to U+10FFFF. Overlong forms
// and encoded surrogates are taken as they decode, because the encoder writes a lone surrogate that way.
bool decodeUtf8Into(std::u16string& out, const std::u16string& bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const char16_t lead = bytes[i];
    std::size_t extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      cp = lead & 0x07;
    } else {
      return false;
    }
    // A sequence cut short fails here: for E2 82 at the start, extra is 2 and 0 + 2 >= 2. This
    // check also keeps the loop below inside the string.
    if (i + extra >= bytes.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const char16_t next = bytes[i + k];
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    // A four-byte form can exceed Unicode: F4 90 80 80 decodes to 0x110000 and is refused.
    if (cp > 0x10FFFF) return false;
    if (cp > 0xFFFF) {
      // Splits into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give
      // D83D and whose lower ten bits 0x200 give DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += extra + 1;
  }
  return true;
}

std::optional<EventLogSource> parseLogFile(std::u16string_view path) {
  if (!isValidLogPath(path)) return std::nullopt;
  EventLogSource source;
  source.kind = EventLogSourceKind::LogFile;
  source.path = std::u16string(path);
  return source;
}

// The first slash ends the computer, so the channel may hold slashes of its own:
// "local/Setup/Operational" gives the channel "Setup/Operational".
std::optional<EventLogSource> parseChannel(std::u16string_view rest) {
  const std::size_t slash = rest.find(u'/');
  if (slash == std::u16string_view::npos || slash == 0) return std::nullopt;
  const std::u16string_view computer = rest.substr(0, slash);
  if (!isValidComputer(computer)) return std::nullopt;
  auto channel = percentDecodeChannel(rest.substr(slash + 1));
  // The name is checked after decoding, so an escape cannot bring in a forbidden unit: "%2A"
  // becomes "*" and is refused.
  if (!channel || !isValidChannelName(*channel)) return std::nullopt;
  EventLogSource source;
  source.kind = EventLogSourceKind::Channel;
  if (!isThisComputer(computer)) source.computer = std::u16string(computer);
  source.channel = std::move(*channel);
  return source;
}

}  // namespace

// Length is counted in UTF-16 units. The empty test must come first, because front() and back()
// need at least one unit.
bool isValidChannelName(std::u16string_view channel) {
  if (channel.empty() || channel.size() > kMaxNameUnits) return false;
  for (char16_t c : channel) {
    if (isForbiddenChannelUnit(c)) return false;
  }
  return !u_isspace(channel.front()) && !u_isspace(channel.back());
}

// "%" itself is escaped, so a name that already contains "%20" comes back unchanged. "é" becomes
// "%C3%A9", and "/" stays plain. Forbidden units are not checked here.
std::u16string percentEncodeChannel(std::u16string_view channel) {
  std::u16string out;
  out.reserve(channel.size());
  for (std::size_t i = 0; i < channel.size(); ++i) {
    const char16_t c = channel[i];
    if (c == u' ' || c == u'#' || c == u'%' || c == u'?') {
      appendEscapedByte(out, static_cast<std::uint8_t>(c));
    } else if (c < 0x80) {
      out.push_back(c);
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < channel.size() && channel[i + 1] >= 0xDC00 &&
               channel[i + 1] <= 0xDFFF) {
      appendPercentEncoded(out,
                           0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (channel[i + 1] - 0xDC00));
      // The pair was written as one code point, so its low half must be skipped or it would be
      // encoded a second time.
      ++i;
    } else {
      appendPercentEncoded(out, c);
    }
  }
  return out;
}

// Escapes are gathered until a plain unit or the end, because one character may span several.
// "%C3%A9" gives "é", but "%C3x%A9" fails, as C3 is decoded alone when "x" arrives. Unescaped
// units above U+007F are accepted as they stand.
std::optional<std::u16string> percentDecodeChannel(std::u16string_view text) {
  std::u16string out;
  std::u16string pending;  // escaped bytes, one byte per unit, read as UTF-8 before the next plain unit
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c != u'%') {
      if (!pending.empty() && !decodeUtf8Into(out, pending)) return std::nullopt;
      pending.clear();
      out.push_back(c);
      continue;
    }
    // Both digits must be present: in "%4" i + 2 is 2 and the size is 2, so it fails.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexDigitValue(text[i + 1]);
    const int low = hexDigitValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    pending.push_back(static_cast<char16_t>(high * 16 + low));
    i += 2;
  }
  if (!pending.empty() && !decodeUtf8Into(out, pending)) return std::nullopt;
  return out;
}

std::optional<EventLogSource> parseEventLogSourceText(std::u16string_view text, SourceOrigin origin) {
  std::optional<EventLogSource> source;
  if (startsWithNoCase(text, kEvtxPrefix)) {
    source = parseLogFile(text.substr(kEvtxPrefix.size()));
  } else if (startsWithNoCase(text, kEventLogPrefix)) {
    source = parseChannel(text.substr(kEventLogPrefix.size()));
  }
  if (source) source->origin = origin;
  return source;
}

std::u16string eventLogSourceUri(const EventLogSource& source) {
  if (source.kind == EventLogSourceKind::LogFile) return std::u16string(kEvtxPrefix) + source.path;
  std::u16string uri(kEventLogPrefix);
  uri += source.computer.empty() ? std::u16string(u"local") : source.computer;
  uri += u'/';
  uri += percentEncodeChannel(source.channel);
  return uri;
}

bool isEventLogUri(std::u16string_view text) {
  return startsWithNoCase(text, kEventLogPrefix) || startsWithNoCase(text, kEvtxPrefix);
}

std::u16string eventChannelDisplayName(const EventLogSource& source) {
  if (source.kind == EventLogSourceKind::LogFile) return std::u16string(fileNameOfPath(source.path));
  // The strict size test keeps a channel named exactly like the prefix from ending up with an
  // empty display name.
  if (source.channel.size() > kMicrosoftWindowsPrefix.size() &&
      startsWithNoCase(source.channel, kMicrosoftWindowsPrefix)) {
    return source.channel.substr(kMicrosoftWindowsPrefix.size());
  }
  return source.channel;
}

// An empty computer and a literal "local" compare as different, so both sources should carry the
// form that parsing gives.
bool sameEventLogSource(const EventLogSource& a, const EventLogSource& b) {
  // toLowerCopy folds A to Z and maps every other unit through its simple lower case. Paths are Linux
  // paths, where a.evtx and A.evtx are two files.
  return a.kind == b.kind && toLowerCopy(a.computer) == toLowerCopy(b.computer) &&
         toLowerCopy(a.channel) == toLowerCopy(b.channel) && a.path == b.path;
}

EventLogReach eventLogReach(const EventLogSource& source) {
  if (source.kind == EventLogSourceKind::LogFile) return EventLogReach::LogFile;
  return source.computer.empty() ? EventLogReach::LocalChannel : EventLogReach::RemoteChannel;
}

// Depends on the recorded origin, which defaults to User; a caller that parses text from an
// outside client must pass OutsideClient.
bool eventLogSourceNeedsApproval(const EventLogSource& source) {
  return source.origin == SourceOrigin::OutsideClient && eventLogReach(source) != EventLogReach::LocalChannel;
}

}  // namespace qv
