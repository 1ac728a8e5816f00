// Rewrites arbitrary bytes, read as the user's autostart entry, with a fixed command line and checks what
// must hold of every rewrite: the main group starts the program, the user's switch survives, and a second
// rewrite changes nothing.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "os/integration/AutostartEntry.h"
#include "os/integration/DesktopEntryText.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr std::string_view kExec = "\"/opt/varnek/varnek\" --autostart --tray";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view existing(reinterpret_cast<const char*>(data), size);
  const std::string once = qv::rewrittenAutostartText(existing, kExec);
  require(qv::desktopEntryValue(once, "Exec") == std::string(kExec));
  require(qv::rewrittenAutostartText(once, kExec) == once);
  const std::optional<std::string> hidden = qv::desktopEntryValue(existing, "Hidden");
  if (hidden && existing.find("[Desktop Entry]") != std::string_view::npos)
    require(qv::desktopEntryValue(once, "Hidden") == hidden);
  return 0;
}
