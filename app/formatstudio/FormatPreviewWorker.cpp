/*
 * Keeps one waiting request and one task for it, and builds previews outside the lock. The task
 * holds its own reference to the shared state, so a build that is under way can outlive the
 * worker.
 */
#include "app/formatstudio/FormatPreviewWorker.h"

#include <utility>

#include "core/tasks/TaskExecutor.h"

namespace qv {

FormatPreviewWorker::FormatPreviewWorker(TaskExecutor* executorIn, std::function<void()> ready)
    : executor(executorIn), state(std::make_shared<State>()) {
  state->ready = std::move(ready);
}

FormatPreviewWorker::~FormatPreviewWorker() {
  detach();
  const std::lock_guard lock(state->mutex);
  state->pending.reset();
}

std::uint64_t FormatPreviewWorker::submit(FormatDefinition definition, FormatSample sample) {
  std::uint64_t id = 0;
  bool post = false;
  {
    const std::lock_guard lock(state->mutex);
    id = ++state->latestRequest;
    state->pending = Request{id, std::move(definition), std::move(sample)};
    if (!state->taskQueued) {
      state->taskQueued = true;
      post = true;
    }
  }
  // One task serves many submits: taskQueued stays set until a run finds nothing waiting, so the
  // executor has to run the task again after it returned true.
  if (post) executor->post([shared = state] { return runOnce(shared); }, "task");
  return id;
}

bool FormatPreviewWorker::runOnce(const std::shared_ptr<State>& shared) {
  Request request;
  {
    const std::lock_guard lock(shared->mutex);
    if (!shared->pending) {
      shared->taskQueued = false;
      return false;
    }
    request = std::move(*shared->pending);
    shared->pending.reset();
  }
  std::shared_ptr<const FormatPreview> preview =
      buildFormatPreview(request.definition, request.sample, request.id);
  std::function<void()> ready;
  {
    const std::lock_guard lock(shared->mutex);
    // If request 5 came in while 4 was being built, 4 is dropped here and the next run builds 5.
    if (request.id == shared->latestRequest) {
      shared->result = std::move(preview);
      ready = shared->ready;
    }
  }
  // Called with the mutex released, because a callback that went straight to takeResult would lock
  // it twice.
  if (ready) ready();
  return true;
}

std::shared_ptr<const FormatPreview> FormatPreviewWorker::takeResult() {
  const std::lock_guard lock(state->mutex);
  std::shared_ptr<const FormatPreview> taken = std::move(state->result);
  state->result.reset();
  if (taken && taken->generation != state->latestRequest) return nullptr;
  return taken;
}

void FormatPreviewWorker::detach() {
  const std::lock_guard lock(state->mutex);
  state->ready = nullptr;
}

}  // namespace qv
