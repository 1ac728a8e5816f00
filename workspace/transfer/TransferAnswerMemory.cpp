/*
 * Remembers for a limited time how each transfer ended, so that a repeated question gets the same
 * answer. The public paths all store through `remember`, which drops expired answers and keeps the
 * newest at the back. `answerStatus` also decides: asked about an unknown transfer, it records it
 * as not received, and that answer then stands for later lookups.
 */
#include "workspace/transfer/TransferAnswerMemory.h"

#include <algorithm>

namespace qv {

void TransferAnswerMemory::dropExpired(Clock::time_point now) {
  // An answer exactly `kLifetime` old is still kept.
  std::erase_if(answers_, [now](const TransferAnswer& answer) { return now - answer.time > kLifetime; });
}

void TransferAnswerMemory::remember(TransferAnswer answer, Clock::time_point now) {
  dropExpired(now);
  // The old answer for the same id goes before the size test, so replacing one in a full list does
  // not push out another transfer's answer.
  std::erase_if(answers_, [&](const TransferAnswer& kept) { return kept.transferId == answer.transferId; });
  if (answers_.size() >= kMaxAnswers) answers_.pop_front();
  answer.time = now;
  answer.fresh = false;
  answers_.push_back(std::move(answer));
}

void TransferAnswerMemory::rememberTaken(std::u16string_view transferId, std::u16string_view requester,
                                         std::uint32_t view, Clock::time_point now) {
  remember(TransferAnswer{std::u16string(transferId),
                          std::u16string(requester),
                          TransferAnswerState::Taken,
                          view,
                          {},
                          now,
                          false},
           now);
}

void TransferAnswerMemory::rememberRefused(std::u16string_view transferId, std::u16string_view requester,
                                           std::u16string_view reason, Clock::time_point now) {
  remember(TransferAnswer{std::u16string(transferId), std::u16string(requester), TransferAnswerState::Refused,
                          0, std::u16string(reason), now, false},
           now);
}

std::optional<TransferAnswer> TransferAnswerMemory::find(std::u16string_view transferId,
                                                         Clock::time_point now) {
  dropExpired(now);
  const auto found =
      std::find_if(answers_.begin(), answers_.end(),
                   [transferId](const TransferAnswer& answer) { return answer.transferId == transferId; });
  if (found == answers_.end()) return std::nullopt;
  return *found;
}

TransferAnswer TransferAnswerMemory::answerStatus(std::u16string_view transferId,
                                                  std::u16string_view requester, Clock::time_point now) {
  if (std::optional<TransferAnswer> known = find(transferId, now)) {
    // Another requester gets a refusal that is not stored, so the answer kept for the real
    // requester stays as it was.
    if (known->requester == requester) return *known;
    return TransferAnswer{std::u16string(transferId),
                          std::u16string(requester),
                          TransferAnswerState::Refused,
                          0,
                          u"it is the transfer of another window",
                          now,
                          false};
  }
  TransferAnswer cancelled{std::u16string(transferId),
                           std::u16string(requester),
                           TransferAnswerState::NotReceived,
                           0,
                           u"it was not received in time - nothing was moved",
                           now,
                           false};
  remember(cancelled, now);
  // Set after storing: `remember` took a copy and cleared its flag. Only this first reply is
  // fresh; asking again returns the stored answer with `fresh` false.
  cancelled.fresh = true;
  return cancelled;
}

// Only a taken transfer is ok; refused and not received both become a failed reply that carries
// the reason.
ViewTransferReply makeTransferReply(const TransferAnswer& answer) {
  ViewTransferReply reply;
  reply.ok = answer.state == TransferAnswerState::Taken;
  reply.transferId = answer.transferId;
  reply.view = answer.view;
  if (!reply.ok) reply.reason = answer.reason;
  return reply;
}

}  // namespace qv
