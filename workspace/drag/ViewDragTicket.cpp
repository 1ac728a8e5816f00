/*
 * Writes a drag ticket as a header and six key lines, and reads it back. Parsing narrows from the
 * whole text to its parts: length, line grammar, set of keys, then ids, numbers, kind and caption.
 * The ticket is filled after the last check, so a refusal leaves nothing half read.
 */
#include "workspace/drag/ViewDragTicket.h"

#include <array>

#include "core/base/Format.h"
#include "workspace/drag/TicketLines.h"

namespace qv {
namespace {

constexpr std::size_t kMaxTicketChars = 4'096;
constexpr std::size_t kMaxCaption = 512;
constexpr std::u16string_view kHeader = u"Varnek.view 1";

// 1 to 20 digits, not 0, within 32 bits.
std::optional<std::uint32_t> positiveNumber(std::u16string_view text) {
  // The bound makes the cast below lossless: 4294967296 is refused instead of wrapping to 0.
  const auto value = ticketNumber(text, 0xFFFF'FFFFull);
  if (!value) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

Refusal refuse(std::u16string_view why) {
  return Refusal{std::u16string(why)};
}

}  // namespace

std::u16string formatViewDragTicket(const ViewDragTicket& ticket) {
  // Nothing is escaped: a caption with a line feed or another character below 32 makes a ticket
  // that the parser refuses.
  return format(u"{}\ngroup {}\ninstance {}\nprocess {}\nview {}\nkind {}\ncaption {}\n", kHeader,
                ticket.group, ticket.instance, ticket.process, ticket.view, viewKindName(ticket.kind),
                ticket.caption);
}

Checked<ViewDragTicket> parseViewDragTicket(std::u16string_view text) {
  if (text.size() > kMaxTicketChars) return refuse(u"too long");
  TicketLines lines = parseTicketLines(kHeader, text);
  if (!lines.error.empty()) return refuse(lines.error);
  constexpr std::array<std::u16string_view, 6> kKeys = {u"group", u"instance", u"process",
                                                        u"view",  u"kind",     u"caption"};
  // The values come in the order of kKeys, whatever the order of the lines, so index 5 is the
  // caption.
  const auto values = exactTicketValues(lines, kKeys);
  if (!values) return refuse(u"group, instance, process, view, kind and caption are required");
  if (!isTicketId((*values)[0]) || !isTicketId((*values)[1]))
    return refuse(u"an id is not a Varnek instance id");
  const auto process = positiveNumber((*values)[2]);
  const auto view = positiveNumber((*values)[3]);
  const auto kind = parseViewKind((*values)[4]);
  if (!process || !view || !kind) return refuse(u"a bad process, view or kind");
  if ((*values)[5].empty() || (*values)[5].size() > kMaxCaption)
    return refuse(u"a caption of 1 to 512 characters is required");
  ViewDragTicket ticket;
  ticket.group = (*values)[0];
  ticket.instance = (*values)[1];
  ticket.process = *process;
  ticket.view = *view;
  ticket.kind = *kind;
  ticket.caption = (*values)[5];
  return ticket;
}

}  // namespace qv
