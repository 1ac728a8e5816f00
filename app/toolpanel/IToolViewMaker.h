#pragma once
// A feature whose view the bottom tool panel shows and that the panel makes with its other views: the
// feature offers it to the panel (PeerDirectory), and the panel asks for the view once, when it makes
// its tabs.

#include <memory>

namespace qv::app {

class IToolView;

class IToolViewMaker {
 public:
  virtual ~IToolViewMaker() = default;
  // Called once; the feature may keep a pointer to the view, which the panel owns.
  virtual std::unique_ptr<IToolView> makeToolView() = 0;
};

}  // namespace qv::app
