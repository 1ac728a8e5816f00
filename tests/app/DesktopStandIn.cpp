// No window test starts the desktop's programs: what the windows hand to the desktop is taken and
// forgotten, unless a test puts its own opener in place (or the real one, to see xdg-open's answers).

#include <string>
#include <string_view>

#include "os/integration/ShellOpen.h"

namespace {

struct DesktopStandIn {
  DesktopStandIn() {
    qv::setShellOpener([](std::u16string_view) { return qv::Checked<void>(); });
  }
} const kDesktopStandIn;

}  // namespace
