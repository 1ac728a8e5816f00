#pragma once
// A window started as a linked window beside a main window of the test's own: the main window's
// coordinator takes the linked window's reports until the test releases it (its process "ends").

#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "app/framehost/components/WindowStartRequest.h"
#include "ipc/handover/LinkedGroupRequest.h"
#include "ipc/instance/InstanceCoordinator.h"

namespace qv::test {

// The main window's side: the instance lock of `scope` and its socket.
inline std::unique_ptr<InstanceCoordinator> mainWindowCoordinator(std::u16string_view scope) {
  auto main = std::make_unique<InstanceCoordinator>(std::u16string(scope));
  EXPECT_EQ(main->elect({}, 1000), ElectionResult::Primary);
  EXPECT_TRUE(main->startServer([] {}));
  return main;
}

// The start of a window that joins the main window's group as instance "dd…d".
inline void startAsLinkedWindow(app::WindowStartRequest& start) {
  LinkedGroupRequest linked;
  linked.group = std::u16string(32, u'a');
  linked.instance = std::u16string(32, u'd');
  linked.parentPid = static_cast<std::uint32_t>(::getpid());
  start.linked = linked;
}

}  // namespace qv::test
