/*
 * Cuts balloon titles and texts through one helper, so both follow the same rule and differ only
 * in their limit.
 */
#include "app/alertsnotify/BalloonText.h"

namespace qv::app {
namespace {

std::u16string fitBalloon(std::u16string_view text, std::size_t units) {
  if (text.size() < units) return std::u16string(text);
  // With 64 units, 63 characters pass unchanged and 64 become 62 plus the ellipsis.
  std::size_t kept = units - 2;
  const char16_t last = text[units - 3];
  if (last >= 0xD800 && last <= 0xDBFF) kept = units - 3;
  std::u16string cut(text.substr(0, kept));
  cut += u'\u2026';
  return cut;
}

}  // namespace

std::u16string fitBalloonTitle(std::u16string_view title) {
  return fitBalloon(title, kBalloonTitleUnits);
}

std::u16string fitBalloonText(std::u16string_view text) {
  return fitBalloon(text, kBalloonTextUnits);
}

}  // namespace qv::app
