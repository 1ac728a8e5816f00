#pragma once
// A component's peers in a test: each fake offered as the interface named in the same place, as the
// window's components offer theirs, ready for the component to take.
//
//   recent.takePeers(test::offeredPeers<IExplorerRequests>(window));

#include "app/framehost/components/PeerDirectory.h"

namespace qv::test {

template <class... Interfaces, class... Fakes>
app::PeerDirectory offeredPeers(Fakes&... fakes) {
  static_assert(sizeof...(Interfaces) == sizeof...(Fakes), "one fake for each interface");
  app::PeerDirectory peers;
  (peers.offer<Interfaces>(fakes), ...);
  return peers;
}

}  // namespace qv::test
