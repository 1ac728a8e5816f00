#pragma once
// What the coordinator and its server thread share while the server runs.

#include <atomic>
#include <functional>
#include <memory>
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

  // Clients served beside the accept loop, so that one waiting for a slow answer holds no other; only
  // the server thread touches the list, and joins every one before it ends.
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> workers;
};

}  // namespace qv
