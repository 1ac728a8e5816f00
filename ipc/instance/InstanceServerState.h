#pragma once
// What the coordinator and its server thread share while the server runs.

#include <atomic>
#include <functional>
#include <thread>

#include "core/system/EventHandle.h"
#include "ipc/instance/InstanceCoordinator.h"

namespace qv {

struct InstanceCoordinator::ServerState {
  std::thread thread;
  UniqueHandle stopEvent;  // signalled once, by stop
  std::function<void()> onRequest;
  std::function<bool(const IpcCommand&)> endpointFilter;
  std::atomic<bool> running{false};
};

}  // namespace qv
