#pragma once
// The window as its toolbar row and theme see it: its commands, the panels and the active tab the
// buttons show, the searches the search box starts, its numbered timers, and the parts of the window
// that take the theme's colours and fonts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "search/service/SearchService.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

class QWidget;

namespace qv::app {

class ITopChromeHost {
 public:
  virtual ~ITopChromeHost() = default;

  virtual QWidget& window() = 0;
  virtual bool commandAvailable(std::uint32_t id) const = 0;
  virtual void dispatchCommand(std::uint16_t id) = 0;

  virtual void focusActiveView() = 0;
  // The active tab: whether it shows a document (not metrics) that follows its source; for an event
  // log, also whether its reader is live.
  virtual bool activeTabIsDocument() const = 0;
  virtual bool activeTabLive() const = 0;

  // Whether the window has its workspace, the searches start there.
  virtual bool hasWorkspace() const = 0;
  virtual SearchService::Started startSearch(SearchRequest request) = 0;

  // The theme switched: the views and panes take its colours (the Explorer and the bottom panel take
  // them from the top chrome), then the menu bar its font; then, once the row and the lists took it, the
  // status strip's fields and the layout are fitted again.
  virtual void themeWindowParts(bool dark) = 0;
  virtual void themeMenuBar() = 0;
  virtual void refitAfterTheme() = 0;
};

}  // namespace qv::app
