/*
 * Splits an event channel's name into nested groups and a log name, and decides which channels
 * appear unasked. Names are matched against the fixed prefixes and the classic list without regard
 * to case.
 */
#include "workspace/explorer/EventChannelGroups.h"

#include <array>

#include "core/text/find/CaseText.h"

namespace qv {

ChannelPlace splitChannelName(std::u16string_view name) {
  ChannelPlace place;
  const std::size_t slash = name.find(u'/');
  // A name without a slash, or whose first slash ends it ("Foo/"), stays whole as the log name and
  // gets no groups.
  if (slash == std::u16string_view::npos || slash + 1 == name.size()) {
    place.logName = std::u16string(name);
    return place;
  }
  place.logName = std::u16string(name.substr(slash + 1));
  const std::u16string_view provider = name.substr(0, slash);
  constexpr std::u16string_view kWindows = u"Microsoft-Windows-";
  constexpr std::u16string_view kMicrosoft = u"Microsoft-";
  // Tried before the shorter prefix, which would match these names too. The size test keeps the
  // last group from being empty: "Microsoft-Windows-" alone falls through to Microsoft >
  // "Windows-".
  if (provider.size() > kWindows.size() && startsWithNoCase(provider, kWindows)) {
    place.groups = {u"Microsoft", u"Windows", std::u16string(provider.substr(kWindows.size()))};
  } else if (provider.size() > kMicrosoft.size() && startsWithNoCase(provider, kMicrosoft)) {
    place.groups = {u"Microsoft", std::u16string(provider.substr(kMicrosoft.size()))};
  } else {
    place.groups = {std::u16string(provider)};
  }
  return place;
}

bool isClassicChannelName(std::u16string_view name) {
  constexpr std::array<std::u16string_view, 5> kClassic = {u"Application", u"Security", u"Setup", u"System",
                                                           u"ForwardedEvents"};
  for (const std::u16string_view classic : kClassic) {
    if (equalsIgnoreCase(name, classic)) return true;
  }
  return false;
}

bool isChannelShownByDefault(const EventChannelInfo& channel) {
  // Only types 2 and 3 stay hidden, unless the flag or the name makes the channel classic.
  return channel.classic || isClassicChannelName(channel.name) || channel.type == 0 || channel.type == 1 ||
         channel.type >= 4;
}

}  // namespace qv
