/*
 * Turns runtime state values into fixed names, with a fallback for values outside each table.
 */
#include "alerts/engine/AlertRuntimeStatus.h"

#include <array>

namespace qv {

std::u16string_view alertRuntimeStateName(AlertRuntimeState state) {
  // Indexed by the enum's value, so the order must follow AlertRuntimeState: watching is 2 and
  // finds the third name.
  static constexpr std::array<std::u16string_view, 6> kNames = {
      u"disabled", u"notEvaluated", u"watching", u"waitingForFile", u"collecting", u"dormant"};
  const auto index = static_cast<std::size_t>(state);
  return index < kNames.size() ? kNames[index] : std::u16string_view(u"disabled");
}

std::u16string_view watchedFileStateName(std::uint8_t state) {
  static constexpr std::array<std::u16string_view, 3> kNames = {u"ok", u"missing", u"accessLost"};
  return state < kNames.size() ? kNames[state] : std::u16string_view(u"unavailable");
}

}  // namespace qv
