#include "app/entry/ForcedDpi.h"

#include <cstdlib>

namespace qv::app {

std::uint32_t forcedDpi() {
  const char* text = std::getenv("VARNEK_DPI");
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  return *end == '\0' && value >= 48 && value <= 960 ? static_cast<std::uint32_t>(value) : 0;
}

}  // namespace qv::app
