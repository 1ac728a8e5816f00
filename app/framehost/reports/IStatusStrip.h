#pragma once
// The status strip as a feature asks it to show what changed: at once, or at most once per 100 ms (the
// rest waits on the strip's refresh timer), for changes that come in bursts.

namespace qv::app {

class IStatusStrip {
 public:
  virtual ~IStatusStrip() = default;
  virtual void updateStatusStrip() = 0;
  virtual void requestStatusStripRefresh() = 0;
};

}  // namespace qv::app
