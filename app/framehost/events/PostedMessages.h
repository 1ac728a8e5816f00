#pragma once
// The numbered messages posted to the window, each with the components that follow it. A component
// subscribes what it does on the messages of its own work; the window only hands each message on.

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "app/framehost/events/FrameMessages.h"

namespace qv::app {

class PostedMessages {
 public:
  using Observer = std::function<void(std::uint64_t value)>;

  void subscribe(FrameMessage message, Observer observer) {
    observers_[message].push_back(std::move(observer));
  }
  // Tells the message's followers in the order they subscribed; false when nobody follows it.
  bool notify(FrameMessage message, std::uint64_t value) const {
    const auto found = observers_.find(message);
    if (found == observers_.end()) return false;
    for (const Observer& observer : found->second) observer(value);
    return true;
  }

 private:
  std::map<FrameMessage, std::vector<Observer>> observers_;
};

}  // namespace qv::app
