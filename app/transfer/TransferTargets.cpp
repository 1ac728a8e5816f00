/*
 * Makes the texts that name a tab's target window and keep ampersands visible in menus.
 */
#include "app/transfer/TransferTargets.h"

#include "core/base/Format.h"

namespace qv {

std::u16string escapeMenuAmpersands(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    out += c;
    // "R&D" becomes "R&&D".
    if (c == u'&') out += c;
  }
  return out;
}

}  // namespace qv

namespace qv::app {

std::u16string transferTargetLabel(const TransferWindow& target) {
  // Either mark is enough, so number 1 without `primary` still reads as the main window.
  if (target.primary || target.number == 1) return u"the main window";
  if (target.number != 0) return format(u"Window {}", target.number);
  return u"a new window";
}

}  // namespace qv::app
