/*
 * Sends one transfer through the caller's TransferLink and turns what comes back into an outcome:
 * taken, not taken, or uncertain. sendViewTransfer repeats the send while nobody is there to
 * connect to, then hands the last answer to viewTransferFailureText. While the outcome is
 * uncertain it asks the target about the transfer, and the same function judges those answers.
 */
#include "workspace/transfer/ViewTransferExchange.h"

#include <algorithm>
#include <chrono>

namespace qv {
namespace {

constexpr std::uint64_t kTransferExpiryMs = 8'000;
constexpr std::chrono::seconds kExchangeDeadline{20};
constexpr std::uint32_t kKnownTargetConnectMs = 1'000;
constexpr std::uint32_t kQuestionConnectMs = 3'000;
constexpr std::uint32_t kRetryPauseMs = 100;
constexpr int kMaxQuestions = 2;

}  // namespace

std::uint64_t transferTickNow() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// Judges successful answers as well as errors. NotFound is the one error that leaves `uncertain`
// false, because without a connection the target cannot have the tab; after any other error it may
// have it.
ViewTransferOutcome viewTransferFailureText(const Result<std::string>& result,
                                            std::u16string_view transferId) {
  ViewTransferOutcome outcome;
  if (result) {
    auto reply = readViewTransferReply(*result);
    if (!reply) {
      outcome.uncertain = true;
      outcome.text = u"its answer could not be read";
      return outcome;
    }
    outcome.reply = *reply;
    // A reply without an id is accepted as it stands; one that names a different transfer says
    // nothing about this one.
    if (!reply->transferId.empty() && reply->transferId != transferId) {
      outcome.uncertain = true;
      outcome.text = u"it answered another transfer";
      return outcome;
    }
    outcome.taken = reply->ok;
    if (!reply->ok) outcome.text = reply->reason.empty() ? u"it did not take it" : reply->reason;
    return outcome;
  }
  switch (result.error().kind) {
    case ErrorKind::NotFound:
      outcome.text = u"it is not running";
      return outcome;
    case ErrorKind::Cancelled:
      outcome.text = u"it is closing";
      break;
    case ErrorKind::TimedOut:
      outcome.text = u"it did not answer in time";
      break;
    default:
      outcome.text = u"it could not be reached";
      break;
  }
  outcome.uncertain = true;
  return outcome;
}

ViewTransferOutcome sendViewTransfer(ViewTransferDescriptor transfer, std::uint32_t targetProcess,
                                     std::uint32_t timeoutMs, const TransferLink& link) {
  const auto deadline = link.now() + kExchangeDeadline;
  // With a known process a short connect wait is enough, since the loop below tries again. With an
  // unknown one there is a single attempt, so it gets the whole timeout.
  const std::uint32_t connectMs = targetProcess != 0 ? kKnownTargetConnectMs : timeoutMs;
  Result<std::string> answer = Error{ErrorKind::NotFound, 0, "ipc: connect"};
  for (;;) {
    // The expiry is set anew for each attempt, so time spent retrying does not use it up: a send
    // at tick 50,000 carries 58,000.
    transfer.expires = link.tickNow() + kTransferExpiryMs;
    answer = link.send(false, writeViewTransfer(transfer), connectMs);
    // Only NotFound is retried. After another failure the transfer may have arrived, and that is
    // left to the question.
    if (answer || answer.error().kind != ErrorKind::NotFound || targetProcess == 0 || !link.alive() ||
        link.now() >= deadline || !link.targetRunning())
      break;
    link.sleep(kRetryPauseMs);
  }
  ViewTransferOutcome outcome = viewTransferFailureText(answer, transfer.transferId);
  const std::string question = writeTransferStatusQuestion(transfer.transferId);
  for (int asked = 0; asked < kMaxQuestions && outcome.uncertain && link.alive(); ++asked) {
    Result<std::string> status = link.send(true, question, std::min(timeoutMs, kQuestionConnectMs));
    // The earlier uncertain outcome stays. Judging this error would turn it into a certain "not
    // running", although the target may have taken the tab before it went.
    if (!status && status.error().kind == ErrorKind::NotFound) break;
    ViewTransferOutcome settled = viewTransferFailureText(status, transfer.transferId);
    if (settled.uncertain) continue;
    settled.settledByStatus = true;
    outcome = std::move(settled);
  }
  return outcome;
}

}  // namespace qv
