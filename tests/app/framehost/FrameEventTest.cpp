#include "app/framehost/events/FrameEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::app {
namespace {

TEST(FrameEventTest, ObserversAreToldInTheOrderTheySubscribed) {
  FrameEvent<std::uint32_t, std::uint32_t> activeViewChanged;
  std::vector<std::string> told;
  activeViewChanged.notify(1, 2);  // nobody listens yet
  activeViewChanged.subscribe([&](std::uint32_t before, std::uint32_t now) {
    told.push_back("status " + std::to_string(before) + ">" + std::to_string(now));
  });
  activeViewChanged.subscribe(
      [&](std::uint32_t, std::uint32_t now) { told.push_back("explorer " + std::to_string(now)); });
  activeViewChanged.notify(3, 4);
  activeViewChanged.notify(4, 5);
  EXPECT_EQ(told, (std::vector<std::string>{"status 3>4", "explorer 4", "status 4>5", "explorer 5"}));
}

}  // namespace
}  // namespace qv::app
