#pragma once
// What a window answered to the tabs other windows sent it, so that a repeated transfer or a question
// about one gets the first answer again, and a transfer asked about before it arrived never opens.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "workspace/transfer/ViewTransferText.h"

namespace qv {

enum class TransferAnswerState : std::int32_t { Taken = 0, Refused = 1, NotReceived = 2 };

struct TransferAnswer {
  std::u16string transferId;
  std::u16string requester;  // the instance id of the window that sent the transfer
  TransferAnswerState state = TransferAnswerState::Taken;
  std::uint32_t view = 0;
  std::u16string reason;
  std::chrono::steady_clock::time_point time;
  bool fresh = false;  // answerStatus only: the entry was made by this question
};

class TransferAnswerMemory {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::minutes kLifetime{10};
  static constexpr std::size_t kMaxAnswers = 128;

  void rememberTaken(std::u16string_view transferId, std::u16string_view requester, std::uint32_t view,
                     Clock::time_point now);
  void rememberRefused(std::u16string_view transferId, std::u16string_view requester,
                       std::u16string_view reason, Clock::time_point now);
  std::optional<TransferAnswer> find(std::u16string_view transferId, Clock::time_point now);
  // The answer to the sending window's question: what was answered, or, for a transfer that has not
  // arrived, a refusal stored now so that it stays refused when it comes.
  TransferAnswer answerStatus(std::u16string_view transferId, std::u16string_view requester,
                              Clock::time_point now);

 private:
  void remember(TransferAnswer answer, Clock::time_point now);
  void dropExpired(Clock::time_point now);

  std::deque<TransferAnswer> answers_;
};

ViewTransferReply makeTransferReply(const TransferAnswer& answer);

}  // namespace qv
