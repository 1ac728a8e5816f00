#pragma once
// The narrow interfaces the window's components call one another through, by type. A component offers
// the ones it implements when it joins the window's list (IFrameComponent::offerPeers) and takes the
// ones it calls once every component is made (IFrameComponent::takePeers), so that the window names
// neither side. A component that needs a peer made before it may take it when it is made. Taking an
// interface that nothing offers, or that several components offer, is a wiring fault: the window stops
// at once instead of running with a peer missing.

#include <cstddef>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace qv::app {

class PeerDirectory {
 public:
  template <class Interface>
  void offer(Interface& peer) {
    offers_[std::type_index(typeid(Interface))].push_back(&peer);
  }

  // The one component that offers `Interface`.
  template <class Interface>
  Interface& take() const {
    return *static_cast<Interface*>(only(typeid(Interface)));
  }

  // Every component that offers `Interface`, in the order they joined.
  template <class Interface>
  std::vector<Interface*> all() const {
    std::vector<Interface*> peers;
    if (const auto found = offers_.find(std::type_index(typeid(Interface))); found != offers_.end())
      for (void* peer : found->second) peers.push_back(static_cast<Interface*>(peer));
    return peers;
  }

 private:
  void* only(const std::type_info& type) const;

  std::unordered_map<std::type_index, std::vector<void*>> offers_;
};

}  // namespace qv::app
