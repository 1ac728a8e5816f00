#pragma once
// The Explorer as its rows' AI access badges are drawn again once the rules changed. The Explorer
// implements it; it lives here because the Explorer stands above AI access.

namespace qv::app {

class IAiBadges {
 public:
  virtual ~IAiBadges() = default;

  // Nothing without the panel.
  virtual void repaintAiBadges() = 0;
};

}  // namespace qv::app
