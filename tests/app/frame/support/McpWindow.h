#pragma once
// A main window that answers tool calls on its request socket, in a private run folder, and a call sent
// to it as the relay sends one.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "app/frame/CMainFrame.h"
#include "app/frame/support/ShownFrame.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "ipc/pipe/PipeClient.h"
#include "mcp/answer/WindowAnswer.h"
#include "support/files/TempFolder.h"
#include "support/window/QtWaitFor.h"

namespace qv::test {

struct McpWindow {
  explicit McpWindow(std::u16string name)
      : prepared(prepareFolders(folder)),
        coordinator(std::move(name), Result<std::u16string>(folder.wide("run"))) {}
  static bool prepareFolders(TempFolder& folder) {
    std::filesystem::create_directories(folder.path("data"));
    std::filesystem::create_directories(folder.path("run"));
    return ::chmod(folder.path("run").c_str(), 0700) == 0;
  }
  bool start() {
    if (!prepared || coordinator.elect({}, 1000) != ElectionResult::Primary) return false;
    request.coordinator = &coordinator;
    frame = makeShownFrame(request, folder);
    return frame != nullptr;
  }
  TempFolder folder;
  bool prepared;
  InstanceCoordinator coordinator;
  app::WindowStartRequest request;  // the window keeps it for its whole life
  std::unique_ptr<app::CMainFrame> frame;
};

// Sends one tool call as the relay does and keeps the window's event loop running until it is answered.
inline mcp::ToolOutcome callOverSocket(const InstanceCoordinator& coordinator, std::u16string shortId,
                                       std::string arguments = {}) {
  IpcCommand query;
  query.kind = IpcKind::ToolCall;
  query.queryName = std::move(shortId);
  query.queryArguments = std::move(arguments);
  auto reply =
      std::async(std::launch::async, [&] { return sendIpcQuery(coordinator.pipeName(), query, 15'000); });
  EXPECT_TRUE(waitForQtCondition(
      [&] { return reply.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }));
  auto text = reply.get();
  EXPECT_TRUE(text);
  return text ? mcp::parseWindowAnswer(*text) : mcp::ToolOutcome{};
}

// The text at a path of members in a JSON answer; "(not JSON)" when it does not parse.
inline std::u16string memberAt(const std::string& json, std::initializer_list<std::u16string_view> path) {
  const JsonParseResult parsed = parseJson(utf8ToUtf16(json), kDefaultJsonLimits);
  return parsed.node ? JsonNode::textAt(&*parsed.node, path) : u"(not JSON)";
}

}  // namespace qv::test
