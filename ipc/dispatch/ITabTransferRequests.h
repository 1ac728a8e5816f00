#pragma once
// The requests of other processes about tabs moving between windows, which the tab transfer carries
// out; each answers through the command's answer.

#include "ipc/message/IpcCommand.h"

namespace qv {

class ITabTransferRequests {
 public:
  virtual ~ITabTransferRequests() = default;
  // Receiving a tab, and the question about an earlier transfer.
  virtual void receiveViewTransfer(const IpcCommand& command) = 0;
  virtual void answerTransferQuestion(const IpcCommand& command) = 0;
  // Where the window a tab of this window was dropped on wants it.
  virtual void takeViewDrop(const IpcCommand& command) = 0;
};

}  // namespace qv
