#include "app/frame/hosts/panels/FrameStatusHost.h"

#include <algorithm>

#include "app/eventtab/EventTabsComponent.h"
#include "app/formats/FormatsComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/inspector/InspectorComponent.h"
#include "app/linkedwindows/LinkedWindowsComponent.h"
#include "app/series/SeriesComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/topchrome/TopChromeComponent.h"
#include "ui/base/QtText.h"

namespace qv::app {

CStatusStrip* FrameStatusHost::statusStrip() const {
  return frame_.state().statusStrip_;
}

bool FrameStatusHost::exiting() const {
  return frame_.state().exiting_;
}

Workspace* FrameStatusHost::workspace() const {
  return frame_.state().workspace_.get();
}

TailMonitor* FrameStatusHost::tailMonitor() const {
  return frame_.state().tailMonitor_.get();
}

TabView& FrameStatusHost::tailStateOf(std::uint32_t viewId) {
  return frame_.tailStateOf(viewId);
}

CurrentPosition FrameStatusHost::currentPosition() {
  return frame_.currentPosition();
}

std::optional<std::u16string> FrameStatusHost::datedSeriesPattern(std::uint32_t documentId) const {
  const std::optional<NamePattern> pattern = frame_.series().seriesPatternOf(documentId);
  if (!pattern) return std::nullopt;
  return pattern->text();
}

void FrameStatusHost::updateChromeState() {
  frame_.chrome().updateChromeState();
}

void FrameStatusHost::stepRecordPane() {
  frame_.bottomPanel().stepRecordPane();
}

void FrameStatusHost::stepInspector() {
  frame_.inspector().stepInspector();
}

void FrameStatusHost::scheduleInspectorRefresh() {
  frame_.inspector().scheduleInspectorRefresh();
}

void FrameStatusHost::redrawTabStrips() {
  frame_.redrawTabStrips();
}

QWidget* FrameStatusHost::menuParent() {
  return &frame_;
}

void FrameStatusHost::runCommand(std::uint16_t id) {
  frame_.dispatchCommand(id);
}

void FrameStatusHost::trackCommandMenu(QMenu& menu, QPoint screen) {
  frame_.trackCommandMenu(menu, screen);
}

void FrameStatusHost::showFormatMenu(QPoint screen) {
  frame_.formats().showFormatMenu(screen);
}

void FrameStatusHost::focusInspector() {
  frame_.inspector().focusInspector();
}

void FrameStatusHost::editEventFilter(const EventLogSource& source) {
  frame_.eventTabs().editEventFilter(source);
}

bool FrameStatusHost::showsWindowNumber() const {
  return frame_.state().role_ == WindowRole::Linked || frame_.state().start_->linked;
}

std::uint32_t FrameStatusHost::windowNumber() const {
  return frame_.linkedWindows().windowNumber();
}

void FrameStatusHost::setWindowTitle(const std::u16string& title) {
  frame_.setWindowTitle(ui::toQString(title));
}

void FrameStatusHost::scheduleLinkedRefresh() {
  frame_.linkedWindows().scheduleLinkedRefresh();
}

}  // namespace qv::app
