#include "app/alertsnotify/TrayTooltip.h"

#include "core/base/Format.h"

namespace qv::app {
namespace {

constexpr std::size_t kTrayTooltipMax = 127;

const char16_t* trayPlural(std::uint64_t count) {
  return count == 1 ? u"" : u"s";
}

}  // namespace

std::u16string trayTooltipText(const TrayTooltipInfo& info) {
  std::u16string text = u"Varnek";
  text += info.paused
              ? std::u16string(u"\nMonitoring paused")
              : format(u"\nMonitoring {} file{}", info.monitoredFiles, trayPlural(info.monitoredFiles));
  const std::u16string severity =
      info.highestSeverity.empty() ? std::u16string() : u" (highest: " + info.highestSeverity + u")";
  if (info.unreadAlerts > 0)
    text += format(u"\n{} unread alert{}{}", info.unreadAlerts, trayPlural(info.unreadAlerts), severity);
  else if (info.incidents > 0)
    text += format(u"\n{} new incident{}{}", info.incidents, trayPlural(info.incidents), severity);
  else if (info.activeRules > 0)
    text += format(u"\n{} alert rule{} active", info.activeRules, trayPlural(info.activeRules));
  if (text.size() > kTrayTooltipMax) text.resize(kTrayTooltipMax);
  return text;
}

}  // namespace qv::app
