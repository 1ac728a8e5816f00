#pragma once
// The window's two executors: background work one step below normal priority, and work a user waits
// for. Null until the window has made them.

namespace qv {
class TaskExecutor;
}

namespace qv::app {

class ITaskExecutors {
 public:
  virtual ~ITaskExecutors() = default;
  virtual TaskExecutor* backgroundExecutor() const = 0;
  virtual TaskExecutor* normalExecutor() const = 0;
};

}  // namespace qv::app
