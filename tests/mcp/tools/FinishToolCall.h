#pragma once
// A tool call run to its outcome on the test thread: a pending one is polled as the window polls it,
// with `between` run before each poll (a service's pump, say).

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "mcp/outcome/ToolOutcome.h"
#include "mcp/pending/PendingTool.h"

namespace qv::test {

inline mcp::ToolOutcome finishToolCall(mcp::ToolStart start, Workspace* workspace,
                                       const std::function<void()>& between = {}) {
  if (!start.pending) return std::move(start.outcome);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (between) between();
    if (auto outcome = start.pending->poll(workspace, false)) return std::move(*outcome);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ADD_FAILURE() << "the pending tool did not finish";
  return {};
}

}  // namespace qv::test
