#pragma once
// One event of the window with the observers that subscribed to it. They are told in the order they
// subscribed, which is the order the window makes its components in; an observer stays for the
// window's life (components live as long as the window).

#include <functional>
#include <utility>
#include <vector>

namespace qv::app {

template <class... Args>
class FrameEvent {
 public:
  using Observer = std::function<void(Args...)>;

  void subscribe(Observer observer) { observers_.push_back(std::move(observer)); }
  void notify(Args... args) const {
    for (const Observer& observer : observers_) observer(args...);
  }

 private:
  std::vector<Observer> observers_;
};

}  // namespace qv::app
