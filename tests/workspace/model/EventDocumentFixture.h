#pragma once
// A workspace whose event-log documents read the synthetic channel: the changed callback wakes the
// test, which polls the document as the main frame does and waits on conditions, never on time.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "core/tasks/TaskExecutor.h"
#include "eventlog/synthetic/EventChannelFactory.h"
#include "workspace/model/Workspace.h"

namespace qv::test {

// 50 events of history, none arriving later, messages formatted without delay.
inline constexpr std::u16string_view kQuietSyntheticChannel =
    u"Varnek-Synthetic/history=50/rate=0/render-us=0/message-us=0";

class EventDocumentFixture : public ::testing::Test {
 protected:
  EventDocumentFixture() : first_(2, false), second_(1, false) {
    Workspace::Callbacks callbacks;
    callbacks.eventDocumentChanged = [this](std::uint32_t documentId) {
      std::lock_guard lock(mutex_);
      ++changes_;
      lastChanged_ = documentId;
      changed_.notify_all();
    };
    workspace_ = std::make_unique<Workspace>(settings_, first_, second_, std::move(callbacks));
    workspace_->setEventChannelFactory(openEventLogChannel);
  }
  // The readers notify until their documents go: the workspace goes before what the callback uses.
  ~EventDocumentFixture() override { workspace_.reset(); }

  static SourceDescriptor eventSource(std::u16string_view channel = kQuietSyntheticChannel) {
    SourceDescriptor source;
    source.kind = DocumentKind::EventLog;
    source.eventSource.channel = std::u16string(channel);
    return source;
  }

  WorkspaceOpenResult openEvents(const SourceDescriptor& source = eventSource(), OpenOptions options = {}) {
    auto opened = workspace_->attachSource(source, options);
    EXPECT_TRUE(opened) << (opened ? "" : "open failed");
    return opened ? *opened : WorkspaceOpenResult{};
  }

  // Polls the document whenever it reports a change (and every 20 ms besides) until `done` holds;
  // false after 30 s.
  template <typename Done>
  bool pollUntil(std::uint32_t documentId, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      if (EventLogSession* document = workspace_->findEntry(documentId)) document->poll();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, std::chrono::milliseconds(20), [this] { return changes_ != 0; });
      changes_ = 0;
    }
  }

  // Until the 50 events of history are in with their messages.
  bool historyRead(std::uint32_t documentId) {
    return pollUntil(documentId, [&] {
      const EventLogSession* document = workspace_->findEntry(documentId);
      return document && document->rows()->count() == 50 && document->rows()->pendingMessages() == 0;
    });
  }

  std::uint32_t lastChanged() {
    std::lock_guard lock(mutex_);
    return lastChanged_;
  }

  Settings settings_;
  TaskExecutor first_;
  TaskExecutor second_;
  std::unique_ptr<Workspace> workspace_;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t changes_ = 0;
  std::uint32_t lastChanged_ = 0;
};

}  // namespace qv::test
