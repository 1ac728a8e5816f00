#pragma once
// The peers of a component that the window makes after it: taken from what the components offer once
// every component is made (IFrameComponent::takePeers), before the first step, or once the evidence and
// the file hashes are made with the window's panes (IFrameComponent::takePanePeers), and read only from
// then on. A peer may be released before the component that holds it, so the window has every holder
// let go of its later peers (IFrameComponent::releasePeers) before it releases any component. Reading them
// before they were handed over, or once they were let go, is a programming fault.

#include <cstdlib>
#include <optional>
#include <utility>

namespace qv::app {

template <class Peers>
class LaterPeers {
 public:
  void take(Peers peers) { peers_.emplace(std::move(peers)); }
  // From now on reading aborts, as before the handover.
  void release() { peers_.reset(); }
  const Peers& operator*() const {
    if (!peers_) std::abort();
    return *peers_;
  }
  const Peers* operator->() const { return &**this; }

 private:
  std::optional<Peers> peers_;
};

}  // namespace qv::app
