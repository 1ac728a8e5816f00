#pragma once
// A store opened on the background executor while the window goes on: the task records whether it
// opened, and the window takes that outcome when the store's message arrives.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/base/Checked.h"
#include "core/base/Result.h"

namespace qv::app {

class ITaskExecutors;

class StoreOpening {
 public:
  // Runs `open` on the background executor (at once without one), then `post` tells the window.
  static std::shared_ptr<StoreOpening> start(std::function<Status()> open, std::function<void()> post,
                                             ITaskExecutors& executors, const char* name);

  // Once the opening ended: opened, or refused with why it did not; nothing while it runs.
  std::optional<Checked<void>> outcome();

 private:
  std::mutex mutex_;
  std::optional<Checked<void>> outcome_;
};

}  // namespace qv::app
