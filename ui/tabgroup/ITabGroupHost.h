#pragma once
// What a tab group pane asks of its owner: the pane's tabs in the workspace's layout, the facts it
// shows on each tab, and where it reports the user's actions. The main frame implements it over the
// workspace.

#include <QPoint>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::app {

// The pane as the layout tree holds it.
struct PaneTabs {
  std::vector<std::uint32_t> keys;  // in tab order
  std::size_t activeIndex = 0;      // may lie beyond the last key
};

struct TabBadges {
  bool monitored = false;
  bool unreadAlerts = false;
  std::uint8_t historyState = 0;
};

enum class DocumentKind : std::uint8_t { Log = 0, EventLog = 1, Metrics = 2 };

class ITabGroupHost {
 public:
  virtual ~ITabGroupHost() = default;

  // From the workspace.
  virtual std::optional<PaneTabs> findPane(std::uint32_t paneId) const = 0;
  virtual void activateDocument(std::uint32_t key) = 0;
  virtual std::u16string displayNameOf(std::uint32_t key) const = 0;
  // Log when the workspace has no view for the key.
  virtual DocumentKind documentKind(std::uint32_t key) const = 0;
  // An event log: its view is not paused and the log is in its live state; a log: the view's own
  // live flag; anything else: the view is not paused.
  virtual bool tabLive(std::uint32_t key) const = 0;

  // From the main frame.
  virtual TabBadges tabBadges(std::uint32_t key) const = 0;
  virtual void onViewActivated(std::uint32_t key) = 0;
  virtual void closeTab(std::uint32_t key) = 0;
  virtual void showTabMenu(std::uint32_t key, QPoint screen) = 0;
  virtual std::u16string tabTooltip(std::uint32_t key) const = 0;
  virtual void moveTab(std::uint32_t key, std::int64_t newIndex) = 0;
  virtual void startTabDrag(std::uint32_t key) = 0;
  virtual void activatePane(std::uint32_t paneId) = 0;
  virtual void previousFilesMenu(std::uint32_t key, QPoint screen) = 0;
};

}  // namespace qv::app
