#pragma once
// The sending side of a tab moving to another window: send the transfer, retry while the target's
// socket is not there yet, and when the answer is lost ask what became of the transfer, so that the tab
// closes here only when the target took it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/base/Result.h"
#include "workspace/transfer/ViewTransferText.h"

namespace qv {

struct ViewTransferOutcome {
  bool taken = false;
  bool uncertain = false;        // the target may have the tab
  bool settledByStatus = false;  // a question about the transfer decided it
  ViewTransferReply reply;
  std::u16string text;  // the reason in words when not taken
};

// The outcome of one answer, or of the error of one failed exchange.
ViewTransferOutcome viewTransferFailureText(const Result<std::string>& result,
                                            std::u16string_view transferId);

struct TransferLink {
  // Sends the transfer (question false) or the question (true) and gives the answer's text.
  std::function<Result<std::string>(bool question, const std::string& payload,
                                    std::uint32_t connectTimeoutMs)>
      send;
  std::function<bool()> alive;             // the sending window still exists
  std::function<bool()> targetRunning;     // the target's process runs (asked only when its id is known)
  std::function<std::uint64_t()> tickNow;  // milliseconds since the system started
  std::function<void(std::uint32_t ms)> sleep;
  std::function<std::chrono::steady_clock::time_point()> now = [] {
    return std::chrono::steady_clock::now();
  };
};

// Milliseconds of the clock both windows of a machine share, which a transfer's expiry is set in.
std::uint64_t transferTickNow();

// Blocks; `targetProcess` 0 when the target's process is not known.
ViewTransferOutcome sendViewTransfer(ViewTransferDescriptor transfer, std::uint32_t targetProcess,
                                     std::uint32_t timeoutMs, const TransferLink& link);

}  // namespace qv
