/*
 * Works out from the spelling of a text which log it names, and builds the titles and tree
 * positions shown for logs. Nothing here touches the disk: a path is recognised by its suffix or a
 * leading slash, and the remaining texts become channel names.
 */
#include "eventlog/history/EventSourceNames.h"

#include <array>

#include "core/text/display/DisplayText.h"
#include "core/text/find/CaseText.h"

namespace qv {

EventLogSource eventSourceFromText(std::u16string_view text) {
  EventLogSource source;
  // An absolute path is a file or a folder of journal files whatever its name; no channel starts so.
  if (isSavedEventLogPath(text) || text.starts_with(u'/')) {
    source.kind = EventLogSourceKind::LogFile;
    source.path = std::u16string(text);
  } else {
    source.channel = std::u16string(text);
  }
  return source;
}

bool isSavedEventLogPath(std::u16string_view path) {
  constexpr std::u16string_view kSavedLogExtension = u".evtx";
  constexpr std::u16string_view kJournalFileExtension = u".journal";
  // The strict size comparison demands a name before the suffix, so ".journal" alone does not
  // count. This suffix is matched with its case, unlike ".evtx" below: "A.EVTX" passes,
  // "a.JOURNAL" does not.
  if (path.size() > kJournalFileExtension.size() && path.ends_with(kJournalFileExtension)) return true;
  return path.size() > kSavedLogExtension.size() &&
         equalsIgnoreCase(path.substr(path.size() - kSavedLogExtension.size()), kSavedLogExtension);
}

std::u16string eventLogSourceTitle(const EventLogSource& source) {
  if (source.kind == EventLogSourceKind::LogFile)
    return u"Saved Event Log · " + std::u16string(fileNameOfPath(source.path));
  return u"systemd journal · " + source.channel;
}

std::u16string eventComputerName(const EventLogSource& source) {
  return source.computer.empty() ? u"Local Computer" : source.computer;
}

bool isClassicLog(std::u16string_view channel) {
  constexpr std::array<std::u16string_view, 5> kClassicLogs = {u"Application", u"Security", u"Setup",
                                                               u"System", u"ForwardedEvents"};
  for (std::u16string_view name : kClassicLogs)
    if (equalsIgnoreCase(channel, name)) return true;
  return false;
}

std::u16string_view channelTypeName(std::uint32_t type) {
  constexpr std::array<std::u16string_view, 4> kChannelTypes = {u"Admin", u"Operational", u"Analytic",
                                                                u"Debug"};
  // The type is unsigned, so the one comparison covers every value from 4 upwards.
  return type < kChannelTypes.size() ? kChannelTypes[type] : u"Unknown";
}

ChannelTreePath channelTreePath(std::u16string_view channel) {
  ChannelTreePath path;
  const std::size_t slash = channel.find(u'/');
  // Without text on both sides of the first slash there is nothing to group, and the whole name
  // becomes the leaf. Later slashes stay in the leaf: "a/b/c" gives group "a" and leaf "b/c".
  if (slash == std::u16string_view::npos || slash == 0 || slash + 1 == channel.size()) {
    path.leaf = std::u16string(channel);
    return path;
  }
  path.leaf = std::u16string(channel.substr(slash + 1));
  const std::u16string_view owner = channel.substr(0, slash);
  constexpr std::u16string_view kWindowsPrefix = u"Microsoft-Windows-";
  constexpr std::u16string_view kMicrosoftPrefix = u"Microsoft-";
  // The longer prefix must be tested first, since an owner that starts with it also starts with
  // "Microsoft-". The size checks keep the last group from being empty. The fixed group names are
  // written in one spelling, so owners that differ only in the prefix's case share the same
  // parents.
  if (owner.size() > kWindowsPrefix.size() && startsWithNoCase(owner, kWindowsPrefix)) {
    path.groups = {u"Microsoft", u"Windows", std::u16string(owner.substr(kWindowsPrefix.size()))};
  } else if (owner.size() > kMicrosoftPrefix.size() && startsWithNoCase(owner, kMicrosoftPrefix)) {
    path.groups = {u"Microsoft", std::u16string(owner.substr(kMicrosoftPrefix.size()))};
  } else {
    path.groups = {std::u16string(owner)};
  }
  return path;
}

}  // namespace qv
