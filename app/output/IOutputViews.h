#pragma once
// The Output view as the bottom panel takes it from the application log's component.

namespace qv::app {

class IOutputViews {
 public:
  virtual ~IOutputViews() = default;

  // Adds the Output view to the bottom panel, which exists by then, and has the log announce its new
  // entries to the window.
  virtual void addOutputView() = 0;
};

}  // namespace qv::app
