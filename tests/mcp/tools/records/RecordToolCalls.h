/*
 * A fixture that sends a tool call through callHandler and waits for its result, whether it comes
 * at once or from a pending tool. Tests use call() to look at refusals and answer() to get parsed
 * JSON of a success.
 */
#pragma once
// Calling the record tools as the dispatcher does and reading their answers.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/text/utf/Utf.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/pending/PendingTool.h"
#include "mcp/tools/blocks/ToolWorkspace.h"
#include "support/protocol/ParsedJson.h"

namespace qv::test {

class RecordToolCalls : public ToolWorkspace {
 protected:
  // The finished outcome, or the pending tool's, polled as the main frame does.
  mcp::ToolOutcome call(std::string_view tool, std::string_view arguments, bool withWorkspace = true) {
    // Null stands for a server without a window; the fixture's own workspace stays alive.
    Workspace* workspace = withWorkspace ? workspace_.get() : nullptr;
    mcp::ToolStart start = mcp::detail::callHandler(tool, arguments, environment_, workspace);
    if (!start.pending) return std::move(start.outcome);
    for (;;) {
      // Lateness is taken before the poll, so the tool gets one last poll that knows it is late.
      // Only if that gives nothing does the call end as busy.
      const bool late = mcp::PendingTool::Clock::now() > start.pending->deadline();
      if (auto outcome = start.pending->poll(workspace, late)) return std::move(*outcome);
      if (late) return mcp::makeToolError("busy", u"no answer");
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // EXPECT is used because ASSERT cannot return from a function with a result.
  JsonNode answer(std::string_view tool, std::string_view arguments) {
    const mcp::ToolOutcome outcome = call(tool, arguments);
    EXPECT_FALSE(outcome.isError()) << tool << " " << arguments << ": " << outcome.category << " "
                                    << toUtf8(outcome.message);
    return parsedJson(utf8ToUtf16(outcome.answer));
  }

  // Gives a bare member without braces, so callers can join further arguments to it.
  std::string sourceArgument(std::uint32_t documentId) const {
    return "\"sourceId\":\"" + toUtf8(sourceIdText(documentId)) + "\"";
  }

  static std::u16string text(const JsonNode& node, std::initializer_list<std::u16string_view> path) {
    return JsonNode::textAt(&node, path);
  }
};

}  // namespace qv::test
