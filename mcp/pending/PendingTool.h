#pragma once
// A tool call whose answer needs background work: the window polls it on its own thread until it has
// an outcome or its deadline passes.

#include <chrono>
#include <cstdint>
#include <optional>

#include "mcp/outcome/ToolOutcome.h"

namespace qv {
class Workspace;
}

namespace qv::mcp {

class PendingTool {
 public:
  using Clock = std::chrono::steady_clock;

  explicit PendingTool(std::uint32_t budgetMs);
  virtual ~PendingTool();

  // The outcome once the work is done, else nothing. With `deadlinePassed` a tool may answer with what
  // it has.
  virtual std::optional<ToolOutcome> poll(Workspace* workspace, bool deadlinePassed) = 0;
  // Asks the background work to stop; every pending tool has work that can be told to stop.
  virtual void cancel() = 0;

  Clock::time_point deadline() const { return deadline_; }

 private:
  Clock::time_point deadline_;
};

}  // namespace qv::mcp
