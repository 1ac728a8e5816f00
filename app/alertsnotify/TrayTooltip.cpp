/*
 * Builds the icon's tooltip in up to three lines: the name, the monitoring state, and the most
 * pressing news. One item of news is shown, chosen in the order unread alerts, new incidents,
 * active rules.
 */
#include "app/alertsnotify/TrayTooltip.h"

#include "core/base/Format.h"

namespace qv::app {
namespace {

constexpr std::size_t kTrayTooltipMax = 127;

const char16_t* trayPlural(std::uint64_t count) {
  return count == 1 ? u"" : u"s";
}

}  // namespace

std::optional<std::size_t> highestNonZero(const std::array<std::uint64_t, 4>& counters) {
  // Counts down from the last index and tests before the decrement, so the unsigned index never
  // wraps inside the loop: {3, 0, 2, 0} gives 2.
  for (std::size_t index = counters.size(); index-- > 0;)
    if (counters[index] != 0) return index;
  return std::nullopt;
}

std::u16string trayTooltipText(const TrayTooltipInfo& info) {
  std::u16string text = u"Varnek";
  text += info.paused
              ? std::u16string(u"\nMonitoring paused")
              : format(u"\nMonitoring {} file{}", info.monitoredFiles, trayPlural(info.monitoredFiles));
  const std::u16string severity =
      info.highestSeverity.empty() ? std::u16string() : u" (highest: " + info.highestSeverity + u")";
  // With 3 unread alerts and 1 incident only "3 unread alerts" appears; the severity goes with
  // alerts or incidents, not with rules.
  if (info.unreadAlerts > 0)
    text += format(u"\n{} unread alert{}{}", info.unreadAlerts, trayPlural(info.unreadAlerts), severity);
  else if (info.incidents > 0)
    text += format(u"\n{} new incident{}{}", info.incidents, trayPlural(info.incidents), severity);
  else if (info.activeRules > 0)
    text += format(u"\n{} alert rule{} active", info.activeRules, trayPlural(info.activeRules));
  // The notification area holds fewer than 128 units: a longer tip keeps 126 (125 where the 126th would
  // split a surrogate pair) and ends in an ellipsis.
  if (text.size() > kTrayTooltipMax) {
    std::size_t keep = kTrayTooltipMax - 1;
    // Index 125 holds the 126th unit.
    if (text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) --keep;
    text.resize(keep);
    text += u'\u2026';
  }
  return text;
}

}  // namespace qv::app
