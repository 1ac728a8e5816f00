#pragma once
// The window as the Inspector and the side panels see it: the shell layout the panels sit in, the
// active tab's caret and record as the window keeps them, the live watch of a file, the facts other
// parts of the window keep of it (background monitoring, alerts), and the menus and commands the
// Inspector's links lead to. The dated series it takes directly (IInspectedSeries).

#include <QPoint>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/views/recordpane/LineViewHost.h"
#include "app/views/state/TabView.h"
#include "core/settings/records/RefreshMode.h"
#include "documents/current/CurrentRecord.h"
#include "documents/inspector/InspectorModel.h"

class QMenu;
class QWidget;

namespace qv {
class AlertEngine;
class AlertHistory;
class CustomFormatStore;
class TailMonitor;
}  // namespace qv

namespace qv::app {

class CInspectorView;
class CShellLayout;

class IInspectorHost {
 public:
  virtual ~IInspectorHost() = default;

  // Null before the window made its panes.
  virtual CShellLayout* shellLayout() const = 0;
  virtual void focusActiveView() = 0;

  // The text tab's caret and page as the window keeps them, made on first use.
  virtual TabView& tailStateOf(std::uint32_t viewId) = 0;
  virtual CurrentPosition currentPosition() = 0;
  // The record under the active view's caret; null without an active document.
  virtual std::shared_ptr<const CurrentRecord> currentRecord() = 0;
  virtual const CustomFormatStore* customFormats() const = 0;
  // The monitor the live watches are in; null without one.
  virtual TailMonitor* tailMonitor() const = 0;
  // The refresh mode the document asked for; Auto without one.
  virtual RefreshMode refreshModeOf(std::uint32_t documentId) const = 0;

  // The file's facts other parts of the window keep.

  // The commands and menus the Inspector's links and buttons lead to.
  virtual bool commandAvailable(std::uint32_t id) const = 0;
  virtual void dispatchCommand(std::uint16_t id) = 0;
  virtual QWidget* dialogOwner() = 0;
  virtual void trackCommandMenu(QMenu& menu, QPoint screen) = 0;
};

}  // namespace qv::app
