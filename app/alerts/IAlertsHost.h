#pragma once
// The window as the alerts see it: the open documents and the tabs, the window's timers and state, and
// the alert editor's monitors, time zones and counters. The incidents, the Alert Events view,
// background monitoring, the dated series, the tool panel, the find bar and Manage Alerts it takes as
// peers.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "alerts/definitions/AlertDefinition.h"
#include "alerts/engine/AlertEvent.h"
#include "alerts/engine/AlertRuntimeStatus.h"

class QWidget;

namespace qv {
class DocumentSession;
struct TabView;
class Workspace;
}  // namespace qv

namespace qv::app {

struct AlertEditorContext;

class IAlertsHost {
 public:
  virtual ~IAlertsHost() = default;

  // The window: the notifier's parent and the owner of its dialogs.
  virtual QWidget& window() = 0;
  virtual bool windowActive() const = 0;
  virtual bool exiting() const = 0;
  virtual void bringToFront() = 0;
  virtual void setAttention(bool attention) = 0;
  // Forensic Mode writes nothing of its own and keeps no icon.
  virtual bool forensicMode() const = 0;

  // Documents in tabs.
  virtual Workspace* workspace() const = 0;
  // The document's first tab in front; false when it has none.
  virtual bool activateDocumentTab(std::uint32_t documentId) = 0;
  virtual const TabView& tailStateOf(std::uint32_t viewId) = 0;

  // Posts the history's news to the window from the history's writer.
  virtual std::function<void()> historyChangedPoster() = 0;

  virtual void updateTrayIcon() = 0;
  virtual void redrawTabStrips() = 0;
  virtual bool monitoringPaused() const = 0;
  virtual std::uint64_t monitoredFileCount() const = 0;
  virtual bool commandAvailable(std::uint32_t id) const = 0;
  virtual void dispatchCommand(std::uint16_t id) = 0;
  virtual void confirmClose(bool explicitExit) = 0;

  // Files an alert names are watched without a tab, and counter conditions follow the running list.
  virtual void openMonitoredSources() = 0;

  virtual std::u16string mainPipeName() const = 0;
  // The Open dialog over `owner`, starting in `folder` (none: the dialog's own); none when cancelled.
  virtual std::optional<std::u16string> chooseFileToOpen(QWidget* owner, const std::u16string& folder) = 0;
};

}  // namespace qv::app
