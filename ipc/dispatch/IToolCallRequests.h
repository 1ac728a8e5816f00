#pragma once
// The tool calls of AI clients, whichever transport carried them.

#include "ipc/message/IpcCommand.h"

namespace qv {

class IToolCallRequests {
 public:
  virtual ~IToolCallRequests() = default;
  // Answers through the command's answer, exactly once.
  virtual void answerIpcQuery(const IpcCommand& command) = 0;
};

}  // namespace qv
