/*
 * Formats rates with fewer digits as they grow, and looks state words up in a fixed table; both
 * functions are stateless.
 */
#include "app/views/state/RateText.h"

#include <cmath>

#include "core/base/Format.h"

namespace qv::app {

std::u16string rateText(double rate, bool compact) {
  const std::u16string_view unit = compact ? u"ln/s" : u"lines/s";
  // Written negated so that NaN, too, becomes 0.
  if (!(rate > 0)) rate = 0;
  if (rate < 10) {
    // Rounding comes before the whole-number test: 9.97 gives 100 tenths and reads 10, not 10.0.
    const double tenths = std::round(rate * 10);
    if (std::fmod(tenths, 10) != 0) return format(u"{:.1f} {}", tenths / 10, unit);
    return format(u"{:.0f} {}", tenths / 10, unit);
  }
  if (rate < 10000) {
    const auto n = static_cast<std::uint64_t>(std::llround(rate));
    if (n < 1000) return format(u"{} {}", n, unit);
    return format(u"{},{:03} {}", n / 1000, n % 1000, unit);
  }
  if (rate < 999500) return format(u"{:.1f}K {}", rate / 1000, unit);
  return format(u"{:.2f}M {}", rate / 1000000, unit);
}

std::u16string liveStateText(int state) {
  static constexpr const char16_t* kWords[] = {u"OPENING", u"LOADING HISTORY", u"LIVE",          u"STOPPED",
                                               u"HISTORY", u"RECONNECTING",    u"ACCESS DENIED", u"ERROR"};
  // The bound matches the eight words of the table.
  if (state < 0 || state > 7) return {};
  return kWords[state];
}

}  // namespace qv::app
