#pragma once
// What a component says of the tabs it knows: the state the tab's marker shows, its part of the tab's
// tooltip and the menu of the tab's own button. The window asks each component that offers it, in the
// order they joined; a component says nothing of a tab that is none of its own.

#include <QPoint>

#include <cstdint>
#include <string>

namespace qv::app {

class ITabFacts {
 public:
  virtual ~ITabFacts() = default;

  // The state the tab's third marker shows (a rotated log's generation); 0 where it says nothing.
  virtual std::uint8_t tabMarkerOf(std::uint32_t viewId) const = 0;
  // Appended to the tab's tooltip; empty where it says nothing.
  virtual std::u16string tabTooltipOf(std::uint32_t viewId) const = 0;
  // The menu of the tab's own button at `screen`, where the tab is one of its own: false where not.
  virtual bool showOwnTabMenu(std::uint32_t viewId, QPoint screen) = 0;
};

}  // namespace qv::app
