#pragma once
// What a window keeps about the tabs it moves to and takes from the other windows of its group: the
// transfers under way both ways, the answers already given, the drop tickets it issued and its own tab
// drag's id and answer.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "workspace/drag/DropTicketList.h"
#include "workspace/drag/ViewDropTicket.h"
#include "workspace/transfer/PendingTransferList.h"
#include "workspace/transfer/TransferAnswerMemory.h"
#include "workspace/transfer/ViewTransferExchange.h"

namespace qv::app {

// Finished transfers, handed from the sending tasks to the window thread.
struct TransferResults {
  std::mutex mutex;
  std::vector<std::pair<std::u16string, ViewTransferOutcome>> finished;
};

struct TabTransferState {
  std::shared_ptr<TransferResults> results = std::make_shared<TransferResults>();
  PendingTransferList pending;
  TransferAnswerMemory answers;
  DropTicketList dropTickets;
  // A tab drag of this window: its id, used once, the tab, and the place another window answered with.
  // The desktop may end the drag before the window dropped on has answered, so an answer is still taken
  // for a moment after a release over another window (until `dragAnswerBy`).
  std::u16string activeDragId;
  std::uint32_t dragView = 0;
  std::chrono::steady_clock::time_point dragAnswerBy = std::chrono::steady_clock::time_point::max();
  std::optional<ViewDropTicket> dropReply;
};

}  // namespace qv::app
