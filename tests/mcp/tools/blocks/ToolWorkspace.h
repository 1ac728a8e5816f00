#pragma once
// A workspace for tool handlers: log files written to a temporary folder, the synthetic event channel
// and an environment of one run. The test thread plays the window thread.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "eventlog/synthetic/EventChannelFactory.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "support/files/TempFolder.h"
#include "workspace/model/Workspace.h"

namespace qv::test {

class ToolWorkspace : public ::testing::Test {
 protected:
  ToolWorkspace() : first_(2, false), second_(1, false) {
    workspace_ = std::make_unique<Workspace>(Settings(), first_, second_, Workspace::Callbacks{});
    workspace_->setEventChannelFactory(openEventLogChannel);
    environment_.instanceId = u"1a2b3c4d-5e6f";
    environment_.role = u"primary";
    environment_.window = 1;
    environment_.windowAvailable = true;
    environment_.executor = &second_;
  }
  ~ToolWorkspace() override { workspace_.reset(); }

  WorkspaceOpenResult openFile(const std::string& name, std::string_view content) {
    auto opened = workspace_->openDocument(utf8ToUtf16(folder_.write(name, content)), {});
    EXPECT_TRUE(opened) << "open failed";
    if (!opened) return {};
    waitIndexed(opened->documentId);
    return *opened;
  }

  // Until the line index has read the whole file, as the window waits for line numbers.
  void waitIndexed(std::uint32_t documentId) {
    DocumentSession& session = *workspace_->findEntryById(documentId);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      (void)session.takeChanges();
      const LineIndexState index = session.lineIndexState();
      if (index.headComplete && index.tailScannedTo >= index.dataEnd) return;
      if (std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the line index did not finish";
  }

  // An event tab of the synthetic channel with its 50 events loaded and rendered.
  WorkspaceOpenResult openEvents() {
    SourceDescriptor source;
    source.kind = DocumentKind::EventLog;
    source.eventSource.channel = u"Varnek-Synthetic/history=50/rate=0/render-us=0/message-us=0";
    auto opened = workspace_->attachSource(source, {});
    EXPECT_TRUE(opened) << "event open failed";
    if (!opened) return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      EventLogSession* document = workspace_->findEntry(opened->documentId);
      document->poll();
      if (document->rows()->count() == 50 && document->rows()->pendingMessages() == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return *opened;
  }

  std::u16string sourceIdText(std::uint32_t documentId) const {
    return u"src-1a2b3c4d-" + asciiToUtf16(std::to_string(documentId));
  }

  TempFolder folder_;
  TaskExecutor first_;
  TaskExecutor second_;
  std::unique_ptr<Workspace> workspace_;
  mcp::InvestigationEnvironment environment_;
};

}  // namespace qv::test
