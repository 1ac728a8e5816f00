/*
 * Turns the text of an environment variable into a DPI, with 0 standing for every kind of refusal.
 */
#include "app/entry/ForcedDpi.h"

#include <cstdlib>

namespace qv::app {
namespace {

constexpr std::size_t kMaxDpiTextLength = 16;

}  // namespace

std::uint32_t parseForcedDpi(std::string_view text) {
  if (text.empty() || text.size() > kMaxDpiTextLength) return 0;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // Checked after each digit, so the value is at most 480 before the next multiplication and
    // cannot overflow.
    if (value > kMaxForcedDpi) return 0;
  }
  return value >= kMinForcedDpi ? value : 0;
}

std::uint32_t readDpiOverride() {
  const char* text = std::getenv("VARNEK_DPI");
  return text != nullptr ? parseForcedDpi(text) : 0;
}

}  // namespace qv::app
