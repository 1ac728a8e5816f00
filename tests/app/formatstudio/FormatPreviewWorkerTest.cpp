// The studio's preview worker: the window never waits, waiting requests are replaced by newer ones,
// and only the newest request's preview is handed out.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "app/formatstudio/FormatPreviewWorker.h"
#include "app/formatstudio/FormatTemplates.h"
#include "core/tasks/TaskExecutor.h"

namespace qv {
namespace {

// Holds the executor's only worker until released, so that requests queue up behind it.
struct WorkerGate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  void release() {
    const std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return open; });
  }
};

struct WorkerReady {
  std::mutex mutex;
  std::condition_variable changed;
  int calls = 0;
  void signal() {
    const std::lock_guard lock(mutex);
    ++calls;
    changed.notify_all();
  }
  void waitFor(int count) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return calls >= count; });
  }
};

FormatSample workerSample(std::u16string text) {
  FormatSample sample;
  sample.text = std::move(text);
  return sample;
}

TEST(FormatPreviewWorker, OnlyTheNewestOfRequestsWaitingBehindABusyExecutorIsBuiltAndHandedOut) {
  TaskExecutor executor(1, false);
  WorkerGate gate;
  WorkerReady ready;
  executor.post([&] {
    gate.wait();
    return false;
  });
  FormatPreviewWorker worker(&executor, [&] { ready.signal(); });
  const FormatDefinition definition =
      app::templateDefinition(app::FormatTemplate::LineBased, u"jobs", u"Jobs");
  EXPECT_EQ(worker.submit(definition, workerSample(u"one")), 1u);
  EXPECT_EQ(worker.submit(definition, workerSample(u"two")), 2u);
  EXPECT_EQ(worker.submit(definition, workerSample(u"2026-01-02 10:00:00 INFO three")), 3u);
  EXPECT_EQ(worker.takeResult(), nullptr);
  gate.release();
  ready.waitFor(1);
  const std::shared_ptr<const FormatPreview> preview = worker.takeResult();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->generation, 3u);
  EXPECT_EQ(preview->recordText, u"2026-01-02 10:00:00 INFO three");
  // Taken once: a second ready message finds nothing.
  EXPECT_EQ(worker.takeResult(), nullptr);
  executor.shutdown(2000);
  EXPECT_EQ(ready.calls, 1);
}

TEST(FormatPreviewWorker, AResultOlderThanTheLatestRequestIsNeverHandedOut) {
  TaskExecutor executor(1, false);
  WorkerReady ready;
  FormatPreviewWorker worker(&executor, [&] { ready.signal(); });
  const FormatDefinition definition =
      app::templateDefinition(app::FormatTemplate::LineBased, u"jobs", u"Jobs");
  worker.submit(definition, workerSample(u"one"));
  ready.waitFor(1);
  // A newer request is submitted before the window takes the published one.
  WorkerGate gate;
  executor.post([&] {
    gate.wait();
    return false;
  });
  worker.submit(definition, workerSample(u"two"));
  EXPECT_EQ(worker.takeResult(), nullptr);
  gate.release();
  ready.waitFor(2);
  const std::shared_ptr<const FormatPreview> preview = worker.takeResult();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->generation, 2u);
  executor.shutdown(2000);
}

TEST(FormatPreviewWorker, AfterDetachTheCallbackIsNeverCalled) {
  TaskExecutor executor(1, false);
  std::atomic<int> calls{0};
  // Outlives the block: the worker may still be waking in it after the release.
  WorkerGate gate;
  {
    FormatPreviewWorker worker(&executor, [&] { ++calls; });
    executor.post([&] {
      gate.wait();
      return false;
    });
    worker.submit(app::templateDefinition(app::FormatTemplate::LineBased, u"jobs", u"Jobs"),
                  workerSample(u"one"));
    worker.detach();
    gate.release();
  }
  executor.shutdown(2000);
  EXPECT_EQ(calls.load(), 0);
}

}  // namespace
}  // namespace qv
