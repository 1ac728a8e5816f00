#pragma once
// The terminals as the bottom panel holds them: their view added in its place, and the terminals still
// running that the System view counts. The terminal component implements it; it lives here, below the
// terminals, which show in the panel.

#include <cstdint>

namespace qv::app {

class IPanelTerminals {
 public:
  virtual ~IPanelTerminals() = default;
  // Makes the Terminal view and adds it to the panel, once, as the panel is made.
  virtual void addTerminalView() = 0;
  // None before the view is made.
  virtual std::uint64_t runningTerminalCount() const = 0;
};

}  // namespace qv::app
