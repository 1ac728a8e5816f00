#pragma once
// What the coordinator and its server thread share while the server runs.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/system/EventHandle.h"
#include "ipc/instance/InstanceCoordinator.h"

namespace qv {

struct InstanceCoordinator::ServerState {
  std::thread thread;
  UniqueHandle stopEvent;  // signalled once, by stop
  std::function<void()> onRequest;
  std::function<bool(const IpcCommand&)> endpointFilter;
  std::atomic<bool> running{false};
  // The window is closing: every request is refused at once, and nothing more is queued (the check and
  // the queueing hold `admitLock`, so that no request is queued, nor the window called, once it is set).
  std::atomic<bool> closing{false};
  std::mutex admitLock;

  // Clients served beside the accept loop, so that one waiting for a slow answer holds no other; only
  // the server thread touches the list, and joins every one before it ends.
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> workers;
};

}  // namespace qv
