/*
 * Writes and reads the four fields of a drop ticket. The writer checks nothing; the reader takes
 * the text through a length limit, the line grammar and the exact set of keys before it looks at
 * the values.
 */
#include "workspace/drag/ViewDropTicket.h"

#include <array>

#include "core/base/Format.h"
#include "workspace/drag/TicketLines.h"

namespace qv {
namespace {

constexpr std::u16string_view kDropHeader = u"Varnek.viewdrop 1";
constexpr std::uint64_t kMaxWindowNumber = 1000;

Refusal refuseDrop(std::u16string_view why) {
  return Refusal{std::u16string(why)};
}

}  // namespace

std::u16string formatViewDropTicket(const ViewDropTicket& ticket) {
  // With 32-character ids and window 1000 this comes to 18 + 40 + 42 + 10 + 12 = 122 characters,
  // far below the reader's limit.
  return format(u"{}\nticket {}\ninstance {}\nprimary {}\nwindow {}\n", kDropHeader, ticket.ticket,
                ticket.instance, std::u16string_view(ticket.primary ? u"1" : u"0"), ticket.window);
}

Checked<ViewDropTicket> parseViewDropTicket(std::u16string_view text) {
  if (text.size() > kMaxViewDropChars) return refuseDrop(u"too long");
  TicketLines lines = parseTicketLines(kDropHeader, text);
  if (!lines.error.empty()) return refuseDrop(lines.error);
  constexpr std::array<std::u16string_view, 4> kKeys = {u"ticket", u"instance", u"primary", u"window"};
  const auto values = exactTicketValues(lines, kKeys);
  if (!values) return refuseDrop(u"ticket, instance, primary and window are required");
  const auto window = ticketNumber((*values)[3], kMaxWindowNumber);
  // The primary field must be exactly 0 or 1, so "true" is refused instead of being read as false.
  if (!isTicketId((*values)[0]) || !isTicketId((*values)[1]) ||
      ((*values)[2] != u"0" && (*values)[2] != u"1") || !window)
    return refuseDrop(u"a bad ticket, instance, primary or window");
  ViewDropTicket ticket;
  ticket.ticket = (*values)[0];
  ticket.instance = (*values)[1];
  ticket.primary = (*values)[2] == u"1";
  ticket.window = static_cast<std::uint32_t>(*window);
  return ticket;
}

}  // namespace qv
