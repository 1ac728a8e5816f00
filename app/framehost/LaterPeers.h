#pragma once
// The peers of a component that the window makes after it: handed over once every component is made
// (FrameComponents::peersReady), before the first step, and read only from then on. Each is released
// after the component that holds it, so the component keeps them to its end. Reading them before they
// were handed over is a programming fault.

#include <cstdlib>
#include <optional>
#include <utility>

namespace qv::app {

template <class Peers>
class LaterPeers {
 public:
  void take(Peers peers) { peers_.emplace(std::move(peers)); }
  const Peers& operator*() const {
    if (!peers_) std::abort();
    return *peers_;
  }
  const Peers* operator->() const { return &**this; }

 private:
  std::optional<Peers> peers_;
};

}  // namespace qv::app
