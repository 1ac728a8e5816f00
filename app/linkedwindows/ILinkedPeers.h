#pragma once
// The main window's linked windows as the parts that describe the group read them.

#include <vector>

namespace qv {
struct LinkedPeer;
}  // namespace qv

namespace qv::app {

class ILinkedPeers {
 public:
  virtual ~ILinkedPeers() = default;
  // In the main window's order; none in any other window.
  virtual const std::vector<LinkedPeer>& linkedPeers() const = 0;
};

}  // namespace qv::app
