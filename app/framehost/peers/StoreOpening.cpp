/*
 * Runs a store's opening as a task, on the background executor or at once on the caller's thread
 * when there is none. The task keeps the shared object alive, stores the outcome under the mutex
 * and only then posts, so a window reacting to the message finds the outcome set.
 */
#include "app/framehost/peers/StoreOpening.h"

#include "app/framehost/peers/ITaskExecutors.h"
#include "core/base/Error.h"
#include "core/tasks/TaskExecutor.h"

namespace qv::app {

std::shared_ptr<StoreOpening> StoreOpening::start(std::function<Status()> open, std::function<void()> post,
                                                  ITaskExecutors& executors, const char* name) {
  auto opening = std::make_shared<StoreOpening>();
  Task task = [opening, open = std::move(open), post = std::move(post)] {
    const Status opened = open();
    {
      std::lock_guard lock(opening->mutex_);
      opening->outcome_ = opened ? Checked<void>() : Checked<void>(Refusal{errorText(opened.error())});
    }
    // Called with the mutex released: a `post` that asks for outcome() on this same thread would
    // otherwise lock a non-recursive mutex twice.
    post();
    return false;
  };
  if (TaskExecutor* background = executors.backgroundExecutor())
    background->post(std::move(task), name);
  else
    task();
  return opening;
}

std::optional<Checked<void>> StoreOpening::outcome() {
  std::lock_guard lock(mutex_);
  return outcome_;
}

}  // namespace qv::app
