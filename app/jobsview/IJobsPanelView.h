#pragma once
// The Jobs view as the bottom tool panel makes it in its place among its tabs. The jobs implement it.

namespace qv::app {

class IJobsPanelView {
 public:
  virtual ~IJobsPanelView() = default;
  // Made and added to the panel once, as the panel is made.
  virtual void addJobsView() = 0;
};

}  // namespace qv::app
