#pragma once
// A start request for the main window as a user starts it: with its single-instance server, whose
// socket lies in the test's folder. Without one a frame is a separately started window.

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/framehost/components/WindowStartRequest.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "support/files/TempFolder.h"

namespace qv::test {

// The coordinator must outlive the frame made from `start`.
inline std::unique_ptr<InstanceCoordinator> useMainWindowRole(app::WindowStartRequest& start,
                                                              const TempFolder& folder,
                                                              const std::u16string& name) {
  std::filesystem::create_directories(folder.path("run"));
  ::chmod(folder.path("run").c_str(), 0700);
  auto coordinator = std::make_unique<InstanceCoordinator>(name, Result<std::u16string>(folder.wide("run")));
  start.coordinator = coordinator.get();
  return coordinator;
}

}  // namespace qv::test
