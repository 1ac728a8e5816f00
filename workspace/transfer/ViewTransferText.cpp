/*
 * Writes and reads the three JSON texts of a tab's move: the transfer, the reply and the status
 * question. The writers append members to a UTF-16 string and convert it to UTF-8 at the end. The
 * readers share transferObject, which checks size, syntax and member names, and then take the
 * members one by one while a FieldFaults keeps the first fault. The state of the view itself is
 * left to writeViewStateJson and readViewStateJson, which depend on the descriptor's kind.
 */
#include "workspace/transfer/ViewTransferText.h"

#include <array>
#include <limits>
#include <span>

#include "core/base/Format.h"
#include "core/json/FieldFaults.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonWriter.h"
#include "core/text/utf/Utf.h"
#include "workspace/drag/TicketLines.h"
#include "workspace/viewstate/ViewStateJson.h"

namespace qv {
namespace {

// Higher than the version accepted, so that a text of version 2 is refused with the message about
// its version and not as a number out of range.
constexpr std::uint64_t kMaxTransferVersion = 1000;
constexpr std::size_t kTransferIdUnits = 32;
constexpr std::size_t kMaxTransferKindUnits = 16;
constexpr std::size_t kMaxTransferCaption = 512;
constexpr std::size_t kMaxReplyBytes = 65'536;
constexpr std::size_t kMaxReasonUnits = 1'024;
constexpr std::size_t kMaxQuestionBytes = 1'024;

constexpr std::array<std::u16string_view, 10> kTransferMembers = {
    u"version", u"transferId", u"group",  u"sourceInstance", u"sourceView",
    u"kind",    u"caption",    u"ticket", u"expires",        u"view"};
constexpr std::array<std::u16string_view, 5> kReplyMembers = {u"ok", u"transferId", u"view", u"alreadyOpen",
                                                              u"reason"};
constexpr std::array<std::u16string_view, 2> kQuestionMembers = {u"transferId", u"status"};

// On a syntax error the parser's message goes into `faults` and nothing is returned, so callers
// take the reason from there.
std::optional<JsonNode> parseTransferJson(std::string_view bytes, json::FieldFaults& faults) {
  JsonParseResult parsed = parseJson(utf8ToUtf16(bytes), kDefaultJsonLimits);
  if (!parsed.node) {
    faults.noteFirstFieldError(u"not JSON: " + parsed.error);
    return std::nullopt;
  }
  return std::move(parsed.node);
}

// The root object of a text of at most `maxBytes`, holding only the members given.
std::optional<JsonNode> transferObject(std::string_view bytes, std::size_t maxBytes,
                                       std::u16string_view tooLarge,
                                       std::span<const std::u16string_view> members,
                                       std::u16string_view context, json::FieldFaults& faults) {
  // The size is compared in UTF-8 bytes before conversion and parsing, so an oversized text costs
  // neither. A text of exactly `maxBytes` passes.
  if (bytes.size() > maxBytes) {
    faults.noteFirstFieldError(std::u16string(tooLarge));
    return std::nullopt;
  }
  std::optional<JsonNode> root = parseTransferJson(bytes, faults);
  if (!root || !faults.pass(json::checkObjectMembers(*root, members, context))) return std::nullopt;
  return root;
}

// Tabs and line breaks count as control characters here; the space, 32, does not.
bool hasControlBelowSpace(std::u16string_view text) {
  for (const char16_t c : text)
    if (c < 32) return true;
  return false;
}

// Starts with a comma, so another member must already stand in `out`. The value is quoted by
// appendQuoted but the name goes in unchanged, so it has to be a plain literal.
void appendTextMember(std::u16string& out, std::u16string_view name, std::u16string_view value) {
  out += u",\"";
  out += name;
  out += u"\":";
  json::appendQuoted(out, value);
}

}  // namespace

// The version goes first because the members after it bring their own leading comma. The kind has
// to match the state that writeViewStateJson appends, as the reader chooses how to read "view" by
// it.
std::string writeViewTransfer(const ViewTransferDescriptor& transfer) {
  std::u16string out = format(u"{{\"version\":{}", transfer.version);
  appendTextMember(out, u"transferId", transfer.transferId);
  appendTextMember(out, u"group", transfer.group);
  appendTextMember(out, u"sourceInstance", transfer.sourceInstance);
  out += format(u",\"sourceView\":{},\"kind\":", transfer.sourceView);
  json::appendQuoted(out, viewKindName(transfer.kind));
  out += u",\"caption\":";
  json::appendQuoted(out, transfer.caption);
  // An empty ticket is left out; the reader treats the member as optional and gives back an empty
  // string.
  if (!transfer.ticket.empty()) appendTextMember(out, u"ticket", transfer.ticket);
  out += format(u",\"expires\":{},\"view\":", transfer.expires);
  writeViewStateJson(out, transfer);
  out += u'}';
  return utf16ToUtf8(out);
}

// Checks go from the outside in: member names, version, the plain members, their meaning, and last
// the view's state. The first fault ends the reading with its text as the refusal.
Checked<ViewTransferDescriptor> readViewTransfer(std::string_view bytes) {
  json::FieldFaults faults;
  const std::optional<JsonNode> root = transferObject(
      bytes, kMaxViewTransferBytes, u"the transfer is too large", kTransferMembers, u"transfer", faults);
  if (!root) return Refusal{faults.first()};
  const auto version =
      faults.take(json::memberWholeNumberUpTo(*root, u"version", u"transfer", kMaxTransferVersion, 0));
  // `version` holds no value after a fault, so this test has to come before it is dereferenced. A
  // missing version reads as 0 and is refused below.
  if (faults.any()) return Refusal{faults.first()};
  if (*version != 1)
    return Refusal{format(u"transfer version {} is not known to this Varnek ({})", *version, 1)};

  ViewTransferDescriptor transfer;
  // value_or lets reading go on after a fault with an empty text in its place. The placeholder is
  // never used, because the faults are tested before any of these values is looked at.
  transfer.transferId =
      faults.take(json::requireTextMember(*root, u"transferId", u"transfer", kTransferIdUnits, true))
          .value_or(u"");
  transfer.group = faults.take(json::requireTextMember(*root, u"group", u"transfer", kTransferIdUnits, true))
                       .value_or(u"");
  transfer.sourceInstance =
      faults.take(json::requireTextMember(*root, u"sourceInstance", u"transfer", kTransferIdUnits, true))
          .value_or(u"");
  const auto sourceView = faults.take(json::memberWholeNumberUpTo(
      *root, u"sourceView", u"transfer", std::numeric_limits<std::uint32_t>::max(), 0));
  const std::u16string kind =
      faults.take(json::requireTextMember(*root, u"kind", u"transfer", kMaxTransferKindUnits, true))
          .value_or(u"");
  transfer.caption =
      faults.take(json::requireTextMember(*root, u"caption", u"transfer", kMaxTransferCaption, true))
          .value_or(u"");
  transfer.ticket =
      faults.take(json::requireTextMember(*root, u"ticket", u"transfer", kTransferIdUnits, false))
          .value_or(u"");
  const auto expires = faults.take(json::memberWholeNumberUpTo(*root, u"expires", u"transfer",
                                                               std::numeric_limits<std::uint64_t>::max(), 0));
  // This must stay ahead of the uses of *sourceView and *expires below, which are empty when their
  // member was faulty.
  if (faults.any()) return Refusal{faults.first()};
  // A missing number reads as 0, the same as a written 0, so the member's presence is asked
  // separately.
  if (JsonNode::member(*root, u"expires") == nullptr) return Refusal{u"transfer: no \"expires\""};
  // The three ids must have the form of a ticket id; the ticket is held to it only when there is
  // one.
  if (!isTicketId(transfer.transferId) || !isTicketId(transfer.group) ||
      !isTicketId(transfer.sourceInstance) || (!transfer.ticket.empty() && !isTicketId(transfer.ticket)))
    return Refusal{u"transfer: an id is not a Varnek id"};
  const std::optional<ViewKind> viewKind = parseViewKind(kind);
  // A missing source view reads as 0 and is refused here together with a written 0.
  if (!viewKind || *sourceView == 0 || hasControlBelowSpace(transfer.caption))
    return Refusal{u"transfer: a bad kind, view or caption"};
  transfer.sourceView = static_cast<std::uint32_t>(*sourceView);
  transfer.kind = *viewKind;
  transfer.expires = *expires;
  // Read last, because readViewStateJson needs the kind already set. The descriptor is moved in
  // and comes back complete, so `transfer` must not be used afterwards.
  const auto view = faults.take(json::objectMember(*root, u"view", u"transfer", true));
  if (!view || *view == nullptr) return Refusal{faults.first()};
  auto read = readViewStateJson(**view, std::move(transfer));
  if (!read) return Refusal{read.problem()};
  return std::move(*read);
}

// Leaves out a view of 0, a false alreadyOpen and an empty reason, which are the values the reader
// assumes for missing members. The transfer id is written even when empty.
std::string writeViewTransferReply(const ViewTransferReply& reply) {
  std::u16string out = reply.ok ? u"{\"ok\":true" : u"{\"ok\":false";
  appendTextMember(out, u"transferId", reply.transferId);
  if (reply.view != 0) out += format(u",\"view\":{}", reply.view);
  if (reply.alreadyOpen) out += u",\"alreadyOpen\":true";
  if (!reply.reason.empty()) appendTextMember(out, u"reason", reply.reason);
  out += u'}';
  return utf16ToUtf8(out);
}

Checked<ViewTransferReply> readViewTransferReply(std::string_view bytes) {
  json::FieldFaults faults;
  const std::optional<JsonNode> root =
      transferObject(bytes, kMaxReplyBytes, u"the reply is too large", kReplyMembers, u"reply", faults);
  if (!root) return Refusal{faults.first()};
  ViewTransferReply reply;
  reply.ok = faults.take(json::readBoolMember(*root, u"ok", u"reply", false)).value_or(false);
  reply.transferId =
      faults.take(json::requireTextMember(*root, u"transferId", u"reply", kTransferIdUnits, false))
          .value_or(u"");
  // The cast loses nothing, since the number was read with the 32-bit maximum as its limit.
  reply.view = static_cast<std::uint32_t>(
      faults
          .take(json::memberWholeNumberUpTo(*root, u"view", u"reply",
                                            std::numeric_limits<std::uint32_t>::max(), 0))
          .value_or(0));
  reply.alreadyOpen =
      faults.take(json::readBoolMember(*root, u"alreadyOpen", u"reply", false)).value_or(false);
  reply.reason =
      faults.take(json::requireTextMember(*root, u"reason", u"reply", kMaxReasonUnits, false)).value_or(u"");
  if (faults.any()) return Refusal{faults.first()};
  // Without this test a reply lacking "ok" would read as a refusal. Refusing the text makes
  // viewTransferFailureText treat the answer as uncertain, so the sender asks again.
  if (JsonNode::member(*root, u"ok") == nullptr) return Refusal{u"reply: no \"ok\""};
  // A refusal may come without id and view, for instance when the receiver could not read the
  // transfer. An acknowledgement closes the matter for the sender, so it must name both.
  if (reply.ok && (reply.view == 0 || !isTicketId(reply.transferId)))
    return Refusal{u"reply: an acknowledgement needs the transfer and the new view"};
  return reply;
}

std::string writeTransferStatusQuestion(std::u16string_view transferId) {
  std::u16string out = u"{\"transferId\":";
  json::appendQuoted(out, transferId);
  out += u'}';
  return utf16ToUtf8(out);
}

// Size, syntax, member and id faults all end in nullopt; the text of the fault is dropped.
std::optional<std::u16string> readTransferStatusQuestion(std::string_view bytes) {
  json::FieldFaults faults;
  const std::optional<JsonNode> root =
      transferObject(bytes, kMaxQuestionBytes, u"too large", kQuestionMembers, u"question", faults);
  if (!root) return std::nullopt;
  const auto id =
      faults.take(json::requireTextMember(*root, u"transferId", u"question", kTransferIdUnits, true));
  // The id's form is tested last, as it needs a value to look at.
  if (!id || faults.any() || !isTicketId(*id)) return std::nullopt;
  return *id;
}

}  // namespace qv
