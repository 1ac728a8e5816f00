#pragma once
// Builds the format preview of the studio's draft on a task executor: the window submits and never
// waits, at most one request waits (a newer one replaces it), and only the newest request's preview is
// handed back. The ready callback runs on the executor's thread and must only post to the window.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "formats/preview/FormatPreview.h"
#include "formats/profile/FormatDefinition.h"
#include "formats/samples/FormatSample.h"

namespace qv {

class TaskExecutor;

class FormatPreviewWorker {
 public:
  struct Request {
    std::uint64_t id = 0;
    FormatDefinition definition;
    FormatSample sample;
  };

  struct State {
    std::mutex mutex;
    std::optional<Request> pending;
    bool taskQueued = false;
    std::uint64_t latestRequest = 0;
    std::shared_ptr<const FormatPreview> result;
    std::function<void()> ready;
  };

  FormatPreviewWorker(TaskExecutor* executor, std::function<void()> ready);
  ~FormatPreviewWorker();
  FormatPreviewWorker(const FormatPreviewWorker&) = delete;
  FormatPreviewWorker& operator=(const FormatPreviewWorker&) = delete;

  // The request's number; never blocks on a build.
  std::uint64_t submit(FormatDefinition definition, FormatSample sample);
  // The newest published preview, or null; a preview older than the latest request is never handed out.
  std::shared_ptr<const FormatPreview> takeResult();
  // After it returns the ready callback is never called again.
  void detach();

 private:
  // One run of the worker's task: builds the waiting request, if any; false when none was waiting.
  static bool runOnce(const std::shared_ptr<State>& state);

  TaskExecutor* executor;
  std::shared_ptr<State> state;
};

}  // namespace qv
