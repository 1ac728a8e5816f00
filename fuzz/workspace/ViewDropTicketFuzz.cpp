// Reads arbitrary text as the drop ticket a window answers when a tab is dropped on it; what it
// accepts must read back the same after it is written again.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/text/utf/Utf.h"
#include "workspace/drag/ViewDropTicket.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = qv::utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto ticket = qv::parseViewDropTicket(text);
  if (!ticket) {
    require(!ticket.problem().empty());
    return 0;
  }
  require(ticket->window >= 1 && ticket->window <= 1000);
  const auto again = qv::parseViewDropTicket(qv::formatViewDropTicket(*ticket));
  require(again && again->ticket == ticket->ticket && again->instance == ticket->instance &&
          again->primary == ticket->primary && again->window == ticket->window);
  return 0;
}
